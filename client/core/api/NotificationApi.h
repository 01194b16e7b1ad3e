#pragma once

#include "client/core/records/NotificationRecords.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

class ApiClient;

// The notification inbox and its counters. The service has sent these in
// more than one shape; each answer is read by its record's reader, which
// accepts them all (NotificationRecords.h).
class NotificationApi {
public:
    explicit NotificationApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<QList<NotificationEntry>> getNotifications();
    QCoro::Task<int> getUnreadCount();
    QCoro::Task<ChannelTagCounts> getChannelTagCounts();
    // The three above issued together; fails if any of them fails.
    QCoro::Task<NotificationCenterSnapshot> getCenter();

    QCoro::Task<> markRead(NotificationReadMark mark);
    QCoro::Task<> markAsRead(QString notificationId);
    QCoro::Task<> markChannelAsRead(QString channelId);
    QCoro::Task<> markConversationAsRead(QString conversationId);
    QCoro::Task<> markAllAsRead();
    // On the background path (a token valid for 30 seconds at least); every
    // failure is swallowed.
    QCoro::Task<> markReadInBackground(NotificationReadMark mark);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
