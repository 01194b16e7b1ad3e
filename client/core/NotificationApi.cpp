/*
 * Fetches the notification inbox and its counters and marks entries as read. The getters are
 * coroutines that await the raw answer and pass it through the normalise functions, so callers
 * never see the service's JSON shapes. The mark methods differ in the body they build and share
 * one path, most of them through markReadWithoutResult.
 */
#include "client/core/NotificationApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiRequest.h"

#include <QJsonArray>

namespace parlevo::core {

QCoro::Task<QList<NotificationEntry>> NotificationApi::getNotifications() {
    ApiRequest request = ApiRequest::get(QStringLiteral("/notifications"));
    const QJsonValue body = co_await m_api.send(std::move(request));
    co_return normaliseNotifications(body);
}

QCoro::Task<int> NotificationApi::getUnreadCount() {
    ApiRequest request = ApiRequest::get(QStringLiteral("/notifications/unread-count"));
    const QJsonValue body = co_await m_api.send(std::move(request));
    co_return normaliseUnreadCount(body);
}

QCoro::Task<ChannelTagCounts> NotificationApi::getChannelTagCounts() {
    ApiRequest request = ApiRequest::get(QStringLiteral("/notifications/channel-tag-counts"));
    const QJsonValue body = co_await m_api.send(std::move(request));
    co_return normaliseChannelTagCounts(body);
}

QCoro::Task<NotificationCenterSnapshot> NotificationApi::getCenter() {
    // Started together, awaited in turn; a failure of any one fails the whole.
    QCoro::Task<QList<NotificationEntry>> notifications = getNotifications();
    // QCoro tasks start running when called, before they are awaited. Creating all three ahead of
    // the first co_await is what lets the requests overlap; awaiting each call in place would run
    // them one after another.
    QCoro::Task<ChannelTagCounts> tagCounts = getChannelTagCounts();
    QCoro::Task<int> unreadCount = getUnreadCount();
    NotificationCenterSnapshot snapshot;
    snapshot.notifications = co_await notifications;
    snapshot.channelTagCounts = co_await tagCounts;
    snapshot.unreadCount = co_await unreadCount;
    co_return snapshot;
}

// Posts to the same path as markReadWithoutResult, but keeps the answer for the caller.
QCoro::Task<QJsonValue> NotificationApi::markRead(QJsonObject body) {
    return m_api.send(ApiRequest::post(QStringLiteral("/notifications/read"), body));
}

QCoro::Task<> NotificationApi::markReadWithoutResult(QJsonObject body) {
    return m_api.sendWithoutResult(ApiRequest::post(QStringLiteral("/notifications/read"), body));
}

QCoro::Task<> NotificationApi::markAsRead(QString notificationId) {
    // The service field takes a list, so the single id is wrapped: "n1" becomes
    // {"notificationIds":["n1"]}.
    return markReadWithoutResult({{QStringLiteral("notificationIds"), QJsonArray{notificationId}}});
}

QCoro::Task<> NotificationApi::markChannelAsRead(QString channelId) {
    return markReadWithoutResult({{QStringLiteral("channelId"), channelId}});
}

QCoro::Task<> NotificationApi::markConversationAsRead(QString conversationId) {
    return markReadWithoutResult({{QStringLiteral("conversationId"), conversationId}});
}

// Names no channel or conversation; the markAll flag stands in for them.
QCoro::Task<> NotificationApi::markAllAsRead() {
    return markReadWithoutResult({{QStringLiteral("markAll"), true}});
}

} // namespace parlevo::core
