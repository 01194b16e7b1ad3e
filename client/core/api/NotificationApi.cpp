/*
 * Reads wait for a JSON answer and pass it to a record reader, while the marks funnel into one
 * POST whose body NotificationReadMark builds. getCenter joins three of the reads into one
 * snapshot. The background mark posts the same body through another ApiClient call and drops the
 * answer.
 */
#include "client/core/api/NotificationApi.h"

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiRequest.h"

namespace parlevo::core {

QCoro::Task<QList<NotificationEntry>> NotificationApi::getNotifications() {
    const QJsonValue body = co_await m_api.send(ApiRequest::get(QStringLiteral("/notifications")));
    co_return notificationsFromJson(body);
}

QCoro::Task<int> NotificationApi::getUnreadCount() {
    const QJsonValue body =
        co_await m_api.send(ApiRequest::get(QStringLiteral("/notifications/unread-count")));
    co_return unreadCountFromJson(body);
}

QCoro::Task<ChannelTagCounts> NotificationApi::getChannelTagCounts() {
    const QJsonValue body =
        co_await m_api.send(ApiRequest::get(QStringLiteral("/notifications/channel-tag-counts")));
    co_return channelTagCountsFromJson(body);
}

QCoro::Task<NotificationCenterSnapshot> NotificationApi::getCenter() {
    // Started together, awaited in turn; a failure of any one fails the whole.
    QCoro::Task<QList<NotificationEntry>> notifications = getNotifications();
    QCoro::Task<ChannelTagCounts> tagCounts = getChannelTagCounts();
    QCoro::Task<int> unreadCount = getUnreadCount();
    NotificationCenterSnapshot snapshot;
    // A QCoro::Task runs from the moment it is created, so the three requests are under way by now
    // and the waits overlap. If this await throws, the two below are not reached and no partial
    // snapshot is returned.
    snapshot.notifications = co_await notifications;
    snapshot.channelTagCounts = co_await tagCounts;
    snapshot.unreadCount = co_await unreadCount;
    co_return snapshot;
}

// The foreground marks below end here, so the path and body shape are set in one place for them;
// markReadInBackground repeats the path and must be kept in step.
QCoro::Task<> NotificationApi::markRead(NotificationReadMark mark) {
    return m_api.sendWithoutResult(
        ApiRequest::post(QStringLiteral("/notifications/read"), mark.toJson()));
}

// The single id travels as a list of one.
QCoro::Task<> NotificationApi::markAsRead(QString notificationId) {
    return markRead(NotificationReadMark::notifications({notificationId}));
}

QCoro::Task<> NotificationApi::markChannelAsRead(QString channelId) {
    return markRead(NotificationReadMark::channel(channelId));
}

QCoro::Task<> NotificationApi::markConversationAsRead(QString conversationId) {
    return markRead(NotificationReadMark::conversation(conversationId));
}

QCoro::Task<> NotificationApi::markReadInBackground(NotificationReadMark mark) {
    QCoro::Task<std::optional<HttpResponse>> request = m_api.fetchWithAuth(
        ApiRequest::post(QStringLiteral("/notifications/read"), mark.toJson()), 30);
    // The optional response is dropped, empty or not, so a caller awaiting this learns when the
    // request ended but not how.
    co_await std::move(request);
}

QCoro::Task<> NotificationApi::markAllAsRead() {
    return markRead(NotificationReadMark::all());
}

} // namespace parlevo::core
