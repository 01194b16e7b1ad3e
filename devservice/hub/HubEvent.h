#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace devservice {

// One event for hub clients: sent to every connection in any of the groups
// (each connection once), optionally limited to users who can see a channel
// or to one user (for payloads worded for their reader).
struct HubEvent {
    QStringList groups;
    QString target;
    QJsonObject payload;
    QString excludeUserId;
    QString visibleChannelId;
    QString recipientUserId;
    // Payloads worded for particular readers (their own reactions marked);
    // everyone else gets `payload`.
    QHash<QString, QJsonObject> readerPayloads;
};

namespace groups {
inline QString server(const QString& id) {
    return QStringLiteral("server:") + id;
}
inline QString channel(const QString& id) {
    return QStringLiteral("channel:") + id;
}
inline QString conversation(const QString& id) {
    return QStringLiteral("conversation:") + id;
}
inline QString user(const QString& id) {
    return QStringLiteral("user:") + id;
}
} // namespace groups

// A user who lost access to a server or a conversation: their connections
// leave every group joined under that scope (a server id, or the
// conversation's group name).
struct GroupRevocation {
    QString scope;
    QString userId;
};

struct HubBatch {
    QList<HubEvent> events;
    QList<GroupRevocation> revocations;
};

// Events raised while a request runs are held until its transaction has
// committed, so clients never hear of a change that was rolled back.
class EventQueue {
public:
    void post(HubEvent event) { m_pending.events.append(std::move(event)); }
    void revoke(const QString& scope, const QString& userId) {
        m_pending.revocations.append({scope, userId});
    }
    HubBatch take() { return std::exchange(m_pending, {}); }
    void discard() { m_pending = {}; }

private:
    HubBatch m_pending;
};

} // namespace devservice
