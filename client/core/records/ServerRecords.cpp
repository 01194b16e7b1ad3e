/*
 * Converts a server's data between JSON and typed records: channels, members, roles, permission
 * rules, commands, invites, emoji, bans and moderation state. A fromJson first reads what the
 * record cannot do without and returns nothing if that is missing; the remaining fields then fall
 * back to empty, zero, a default flag or absence. List fields skip their bad elements through
 * recordsFromJson, so a refusal costs one element and not the list. In the other direction the
 * toJson methods build request bodies, where an absent optional is sent as an explicit null and
 * its key stays present. Records are independent of each other and can be read in any order.
 */
#include "client/core/records/ServerRecords.h"

#include "client/core/records/RecordFields.h"

#include <QHash>
#include <QRegularExpression>

namespace parlevo::core {
inline namespace records {

namespace {

// Tells a missing count from a real 0, which countField alone cannot. A number still gets its
// limits, so -3 gives 0 and 4.8 gives 4.
std::optional<int> optionalCount(const QJsonObject& object, QStringView key) {
    if (!object.value(key).isDouble())
        return std::nullopt;
    return countField(object, key);
}

QJsonValue nullableCount(const std::optional<int>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A reason the user typed: trimmed, and null when nothing is left.
QJsonValue reasonValue(const QString& reason) {
    const QString trimmed = reason.trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

// Takes a hash sign and six hexadecimal digits in either case, and keeps the case: "#1aB2c3"
// passes, while "#abc" and "1aB2c3" give nothing.
std::optional<QString> colourOf(const QJsonObject& object) {
    // Static, so the pattern is compiled once and not for each role of a list.
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    std::optional<QString> colour = optionalText(object, u"colorHex");
    if (colour && !pattern.match(*colour).hasMatch())
        return std::nullopt;
    return colour;
}

} // namespace

std::optional<Server> Server::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    const std::optional<QString> name = nonEmptyText(object, u"name");
    // A server without a name is refused as well as one without an id. The owner is not required:
    // ownerId is empty when the service sends none.
    if (!id || !name)
        return std::nullopt;
    Server server;
    server.id = *id;
    server.name = *name;
    server.ownerId = object.value(u"ownerId").toString();
    server.iconUrl = optionalText(object, u"iconUrl");
    server.backgroundUrl = optionalText(object, u"backgroundUrl");
    server.createdAt = object.value(u"createdAt").toString();
    server.memberCount = countField(object, u"memberCount");
    server.currentUserPermissions = nameList(object.value(u"currentUserPermissions"));
    return server;
}

std::optional<Channel> Channel::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    const std::optional<QString> serverId = nonEmptyText(object, u"serverId");
    const QString type = object.value(u"type").toString();
    // The type must match exactly, so "Voice" or a missing type refuses the channel. Because just
    // two values get past this test, the choice below can treat whatever is not voice as text.
    if (!id || !serverId || (type != u"text" && type != u"voice"))
        return std::nullopt;
    Channel channel;
    channel.id = *id;
    channel.serverId = *serverId;
    channel.type = type == u"voice" ? ChannelType::Voice : ChannelType::Text;
    channel.name = object.value(u"name").toString();
    channel.topic = optionalText(object, u"topic");
    // An empty category id counts as none, the same as a channel outside any category.
    channel.categoryId = nonEmptyText(object, u"categoryId");
    channel.position = positionField(object, u"position");
    // The two permission lists are read separately and not merged; either may be empty when the
    // service leaves it out.
    channel.currentUserPermissions = nameList(object.value(u"currentUserPermissions"));
    channel.effectivePermissions = nameList(object.value(u"effectivePermissions"));
    return channel;
}

std::optional<ChannelCategory> ChannelCategory::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    const std::optional<QString> serverId = nonEmptyText(object, u"serverId");
    if (!id || !serverId)
        return std::nullopt;
    // Filled by position, so the values must keep the member order of the header. A category
    // without a name is accepted with an empty one.
    return ChannelCategory{*id, *serverId, object.value(u"name").toString(),
                           positionField(object, u"position")};
}

// A channel without a topic or category sends null for it.
QJsonObject ChannelDraft::toJson() const {
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("topic"), nullable(topic)},
        {QStringLiteral("type"),
         type == ChannelType::Voice ? QStringLiteral("voice") : QStringLiteral("text")},
        {QStringLiteral("categoryId"), nullable(categoryId)},
    };
}

// Positions are taken from the placements themselves, not from their place in the lists, so
// reordering a list without changing its positions sends the same layout. Nothing is renumbered or
// checked for repeats here.
QJsonObject ChannelLayout::toJson() const {
    QJsonArray categoryList;
    for (const CategoryPlacement& category : categories)
        categoryList.append(QJsonObject{{QStringLiteral("id"), category.id},
                                        {QStringLiteral("position"), category.position}});
    QJsonArray channelList;
    // A null category id places the channel outside the categories, so it must be sent and not
    // left out.
    for (const ChannelPlacement& channel : channels)
        channelList.append(QJsonObject{{QStringLiteral("id"), channel.id},
                                       {QStringLiteral("categoryId"), nullable(channel.categoryId)},
                                       {QStringLiteral("position"), channel.position}});
    return QJsonObject{{QStringLiteral("categories"), categoryList},
                       {QStringLiteral("channels"), channelList}};
}

std::optional<ServerMember> ServerMember::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!userId)
        return std::nullopt;
    ServerMember member;
    member.userId = *userId;
    member.username = object.value(u"username").toString();
    member.displayName = object.value(u"displayName").toString();
    // An empty nickname counts as no nickname, whereas an empty avatarUrl is kept as a present
    // text.
    member.nickname = nonEmptyText(object, u"nickname");
    member.avatarUrl = optionalText(object, u"avatarUrl");
    member.status = presenceFromJson(object.value(u"status"));
    member.roleIds = nameList(object.value(u"roleIds"));
    member.isBot = flag(object, u"isBot", false);
    // A missing or malformed time gives an invalid QDateTime and does not refuse the member, so
    // check isValid() before using it. The timeout below stays a text as sent.
    member.joinedAt =
        QDateTime::fromString(object.value(u"joinedAt").toString(), Qt::ISODateWithMs);
    member.isMuted = flag(object, u"isMuted", false);
    member.isTextMuted = flag(object, u"isTextMuted", false);
    member.timedOutUntil = nonEmptyText(object, u"timedOutUntil");
    // The one flag here that defaults to true: a member whose record does not mention it counts as
    // having mentions enabled.
    member.mentionsEnabled = flag(object, u"mentionsEnabled", true);
    return member;
}

std::optional<MemberDirectoryPage> MemberDirectoryPage::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    // recordsFromJson turns a non-array into an empty list, so without this test a malformed
    // answer would look like a valid page with no members.
    if (!object.value(u"members").isArray())
        return std::nullopt;
    // Members without a user id are skipped, so a page can hold fewer entries than were sent. The
    // cursor, not the number of members, tells whether more follow.
    return MemberDirectoryPage{recordsFromJson<ServerMember>(object.value(u"members")),
                               nonEmptyText(object, u"nextCursor")};
}

std::optional<Role> Role::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    if (!id)
        return std::nullopt;
    Role role;
    role.id = *id;
    role.name = object.value(u"name").toString();
    // A malformed colour leaves the role without one and does not refuse it.
    role.colorHex = colourOf(object);
    role.permissions = nameList(object.value(u"permissions"));
    role.displaySeparately = flag(object, u"displaySeparately", false);
    role.mentionable = flag(object, u"mentionable", false);
    role.position = positionField(object, u"position");
    role.isSystemDefault = flag(object, u"isSystemDefault", false);
    return role;
}

// Copies what an edit may change. The id, position and system-default mark stay behind, so the
// caller must remember which role the draft belongs to. The values are positional and follow the
// member order of RoleDraft.
RoleDraft RoleDraft::fromRole(const Role& role) {
    return RoleDraft{role.name, role.colorHex, role.permissions, role.displaySeparately,
                     role.mentionable};
}

QJsonObject RoleDraft::toJson() const {
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("colorHex"), nullable(colorHex)},
        {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)},
        {QStringLiteral("displaySeparately"), displaySeparately},
        {QStringLiteral("mentionable"), mentionable},
    };
}

// Reads one permission rule. Its target must be certain, because a rule applied to the wrong
// target would change who may do what; an unknown target type or a missing target id therefore
// refuses the rule.
std::optional<PermissionOverride> PermissionOverride::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    PermissionOverride rule;
    const QString type = object.value(u"targetType").toString();
    // These names are case-sensitive and must stay the same as the table in toJson, or a rule that
    // was read could not be sent back.
    if (type == u"Everyone")
        rule.targetType = OverrideTarget::Everyone;
    else if (type == u"Role")
        rule.targetType = OverrideTarget::Role;
    else if (type == u"Member")
        rule.targetType = OverrideTarget::Member;
    else
        return std::nullopt;
    // Both ids are read whatever the target type is, so a Role rule that also carries a user id
    // keeps it and sends it again. The test below asks just for the id its type needs.
    rule.targetRoleId = nonEmptyText(object, u"targetRoleId");
    rule.targetUserId = nonEmptyText(object, u"targetUserId");
    if ((rule.targetType == OverrideTarget::Role && !rule.targetRoleId) ||
        (rule.targetType == OverrideTarget::Member && !rule.targetUserId))
        return std::nullopt;
    // May be empty, and toJson does not send it.
    rule.id = object.value(u"id").toString();
    rule.denyPermissions = nameList(object.value(u"denyPermissions"));
    rule.allowPermissions = nameList(object.value(u"allowPermissions"));
    // Deny wins over allow: allow [a, b] with deny [b] leaves allow [a]. This has to run after
    // both lists are filled, and it means that sending a rule back can differ from what was
    // received.
    rule.allowPermissions.removeIf(
        [&](const QString& name) { return rule.denyPermissions.contains(name); });
    return rule;
}

QJsonObject PermissionOverride::toJson() const {
    // Indexed by the value of the enumerator, so OverrideTarget must number Everyone, Role and
    // Member 0, 1 and 2. A new target needs an entry here and a branch in fromJson; without the
    // entry the index would run past the table.
    static const QString types[] = {QStringLiteral("Everyone"), QStringLiteral("Role"),
                                    QStringLiteral("Member")};
    return QJsonObject{
        {QStringLiteral("targetType"), types[static_cast<int>(targetType)]},
        {QStringLiteral("targetRoleId"), nullable(targetRoleId)},
        {QStringLiteral("targetUserId"), nullable(targetUserId)},
        {QStringLiteral("allowPermissions"), QJsonArray::fromStringList(allowPermissions)},
        {QStringLiteral("denyPermissions"), QJsonArray::fromStringList(denyPermissions)},
    };
}

QJsonObject permissionOverridesToJson(const QList<PermissionOverride>& overrides) {
    // An empty list is sent as an empty array under the key, not left out.
    return QJsonObject{{QStringLiteral("overrides"), recordsToJson(overrides)}};
}

std::optional<ServerCommand::Option> ServerCommand::Option::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> name = nonEmptyText(object, u"name");
    if (!name)
        return std::nullopt;
    // An option that does not say whether it is required counts as optional.
    return Option{*name, flag(object, u"required", false)};
}

std::optional<ServerCommand> ServerCommand::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    const std::optional<QString> name = nonEmptyText(object, u"name");
    if (!id || !name)
        return std::nullopt;
    ServerCommand command;
    command.id = *id;
    // Stored in lower case, so text compared with it must be lowered first: "Play" arrives here as
    // "play".
    command.name = name->toLower();
    command.description = object.value(u"description").toString();
    command.botDisplayName = object.value(u"botDisplayName").toString();
    command.botAvatarUrl = optionalText(object, u"botAvatarUrl");
    // An option without a name is dropped while the command keeps its others, in order.
    command.options = recordsFromJson<Option>(object.value(u"options"));
    return command;
}

std::optional<Invite> Invite::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    const std::optional<QString> code = nonEmptyText(object, u"code");
    if (!id || !code)
        return std::nullopt;
    Invite invite;
    invite.id = *id;
    invite.code = *code;
    invite.expiresAt = nonEmptyText(object, u"expiresAt");
    // Absent means that no limit was sent, which is different from a limit of 0. The use count has
    // no such distinction and reads 0 when missing.
    invite.maxUses = optionalCount(object, u"maxUses");
    invite.useCount = countField(object, u"useCount");
    invite.creatorDisplayName = object.value(u"creatorDisplayName").toString();
    invite.createdAt = object.value(u"createdAt").toString();
    return invite;
}

// Both fields come from the one flag, so they cannot contradict each other: unlimited sends null
// hours with true, otherwise 24 with false.
QJsonObject InviteDraft::toJson() const {
    return QJsonObject{
        {QStringLiteral("expiresInHours"),
         isUnlimited ? QJsonValue(QJsonValue::Null) : QJsonValue(24)},
        {QStringLiteral("isUnlimited"), isUnlimited},
    };
}

std::optional<InvitePreview> InvitePreview::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    // The server id is the sole requirement; the name may be empty, and the limits follow the same
    // rules as in Invite.
    const std::optional<QString> serverId = nonEmptyText(object, u"serverId");
    if (!serverId)
        return std::nullopt;
    InvitePreview preview;
    preview.serverId = *serverId;
    preview.serverName = object.value(u"serverName").toString();
    preview.serverIconUrl = optionalText(object, u"serverIconUrl");
    preview.memberCount = countField(object, u"memberCount");
    preview.expiresAt = nonEmptyText(object, u"expiresAt");
    preview.maxUses = optionalCount(object, u"maxUses");
    preview.useCount = countField(object, u"useCount");
    return preview;
}

std::optional<DirectInviteResult> DirectInviteResult::fromJson(const QJsonValue& value) {
    // Both members are optional, so an empty object is a valid result holding neither. This test
    // is what separates it from an answer that is no object.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // An invite that cannot be read is left absent, and the conversation id is still kept.
    return DirectInviteResult{Invite::fromJson(object.value(u"invite")),
                              nonEmptyText(object, u"conversationId")};
}

std::optional<ServerEmoji> ServerEmoji::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    const std::optional<QString> name = nonEmptyText(object, u"name");
    const std::optional<QString> imageUrl = nonEmptyText(object, u"imageUrl");
    // The image address is required along with the id and name, so an emoji that could not be
    // drawn does not enter a list.
    if (!id || !name || !imageUrl)
        return std::nullopt;
    return ServerEmoji{*id,
                       *name,
                       *imageUrl,
                       flag(object, u"isAnimated", false),
                       flag(object, u"isExternal", false),
                       optionalText(object, u"sourceServerName")};
}

QJsonObject EmojiDraft::toJson() const {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("objectKey"), objectKey},
                       {QStringLiteral("isAnimated"), isAnimated}};
}

std::optional<Ban> Ban::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!id || !userId)
        return std::nullopt;
    Ban ban;
    ban.id = *id;
    ban.userId = *userId;
    ban.displayName = object.value(u"displayName").toString();
    ban.username = object.value(u"username").toString();
    ban.actorDisplayName = object.value(u"actorDisplayName").toString();
    ban.createdAt = object.value(u"createdAt").toString();
    ban.liftedAt = nonEmptyText(object, u"liftedAt");
    ban.reason = nonEmptyText(object, u"reason");
    // Must follow the reading of liftedAt, which supplies the fallback: without an isActive flag
    // the ban counts as active unless it has a lifted time. A flag that is present wins, even over
    // a lifted time.
    ban.isActive = flag(object, u"isActive", !ban.liftedAt);
    return ban;
}

std::optional<ModerationLogEntry> ModerationLogEntry::fromJson(const QJsonValue& value) {
    static const QHash<QString, ModerationAction> actions = {
        {QStringLiteral("timeout"), ModerationAction::Timeout},
        {QStringLiteral("timeout_cleared"), ModerationAction::TimeoutCleared},
        {QStringLiteral("ban"), ModerationAction::Ban},
        {QStringLiteral("ban_lifted"), ModerationAction::BanLifted},
        {QStringLiteral("kick"), ModerationAction::Kick},
        {QStringLiteral("mute"), ModerationAction::Mute},
    };
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    if (!id)
        return std::nullopt;
    ModerationLogEntry entry;
    entry.id = *id;
    entry.actionType = object.value(u"actionType").toString();
    // An unlisted action becomes Other, and its raw text stays in actionType, so the entry is kept
    // and can still be told apart.
    entry.action = actions.value(entry.actionType, ModerationAction::Other);
    entry.actorDisplayName = object.value(u"actorDisplayName").toString();
    entry.targetDisplayName = object.value(u"targetDisplayName").toString();
    entry.createdAt = object.value(u"createdAt").toString();
    entry.reason = nonEmptyText(object, u"reason");
    return entry;
}

QJsonObject TimeoutDraft::toJson() const {
    // The duration and the end time are both sent, with null for one that is not set; a duration
    // of 0 is sent as 0, not as null.
    return QJsonObject{{QStringLiteral("durationMinutes"), nullableCount(durationMinutes)},
                       {QStringLiteral("untilUtc"), nullable(untilUtc)},
                       {QStringLiteral("reason"), reasonValue(reason)}};
}

QJsonObject BanDraft::toJson() const {
    // A reason of blanks alone is sent as null, and " spam " as "spam".
    return QJsonObject{{QStringLiteral("reason"), reasonValue(reason)},
                       {QStringLiteral("isActive"), isActive}};
}

std::optional<MentionPreference> MentionPreference::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    const std::optional<bool> enabled = optionalFlag(object, u"mentionsEnabled");
    // The flag has no default here: this record exists to report the setting, and guessing a
    // missing one could switch mentions the wrong way.
    if (!userId || !enabled)
        return std::nullopt;
    return MentionPreference{*userId, *enabled};
}

std::optional<ServerMuteState> ServerMuteState::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> serverId = nonEmptyText(object, u"serverId");
    // A missing flag refuses the record, because reading it as false would unmute the server.
    const std::optional<bool> muted = optionalFlag(object, u"isMuted");
    if (!serverId || !muted)
        return std::nullopt;
    return ServerMuteState{*serverId, *muted};
}

std::optional<ServerTextMuteState> ServerTextMuteState::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> serverId = nonEmptyText(object, u"serverId");
    // Differs from ServerMuteState in the key it reads; an isMuted flag does not stand in for
    // isTextMuted.
    const std::optional<bool> muted = optionalFlag(object, u"isTextMuted");
    if (!serverId || !muted)
        return std::nullopt;
    return ServerTextMuteState{*serverId, *muted};
}

std::optional<MemberTimeoutState> MemberTimeoutState::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> serverId = nonEmptyText(object, u"serverId");
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!serverId || !userId)
        return std::nullopt;
    // A missing or empty end time is valid and read as no timeout, so it does not refuse the
    // record; that is how a cleared timeout can be told.
    return MemberTimeoutState{*serverId, *userId, nonEmptyText(object, u"timedOutUntil")};
}

std::optional<MemberBanState> MemberBanState::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> serverId = nonEmptyText(object, u"serverId");
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    // Unlike Ban::fromJson there is no lifted time to fall back on, so a record without the flag
    // is refused.
    const std::optional<bool> active = optionalFlag(object, u"isActive");
    if (!serverId || !userId || !active)
        return std::nullopt;
    return MemberBanState{*serverId, *userId, *active};
}

} // namespace records
} // namespace parlevo::core
