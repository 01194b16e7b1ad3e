#include "devservice/domain/Records.h"

#include <QJsonArray>

namespace devservice {

// Tests isEmpty and not isNull, so a stored '' and a NULL read as a null string both become JSON
// null.
QJsonValue nullable(const QString& value) {
    return value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}

// createdAt and isBot stay out of this shape.
QJsonObject UserRecord::toJson() const {
    return {{"id", id},
            {"username", username},
            {"displayName", displayName},
            {"email", email},
            {"avatarUrl", nullable(avatarUrl)},
            {"status", status},
            {"isPlatformAdmin", isPlatformAdmin},
            {"allowDirectMessagesFromNonFriends", allowDirectMessagesFromNonFriends}};
}

// The permissions are passed in because they depend on who is asking, while the record is the same
// for every reader.
QJsonObject ServerRecord::toJson(const QStringList& currentUserPermissions) const {
    return {{"id", id},
            {"name", name},
            {"ownerId", ownerId},
            {"iconUrl", nullable(iconUrl)},
            {"backgroundUrl", nullable(backgroundUrl)},
            {"createdAt", createdAt},
            {"memberCount", memberCount},
            {"currentUserPermissions", QJsonArray::fromStringList(currentUserPermissions)}};
}

bool InviteRecord::expiredAt(const QString& nowIsoTime) const {
    // Both are written by isoTime(), whose fixed UTC form sorts as it reads.
    return !expiresAt.isEmpty() && expiresAt <= nowIsoTime;
}

QJsonObject InviteRecord::toJson() const {
    return {{"id", id},
            {"serverId", serverId},
            {"code", code},
            {"expiresAt", nullable(expiresAt)},
            {"maxUses", maxUses ? QJsonValue(*maxUses) : QJsonValue(QJsonValue::Null)},
            {"useCount", useCount},
            {"creatorId", nullable(creatorId)},
            {"creatorDisplayName", nullable(creatorDisplayName)},
            {"createdAt", createdAt}};
}

QJsonObject EmojiRecord::toJson(bool external) const {
    return {{"id", id},
            {"serverId", serverId},
            {"name", name},
            {"imageUrl", imageUrl},
            {"isAnimated", isAnimated},
            {"isExternal", external},
            {"sourceServerName", external ? QJsonValue(serverName) : QJsonValue(QJsonValue::Null)}};
}

QJsonObject CategoryRecord::toJson() const {
    return {{"id", id}, {"serverId", serverId}, {"name", name}, {"position", position}};
}

QJsonObject ChannelRecord::toJson() const {
    return {{"id", id},
            {"serverId", serverId},
            {"name", name},
            {"topic", nullable(topic)},
            {"type", type},
            {"categoryId", nullable(categoryId)},
            {"position", position}};
}

// Extends the plain shape, so a field added there appears here too. Both keys carry the same list.
QJsonObject ChannelRecord::toJson(const QStringList& permissions) const {
    auto object = toJson();
    const auto list = QJsonArray::fromStringList(permissions);
    object.insert("currentUserPermissions", list);
    object.insert("effectivePermissions", list);
    return object;
}

// nickname is sent beside displayName and not merged into it, so the reader chooses which to show.
// A null timedOutUntil means that no time-out end is recorded.
QJsonObject MemberRecord::toJson() const {
    return {{"userId", userId},
            {"username", username},
            {"displayName", displayName},
            {"nickname", nullable(nickname)},
            {"avatarUrl", nullable(avatarUrl)},
            {"status", status},
            {"roleIds", QJsonArray::fromStringList(roleIds)},
            {"isBot", isBot},
            {"joinedAt", joinedAt},
            {"isMuted", isMuted},
            {"isTextMuted", isTextMuted},
            {"timedOutUntil", nullable(timedOutUntil)},
            {"mentionsEnabled", mentionsEnabled}};
}

// isDefault goes out under the key "isSystemDefault".
QJsonObject RoleRecord::toJson() const {
    return {{"id", id},
            {"serverId", serverId},
            {"name", name},
            {"colorHex", nullable(colorHex)},
            {"permissions", QJsonArray::fromStringList(permissions)},
            {"displaySeparately", displaySeparately},
            {"mentionable", mentionable},
            {"position", position},
            {"isSystemDefault", isDefault}};
}

// Both target ids are always present as keys; the one that does not apply is null when its field
// is empty, and targetType tells which to read.
QJsonObject OverrideRecord::toJson() const {
    return {{"id", id},
            {"targetType", targetType},
            {"targetRoleId", nullable(targetRoleId)},
            {"targetUserId", nullable(targetUserId)},
            {"allowPermissions", QJsonArray::fromStringList(allow)},
            {"denyPermissions", QJsonArray::fromStringList(deny)}};
}

// The quoted text is withheld once that message is deleted, as an empty string and not null, so
// "content" stays a string. The author remains visible.
QJsonObject ReplyReference::toJson() const {
    return {{"authorId", authorId},
            {"authorDisplayName", authorDisplayName},
            {"authorAvatarUrl", nullable(authorAvatarUrl)},
            {"content", isDeleted ? QString() : content},
            {"isDeleted", isDeleted}};
}

QJsonObject ReactionRecord::identity() const {
    if (!customEmoji)
        return {{"key", key},
                {"kind", "unicode"},
                {"unicodeEmoji", key},
                {"customEmoji", QJsonValue(QJsonValue::Null)}};
    return {{"key", key},
            {"kind", "custom"},
            {"unicodeEmoji", QJsonValue(QJsonValue::Null)},
            {"customEmoji", QJsonObject{{"id", customEmoji->id},
                                        {"name", customEmoji->name},
                                        {"imageUrl", customEmoji->imageUrl},
                                        {"isAnimated", customEmoji->isAnimated}}}};
}

QJsonObject ReactionRecord::toJson() const {
    QJsonObject json = identity();
    json.insert("count", count);
    json.insert("reactedByCurrentUser", byReader);
    return json;
}

// objectKey stays on the service side; the client gets the stored address in "url".
QJsonObject AttachmentRecord::toJson() const {
    return {{"id", id},
            {"fileName", fileName},
            {"url", url},
            {"sizeBytes", sizeBytes},
            {"contentType", contentType},
            {"isImage", isImage}};
}

// Gives one reader's view, because the reactions in it are counted for that reader. seq and
// replyToId are left out: the quoted message travels as a nested object, or null when there is
// none. A deleted message also loses its link preview, which would otherwise still show what the
// text linked to.
QJsonObject MessageRecord::toJson() const {
    // Starting from empty arrays means that a message without reactions or attachments sends []
    // and not null.
    QJsonArray reactionList;
    for (const auto& reaction : reactions)
        reactionList.append(reaction.toJson());
    QJsonArray attachmentList;
    for (const auto& attachment : attachments)
        attachmentList.append(attachment.toJson());
    QJsonObject json{
        {"id", id},
        {"authorId", authorId},
        {"authorUsername", authorUsername},
        {"authorDisplayName", authorDisplayName},
        {"authorAvatarUrl", nullable(authorAvatarUrl)},
        // A deleted message keeps its place in the timeline but not its text.
        {"content", isDeleted ? QString() : content},
        {"createdAt", createdAt},
        {"editedAt", nullable(editedAt)},
        {"isDeleted", isDeleted},
        {"pinnedAt", nullable(pinnedAt)},
        {"replyTo", replyTo ? QJsonValue(replyTo->toJson()) : QJsonValue(QJsonValue::Null)},
        {"attachments", attachmentList},
        {"reactions", reactionList},
        {"linkPreview",
         linkPreview && !isDeleted ? QJsonValue(*linkPreview) : QJsonValue(QJsonValue::Null)}};
    // Exactly one of the two keys is written, so the reader can tell the kind of message by which
    // is present. conversationId decides, whatever channelId holds.
    if (conversationId.isEmpty())
        json.insert("channelId", channelId);
    else
        json.insert("conversationId", conversationId);
    return json;
}

// The first-unread and last-read fields come as time and message id pairs, and each of the four is
// made null on its own when empty.
QJsonObject ReadStateRecord::toJson() const {
    return {{"channelId", channelId},
            {"unreadCount", unreadCount},
            {"firstUnreadAt", nullable(firstUnreadAt)},
            {"firstUnreadMessageId", nullable(firstUnreadMessageId)},
            {"lastReadAt", nullable(lastReadAt)},
            {"lastReadMessageId", nullable(lastReadMessageId)}};
}

// channelId is not sent with the participant, so whoever uses this must supply the room around it.
QJsonObject VoiceParticipantRecord::toJson() const {
    return {{"userId", userId}, {"displayName", displayName}, {"avatarUrl", nullable(avatarUrl)}};
}

// action and serverId are left out: action is how the service picks its answer, and the client
// needs only the name and options to offer the command.
QJsonObject CommandRecord::toJson() const {
    QJsonArray list;
    for (const auto& option : options)
        list.append(QJsonObject{{"name", option.name}, {"required", option.required}});
    return {{"id", id},
            {"name", name},
            {"description", description},
            {"botUserId", botId},
            {"botDisplayName", botDisplayName},
            {"botAvatarUrl", nullable(botAvatarUrl)},
            {"options", list}};
}

QJsonObject NotificationRecord::toJson() const {
    // Without an actor id the whole actor is null, so the reader never gets an object with an
    // empty userId. With one, only the picture can be null.
    const QJsonValue actor = actorId.isEmpty()
                                 ? QJsonValue(QJsonValue::Null)
                                 : QJsonValue(QJsonObject{{"userId", actorId},
                                                          {"displayName", actorDisplayName},
                                                          {"avatarUrl", nullable(actorAvatarUrl)}});
    // "isRead" is derived from readAt, so the two cannot disagree. recipientId is left out.
    return {{"id", id},
            {"type", type},
            {"friendshipId", nullable(friendshipId)},
            {"serverId", nullable(serverId)},
            {"serverName", nullable(serverName)},
            {"channelId", nullable(channelId)},
            {"channelName", nullable(channelName)},
            {"messageId", nullable(messageId)},
            {"conversationId", nullable(conversationId)},
            {"conversationName", nullable(conversationName)},
            {"conversationMessageId", nullable(conversationMessageId)},
            {"actor", actor},
            {"title", title},
            {"body", body},
            {"isRead", isRead()},
            {"createdAt", createdAt},
            {"readAt", nullable(readAt)}};
}

} // namespace devservice
