#pragma once

#include "client/chat/ChatRecords.h"
#include "client/core/models/KeyedListModel.h"

#include <QList>
#include <QString>
#include <qqmlintegration.h>

namespace parlevo::chat {

class ServerStore;

// The open server's members in the service's order, kept current by row
// changes: a presence or profile change updates its row, a refreshed list is
// merged by user id.
class MemberListModel : public core::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The member list belongs to the signed-in workspace.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // PresenceStatus, for QML.
    enum class Presence { Online, Idle, Dnd, Offline };
    Q_ENUM(Presence)

    enum Role {
        UserIdRole = Qt::UserRole + 1,
        // Nickname, else display name, else user name.
        NameRole,
        UsernameRole,
        AvatarUrlRole,
        PresenceRole,
        RoleIdsRole,
    };

    explicit MemberListModel(ServerStore& servers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void show();

    ServerStore& m_servers;
    QList<ServerMember> m_members;
};

} // namespace parlevo::chat
