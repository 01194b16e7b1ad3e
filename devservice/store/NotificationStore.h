#pragma once

#include "devservice/domain/Records.h"

#include <QList>
#include <QPair>

#include <optional>

namespace devservice {

class Database;

// Each user's notifications and their unread counts. Every read and every
// change is limited to the recipient it names, so nobody reaches another
// person's notifications through an id.
class NotificationStore {
public:
    explicit NotificationStore(Database& db);

    // `recipientId`, `id`, `type` and `createdAt` set; the actor's name and
    // picture are not stored (they are read with the record).
    void insert(const NotificationRecord& notification);
    std::optional<NotificationRecord> byId(const QString& recipientId, const QString& id);
    // The newest first (by creation time, then by the order they were made).
    QList<NotificationRecord> latest(const QString& recipientId, int limit);

    int unreadCount(const QString& recipientId);
    // Unread mentions (`user_tagged`, `role_tagged`) by channel id, only
    // channels that have some, in channel id order.
    QList<QPair<QString, int>> channelTagCounts(const QString& recipientId);

    // Each marks the recipient's unread notifications of its kind read at
    // `at` and answers how many it marked.
    int markRead(const QString& recipientId, const QStringList& ids, const QString& at);
    int markChannelRead(const QString& recipientId, const QString& channelId, const QString& at);
    int markConversationRead(const QString& recipientId, const QString& conversationId,
                             const QString& at);
    int markAllRead(const QString& recipientId, const QString& at);

private:
    Database& m_db;
};

} // namespace devservice
