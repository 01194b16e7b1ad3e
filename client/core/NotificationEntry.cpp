/*
 * Turns the notification service's loosely shaped JSON into the client's own types. Records pass
 * through fromServiceRecord, which also sorts their raw type into a category, and counters pass
 * through number checks. Bad input never raises an error: it leads to a missing entry, an empty
 * container or zero, so callers can't tell a malformed answer from an empty one.
 */
#include "client/core/NotificationEntry.h"

#include "client/core/records/RecordFields.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace parlevo::core {
namespace {

// The fraction is cut off before the comparison: 2.9 gives 2, while 0.5 becomes 0 and so gives
// nothing. Numbers written as text, such as "3", are refused.
std::optional<int> positiveCount(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const int count = static_cast<int>(value.toDouble());
    return count > 0 ? std::optional<int>(count) : std::nullopt;
}

} // namespace

QString notificationCategory(const QString& rawType) {
    // Built once, on the first call. Several raw types may share a category, and the match is
    // exact, including case.
    static const QHash<QString, QString> categories = {
        {QStringLiteral("user_tagged"), QStringLiteral("channelTag")},
        {QStringLiteral("role_tagged"), QStringLiteral("channelTag")},
        {QStringLiteral("reply_received"), QStringLiteral("reply")},
        {QStringLiteral("message_reacted"), QStringLiteral("reaction")},
        {QStringLiteral("conversation_message_reacted"), QStringLiteral("reaction")},
        {QStringLiteral("friend_request_received"), QStringLiteral("friendRequest")},
        {QStringLiteral("friend_request_accepted"), QStringLiteral("friendAccepted")},
        {QStringLiteral("conversation_message_received"), QStringLiteral("conversation")},
        {QStringLiteral("conversation_member_added"), QStringLiteral("conversation")},
        {QStringLiteral("conversation_voice_ping"), QStringLiteral("conversationVoicePing")},
    };
    return categories.value(rawType, QStringLiteral("system"));
}

std::optional<NotificationEntry> NotificationEntry::fromServiceRecord(const QJsonValue& value) {
    const QJsonObject record = value.toObject();
    const QString id = record.value(u"id").toString();
    // This one test covers a value that isn't an object, a missing id and an id that isn't text,
    // since each of them reads as an empty string.
    if (id.isEmpty())
        return std::nullopt;
    NotificationEntry entry;
    entry.id = id;
    entry.rawType = record.value(u"type").toString();
    // The raw type is kept beside the category, so notifications that fall under `system` can
    // still be told apart. A missing type also ends up as `system`.
    entry.type = notificationCategory(entry.rawType);
    entry.friendshipId = optionalText(record, u"friendshipId");
    entry.serverId = optionalText(record, u"serverId");
    entry.serverName = optionalText(record, u"serverName");
    entry.channelId = optionalText(record, u"channelId");
    entry.channelName = optionalText(record, u"channelName");
    entry.messageId = optionalText(record, u"messageId");
    entry.conversationId = optionalText(record, u"conversationId");
    entry.conversationName = optionalText(record, u"conversationName");
    entry.conversationMessageId = optionalText(record, u"conversationMessageId");
    // Without an actor object this is empty, and the three actor fields below come out absent.
    const QJsonObject actor = record.value(u"actor").toObject();
    entry.actorId = optionalText(actor, u"userId");
    entry.actorDisplayName = optionalText(actor, u"displayName");
    entry.actorAvatarUrl = optionalText(actor, u"avatarUrl");
    entry.title = record.value(u"title").toString();
    entry.body = record.value(u"body").toString();
    // The record has no preview of its own here; it starts as a copy of the body.
    entry.preview = entry.body;
    entry.isRead = record.value(u"isRead").toBool(false);
    entry.createdAt = record.value(u"createdAt").toString();
    entry.readAt = optionalText(record, u"readAt");
    return entry;
}

// Accepts both shapes of the answer and keeps the order of the records. An object whose
// `notifications` isn't an array yields an empty list.
QList<NotificationEntry> normaliseNotifications(const QJsonValue& body) {
    QJsonArray records;
    if (body.isArray())
        records = body.toArray();
    else if (body.isObject() && body.toObject().value(u"notifications").isArray())
        records = body.toObject().value(u"notifications").toArray();
    QList<NotificationEntry> entries;
    for (const QJsonValue& record : records) {
        if (auto entry = NotificationEntry::fromServiceRecord(record))
            entries.append(std::move(*entry));
    }
    return entries;
}

ChannelTagCounts normaliseChannelTagCounts(const QJsonValue& body) {
    ChannelTagCounts counts;
    if (body.isArray()) {
        const QJsonArray items = body.toArray();
        for (const QJsonValue& item : items) {
            const QJsonObject object = item.toObject();
            const QJsonValue channelId = object.value(u"channelId");
            const std::optional<int> count = positiveCount(object.value(u"count"));
            // An entry needs both a text id and a positive count. If a channel appears twice, the
            // later entry replaces the earlier; the counts aren't added.
            if (channelId.isString() && count)
                counts.insert(channelId.toString(), *count);
        }
        return counts;
    }
    if (!body.isObject())
        return counts;
    const QJsonObject object = body.toObject();
    // The wrapped value may itself be a list or a map, so it goes through the same function again.
    // This test must come before the loop, which would otherwise take the wrapper's key for a
    // channel id.
    if (object.contains(u"channelTagCounts"))
        return normaliseChannelTagCounts(object.value(u"channelTagCounts"));
    // In a plain map each key is taken as a channel id. {"c1":2,"c2":0} gives c1 alone.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (const std::optional<int> count = positiveCount(it.value()))
            counts.insert(it.key(), *count);
    }
    return counts;
}

int normaliseUnreadCount(const QJsonValue& body) {
    // A body that isn't an object reads as an empty one, so the count is undefined and the result
    // is 0.
    const QJsonValue count = body.toObject().value(u"unreadCount");
    return count.isDouble() ? static_cast<int>(count.toDouble()) : 0;
}

} // namespace parlevo::core
