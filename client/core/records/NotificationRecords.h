#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::core {
inline namespace records {

// What a notification is about, from the service's raw type; raw types the
// client does not know are System.
enum class NotificationKind {
    ChannelTag,
    Reply,
    Reaction,
    FriendRequest,
    FriendAccepted,
    Conversation,
    ConversationVoicePing,
    System,
};

NotificationKind notificationKindOf(const QString& rawType);

// A notification as the client keeps it.
struct NotificationEntry {
    QString id;
    NotificationKind kind = NotificationKind::System;
    QString rawType;
    // Absent ids and names stay absent; a present empty name is kept, since
    // the context line uses a name that is present even when it is empty.
    std::optional<QString> friendshipId;
    std::optional<QString> serverId;
    std::optional<QString> serverName;
    std::optional<QString> channelId;
    std::optional<QString> channelName;
    std::optional<QString> messageId;
    std::optional<QString> conversationId;
    std::optional<QString> conversationName;
    std::optional<QString> conversationMessageId;
    // From `actor`.
    std::optional<QString> actorId;
    std::optional<QString> actorDisplayName;
    std::optional<QString> actorAvatarUrl;
    QString title;
    QString body;
    bool isRead = false;
    QString createdAt;
    std::optional<QString> readAt;

    // From the service's notification record; none without an id.
    static std::optional<NotificationEntry> fromJson(const QJsonValue& value);
    // What the entry previews: always its body, which is why it is not kept
    // twice (ten thousand entries make the copy count).
    const QString& preview() const { return body; }
    bool operator==(const NotificationEntry&) const = default;
};

// Unread mention notifications per text channel; only counts above 0.
using ChannelTagCounts = QMap<QString, int>;

// The notification list: a list of records, or an object holding one under
// `notifications`; anything else is empty.
QList<NotificationEntry> notificationsFromJson(const QJsonValue& body);

// A list of {channelId, count}, an object holding any shape under
// `channelTagCounts`, or a plain map of channel id to count. Only text ids and
// numeric counts above 0 are kept.
ChannelTagCounts channelTagCountsFromJson(const QJsonValue& body);

// The body's `unreadCount` when it is a number (never below 0), else 0.
int unreadCountFromJson(const QJsonValue& body);

// NotificationCountsUpdated: the service's counters, which replace the
// client's own arithmetic.
struct NotificationCounts {
    int unreadCount = 0;
    ChannelTagCounts channelTagCounts;

    // None unless the payload is an object; malformed counts read as 0.
    static std::optional<NotificationCounts> fromJson(const QJsonValue& value);
    bool operator==(const NotificationCounts&) const = default;
};

// The notification centre as loaded at start-up.
struct NotificationCenterSnapshot {
    QList<NotificationEntry> notifications;
    ChannelTagCounts channelTagCounts;
    int unreadCount = 0;
    bool operator==(const NotificationCenterSnapshot&) const = default;
};

// The body of POST /notifications/read: exactly one of its four shapes.
class NotificationReadMark {
public:
    static NotificationReadMark notifications(QStringList ids);
    static NotificationReadMark channel(QString channelId);
    static NotificationReadMark conversation(QString conversationId);
    static NotificationReadMark all();

    QJsonObject toJson() const { return m_body; }
    bool operator==(const NotificationReadMark&) const = default;

private:
    explicit NotificationReadMark(QJsonObject body)
        : m_body(std::move(body)) {}
    QJsonObject m_body;
};

} // namespace records
} // namespace parlevo::core
