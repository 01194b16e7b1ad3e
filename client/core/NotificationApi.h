#pragma once

#include "client/core/NotificationEntry.h"

#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

class ApiClient;

// The notification inbox and its counters, answers normalised on arrival.
class NotificationApi {
public:
    explicit NotificationApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<QList<NotificationEntry>> getNotifications();
    QCoro::Task<int> getUnreadCount();
    QCoro::Task<ChannelTagCounts> getChannelTagCounts();
    // The three above issued together; fails if any of them fails.
    QCoro::Task<NotificationCenterSnapshot> getCenter();

    // One of: `notificationIds`, `channelId`, `conversationId`, `markAll`.
    QCoro::Task<QJsonValue> markRead(QJsonObject body);
    QCoro::Task<> markAsRead(QString notificationId);
    QCoro::Task<> markChannelAsRead(QString channelId);
    QCoro::Task<> markConversationAsRead(QString conversationId);
    QCoro::Task<> markAllAsRead();

private:
    QCoro::Task<> markReadWithoutResult(QJsonObject body);

    ApiClient& m_api;
};

} // namespace parlevo::core
