#pragma once

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace parlevo::core {

// A notification as the client keeps it, normalised from the service record.
struct NotificationEntry {
    QString id;
    QString type; // category: channelTag, reply, reaction, friendRequest, ...
    QString rawType;
    std::optional<QString> friendshipId;
    std::optional<QString> serverId;
    std::optional<QString> serverName;
    std::optional<QString> channelId;
    std::optional<QString> channelName;
    std::optional<QString> messageId;
    std::optional<QString> conversationId;
    std::optional<QString> conversationName;
    std::optional<QString> conversationMessageId;
    std::optional<QString> actorId;
    std::optional<QString> actorDisplayName;
    std::optional<QString> actorAvatarUrl;
    QString title;
    QString body;
    QString preview;
    bool isRead = false;
    QString createdAt;
    std::optional<QString> readAt;

    // None for anything that is not an object with a non-empty string id.
    static std::optional<NotificationEntry> fromServiceRecord(const QJsonValue& value);

    friend bool operator==(const NotificationEntry&, const NotificationEntry&) = default;
};

using ChannelTagCounts = QMap<QString, int>;

struct NotificationCenterSnapshot {
    QList<NotificationEntry> notifications;
    ChannelTagCounts channelTagCounts;
    int unreadCount = 0;
};

// The category of a raw service type; unknown types are `system`.
QString notificationCategory(const QString& rawType);

// A list of records, or an object holding one under `notifications`;
// anything else (and every malformed record) gives nothing.
QList<NotificationEntry> normaliseNotifications(const QJsonValue& body);

// A list of {channelId, count}, an object with `channelTagCounts`, or a plain
// map of channel id to count; only counts above zero are kept.
ChannelTagCounts normaliseChannelTagCounts(const QJsonValue& body);

// The body's `unreadCount` when it is a number, else 0.
int normaliseUnreadCount(const QJsonValue& body);

} // namespace parlevo::core
