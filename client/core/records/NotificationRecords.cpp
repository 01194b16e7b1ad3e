#include "client/core/records/NotificationRecords.h"

#include "client/core/records/RecordFields.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace parlevo::core {
inline namespace records {

namespace {

// A count above 0, cut to a whole number.
std::optional<int> positiveCount(const QJsonValue& value) {
    // A numeric text such as "3" is not converted; it gives no count.
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    // The cut comes before this test, so 0.9 becomes 0 and is refused while 1.9 becomes 1. Written
    // as a negation, the test also refuses NaN.
    if (!(number >= 1))
        return std::nullopt;
    // The limit is tested while the value is still a double, because casting a double beyond the
    // int range is undefined; 3e9 gives 2147483647.
    return number >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                     : static_cast<int>(number);
}

} // namespace

NotificationKind notificationKindOf(const QString& rawType) {
    // Built on the first call and then just read. Matching is exact and case-sensitive, and
    // several raw types may share a kind.
    static const QHash<QString, NotificationKind> kinds = {
        {QStringLiteral("user_tagged"), NotificationKind::ChannelTag},
        {QStringLiteral("role_tagged"), NotificationKind::ChannelTag},
        {QStringLiteral("reply_received"), NotificationKind::Reply},
        {QStringLiteral("message_reacted"), NotificationKind::Reaction},
        {QStringLiteral("conversation_message_reacted"), NotificationKind::Reaction},
        {QStringLiteral("friend_request_received"), NotificationKind::FriendRequest},
        {QStringLiteral("friend_request_accepted"), NotificationKind::FriendAccepted},
        {QStringLiteral("conversation_message_received"), NotificationKind::Conversation},
        {QStringLiteral("conversation_member_added"), NotificationKind::Conversation},
        {QStringLiteral("conversation_voice_ping"), NotificationKind::ConversationVoicePing},
    };
    // The empty text of a record without a type lands here too, so such a record is kept as System
    // instead of being dropped.
    return kinds.value(rawType, NotificationKind::System);
}

std::optional<NotificationEntry> NotificationEntry::fromJson(const QJsonValue& value) {
    const QJsonObject record = value.toObject();
    const std::optional<QString> id = nonEmptyText(record, u"id");
    if (!id)
        return std::nullopt;
    NotificationEntry entry;
    entry.id = *id;
    entry.rawType = record.value(u"type").toString();
    entry.kind = notificationKindOf(entry.rawType);
    entry.friendshipId = nonEmptyText(record, u"friendshipId");
    entry.serverId = nonEmptyText(record, u"serverId");
    entry.serverName = optionalText(record, u"serverName");
    entry.channelId = nonEmptyText(record, u"channelId");
    entry.channelName = optionalText(record, u"channelName");
    entry.messageId = nonEmptyText(record, u"messageId");
    entry.conversationId = nonEmptyText(record, u"conversationId");
    entry.conversationName = optionalText(record, u"conversationName");
    entry.conversationMessageId = nonEmptyText(record, u"conversationMessageId");
    const QJsonObject actor = record.value(u"actor").toObject();
    entry.actorId = nonEmptyText(actor, u"userId");
    entry.actorDisplayName = optionalText(actor, u"displayName");
    entry.actorAvatarUrl = optionalText(actor, u"avatarUrl");
    entry.title = record.value(u"title").toString();
    entry.body = record.value(u"body").toString();
    entry.isRead = flag(record, u"isRead", false);
    entry.createdAt = record.value(u"createdAt").toString();
    entry.readAt = nonEmptyText(record, u"readAt");
    return entry;
}

QList<NotificationEntry> notificationsFromJson(const QJsonValue& body) {
    if (body.isArray())
        return recordsFromJson<NotificationEntry>(body);
    return recordsFromJson<NotificationEntry>(body.toObject().value(u"notifications"));
}

ChannelTagCounts channelTagCountsFromJson(const QJsonValue& body) {
    ChannelTagCounts counts;
    if (body.isArray()) {
        const QJsonArray items = body.toArray();
        for (const QJsonValue& item : items) {
            const QJsonObject object = item.toObject();
            const std::optional<QString> channelId = nonEmptyText(object, u"channelId");
            const std::optional<int> count = positiveCount(object.value(u"count"));
            // A channel listed twice keeps its last valid count, since insert replaces the earlier
            // one.
            if (channelId && count)
                counts.insert(*channelId, *count);
        }
        return counts;
    }
    const QJsonObject object = body.toObject();
    // Unwraps by calling itself, so the inner value may be a list or a map. Presence decides, not
    // type: a null under this key gives no counts, and the outer keys are not taken for channel
    // ids.
    if (object.contains(u"channelTagCounts"))
        return channelTagCountsFromJson(object.value(u"channelTagCounts"));
    // The plain map: {"a": 2, "b": 0, "c": "4"} gives just a with 2.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const std::optional<int> count = positiveCount(it.value()))
            counts.insert(it.key(), *count);
    }
    return counts;
}

int unreadCountFromJson(const QJsonValue& body) {
    return countField(body.toObject(), u"unreadCount");
}

std::optional<NotificationCounts> NotificationCounts::fromJson(const QJsonValue& value) {
    // Without this test a malformed payload would read as zero counters and, as these replace the
    // client's own, clear them.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    return NotificationCounts{countField(object, u"unreadCount"),
                              channelTagCountsFromJson(object.value(u"channelTagCounts"))};
}

// The constructor is private, so a body can be made just through these factories, which keeps the
// shapes from being mixed. The ids are sent in the given order, repeats included.
NotificationReadMark NotificationReadMark::notifications(QStringList ids) {
    return NotificationReadMark(
        QJsonObject{{QStringLiteral("notificationIds"), QJsonArray::fromStringList(ids)}});
}

NotificationReadMark NotificationReadMark::channel(QString channelId) {
    return NotificationReadMark(QJsonObject{{QStringLiteral("channelId"), channelId}});
}

NotificationReadMark NotificationReadMark::conversation(QString conversationId) {
    return NotificationReadMark(QJsonObject{{QStringLiteral("conversationId"), conversationId}});
}

NotificationReadMark NotificationReadMark::all() {
    return NotificationReadMark(QJsonObject{{QStringLiteral("markAll"), true}});
}

} // namespace records
} // namespace parlevo::core
