#pragma once

#include "client/core/api/ReactionKey.h"
#include "client/core/records/MessageRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <optional>

namespace parlevo::chat {

class ReactionController;

// The details dialog of one emoji on one message: who reacted with it. The
// user may take back their own reaction; in channels a row can remove that
// person's reaction (one's own always, others' with the manage right), and
// with that right everything can be cleared. Each change is put into the
// timeline and the list is fetched again.
class ReactionDetails : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reaction details belong to the reaction controller.")
    Q_PROPERTY(bool open READ isOpen NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    // The failure text shown inside the dialog; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // A removal or clearing runs: the dialog's buttons wait.
    Q_PROPERTY(bool busy READ isBusy NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    // The unicode character, or the custom emoji's picture.
    Q_PROPERTY(QString emoji READ emoji NOTIFY stateChanged)
    Q_PROPERTY(QString emojiImageUrl READ emojiImageUrl NOTIFY stateChanged)
    Q_PROPERTY(bool canRemoveOwn READ canRemoveOwn NOTIFY stateChanged)
    Q_PROPERTY(bool canClearAll READ canClearAll NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)

public:
    enum Role {
        UserIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        UsernameRole,
        AvatarUrlRole,
        IsCurrentUserRole,
        // The row offers removing this person's reaction.
        RemovableRole,
    };
    Q_ENUM(Role)

    explicit ReactionDetails(ReactionController& owner);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isOpen() const { return m_messageId.has_value(); }
    bool isLoading() const { return m_loading; }
    const QString& error() const { return m_error; }
    bool isBusy() const { return m_busy; }
    QString title() const;
    QString subtitle() const;
    QString emoji() const;
    QString emojiImageUrl() const;
    bool canRemoveOwn() const;
    bool canClearAll() const;
    int count() const { return static_cast<int>(m_users.size()); }

    // Opens for one group of a message and loads its people.
    void show(const QString& messageId, const QString& key);
    Q_INVOKABLE void close();
    Q_INVOKABLE void reload();
    QCoro::Task<> load();

    Q_INVOKABLE void removeOwn();
    Q_INVOKABLE void removeUser(const QString& userId);
    Q_INVOKABLE void clearAll();
    // Each false when refused or failed (the failure shown as a toast).
    QCoro::Task<bool> removeOwnReaction();
    QCoro::Task<bool> removeUserReaction(QString userId);
    QCoro::Task<bool> clearAllReactions();

    // The timeline changed: the dialog's texts follow the message.
    void timelineChanged();

signals:
    void stateChanged();

private:
    const core::MessageReaction* group() const;
    bool offersPerUserRemoval() const;
    void setUsers(QList<core::ReactionUser> users);
    void setBusy(bool busy);

    ReactionController& m_owner;
    std::optional<QString> m_messageId;
    QString m_key;
    core::ReactionKey m_reaction;
    // The group as the details answer described it, for the texts when the
    // message no longer carries it.
    std::optional<core::ReactionDetail> m_detail;
    QList<core::ReactionUser> m_users;
    bool m_loading = false;
    bool m_busy = false;
    QString m_error;
    // Bumped by every opening and closing, so that an older answer is
    // dropped.
    quint64 m_generation = 0;
};

} // namespace parlevo::chat
