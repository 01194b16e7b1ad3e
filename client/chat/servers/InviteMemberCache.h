#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace parlevo::core {
class ServerApi;
}

namespace parlevo::chat {

class ServerStore;

// Invite menus list who already belongs to each server. Whenever the server
// list changes, the member lists of the servers where the user may invite
// and that have none cached yet are fetched in the background.
class InviteMemberCache : public QObject {
    Q_OBJECT

public:
    InviteMemberCache(core::ServerApi& api, ServerStore& servers, QObject* parent = nullptr);

private:
    void fetchMissing();

    core::ServerApi& m_api;
    ServerStore& m_servers;
    // Server id -> the list generation its fetch runs for.
    QHash<QString, quint64> m_requested;
    quint64 m_generation = 0;
};

} // namespace parlevo::chat
