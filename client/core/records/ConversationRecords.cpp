/*
 * Reads conversations and their members from the service's JSON and writes the request bodies for
 * creating a group or adding people. A summary reads its members and last message through their
 * own readers, then fills in what the message lacks. Both request bodies come from one helper and
 * differ only in the key of the id list.
 */
#include "client/core/records/ConversationRecords.h"

#include "client/core/records/RecordFields.h"

namespace parlevo::core {
inline namespace records {

namespace {

// The name is sent trimmed: "  Team " becomes "Team", and a name of spaces leaves the key out
// altogether.
QJsonObject membersBody(const QString& listKey, const QStringList& userIds, const QString& name) {
    QJsonObject body{{listKey, QJsonArray::fromStringList(userIds)}};
    if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
        body.insert(QStringLiteral("name"), trimmed);
    return body;
}

} // namespace

std::optional<ConversationMember> ConversationMember::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!userId)
        return std::nullopt;
    // The values are matched to the fields by position, and neighbouring fields share a type, so a
    // reordered declaration would still compile and mix them up.
    return ConversationMember{*userId,
                              object.value(u"username").toString(),
                              object.value(u"displayName").toString(),
                              optionalText(object, u"avatarUrl"),
                              presenceFromJson(object.value(u"status")),
                              flag(object, u"isOwner", false)};
}

std::optional<ConversationSummary> ConversationSummary::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    const QString type = object.value(u"type").toString();
    if (!id || (type != u"direct" && type != u"group"))
        return std::nullopt;
    ConversationSummary summary;
    summary.id = *id;
    summary.type = type == u"group" ? ConversationType::Group : ConversationType::Direct;
    summary.name = optionalText(object, u"name");
    summary.members = recordsFromJson<ConversationMember>(object.value(u"members"));
    summary.lastMessage = Message::fromJson(object.value(u"lastMessage"));
    // The message reader leaves absent ids as empty strings, so both being empty means the message
    // names no timeline. One that already names a channel or conversation is left as it is.
    if (summary.lastMessage && summary.lastMessage->channelId.isEmpty() &&
        summary.lastMessage->conversationId.isEmpty())
        summary.lastMessage->conversationId = summary.id;
    summary.lastMessageAt = nonEmptyText(object, u"lastMessageAt");
    summary.updatedAt = object.value(u"updatedAt").toString();
    return summary;
}

QJsonObject ConversationMembersDraft::toGroupJson() const {
    return membersBody(QStringLiteral("memberUserIds"), userIds, name);
}

QJsonObject ConversationMembersDraft::toAddMembersJson() const {
    return membersBody(QStringLiteral("userIds"), userIds, name);
}

} // namespace records
} // namespace parlevo::core
