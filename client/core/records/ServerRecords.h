#pragma once

#include "client/core/records/UserRecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::core {
inline namespace records {

// Permissions travel as names (`Administrator`, `ManageRoles`, …), never as
// bit flags; lists of them are QStringLists without repeats.

// A server the signed-in user belongs to.
struct Server {
    QString id;
    QString name;
    QString ownerId;
    std::optional<QString> iconUrl;
    std::optional<QString> backgroundUrl;
    QString createdAt;
    int memberCount = 0;
    // The signed-in user's effective server permissions.
    QStringList currentUserPermissions;

    // None without an id and a name.
    static std::optional<Server> fromJson(const QJsonValue& value);
    bool operator==(const Server&) const = default;
};

enum class ChannelType { Text, Voice };

// One text or voice channel of a server.
struct Channel {
    QString id;
    QString serverId;
    QString name;
    std::optional<QString> topic;
    ChannelType type = ChannelType::Text;
    // None for a top-level channel.
    std::optional<QString> categoryId;
    int position = 0;
    QStringList currentUserPermissions;
    QStringList effectivePermissions;

    // None without an id, a server id and a known type: a channel of a kind
    // the client cannot open must not be offered at all.
    static std::optional<Channel> fromJson(const QJsonValue& value);
    bool isText() const { return type == ChannelType::Text; }
    bool operator==(const Channel&) const = default;
};

struct ChannelCategory {
    QString id;
    QString serverId;
    QString name;
    int position = 0;

    // None without an id and a server id.
    static std::optional<ChannelCategory> fromJson(const QJsonValue& value);
    bool operator==(const ChannelCategory&) const = default;
};

// The body of POST /servers/{serverId}/channels.
struct ChannelDraft {
    QString name;
    std::optional<QString> topic;
    ChannelType type = ChannelType::Text;
    std::optional<QString> categoryId;

    QJsonObject toJson() const;
    bool operator==(const ChannelDraft&) const = default;
};

// What a channel sidebar drag moves.
struct LayoutItem {
    enum class Kind { Category, Channel };
    Kind kind = Kind::Channel;
    QString id;
    bool operator==(const LayoutItem&) const = default;
};

struct CategoryPlacement {
    QString id;
    int position = 0;
    bool operator==(const CategoryPlacement&) const = default;
};

struct ChannelPlacement {
    QString id;
    std::optional<QString> categoryId;
    int position = 0;
    bool operator==(const ChannelPlacement&) const = default;
};

// The body of PUT /servers/{serverId}/channels/layout: every category and
// every channel of the server with its place.
struct ChannelLayout {
    QList<CategoryPlacement> categories;
    QList<ChannelPlacement> channels;

    QJsonObject toJson() const;
    bool operator==(const ChannelLayout&) const = default;
};

// A member of one server.
struct ServerMember {
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> nickname;
    std::optional<QString> avatarUrl;
    PresenceStatus status = PresenceStatus::Offline;
    QStringList roleIds;
    bool isBot = false;
    // Invalid when the service sends none. Kept as a time rather than its
    // text: a directory holds many thousands of members.
    QDateTime joinedAt;
    bool isMuted = false;
    bool isTextMuted = false;
    std::optional<QString> timedOutUntil;
    // Absent means enabled: the service's default.
    bool mentionsEnabled = true;

    // None without a user id.
    static std::optional<ServerMember> fromJson(const QJsonValue& value);
    bool operator==(const ServerMember&) const = default;
};

// GET /servers/{serverId}/members/directory.
struct MemberDirectoryPage {
    QList<ServerMember> members;
    // None on the last page.
    std::optional<QString> nextCursor;

    // None unless `members` is a list.
    static std::optional<MemberDirectoryPage> fromJson(const QJsonValue& value);
    bool operator==(const MemberDirectoryPage&) const = default;
};

struct Role {
    QString id;
    QString name;
    // "#" and six hexadecimal digits; anything else reads as no colour.
    std::optional<QString> colorHex;
    QStringList permissions;
    bool displaySeparately = false;
    bool mentionable = false;
    // Higher is higher in the hierarchy.
    int position = 0;
    bool isSystemDefault = false;

    // None without an id.
    static std::optional<Role> fromJson(const QJsonValue& value);
    bool operator==(const Role&) const = default;
};

// The body of PATCH /servers/{serverId}/roles/{roleId}: the editable part of a
// role, always sent whole.
struct RoleDraft {
    QString name;
    std::optional<QString> colorHex;
    QStringList permissions;
    bool displaySeparately = false;
    bool mentionable = false;

    static RoleDraft fromRole(const Role& role);
    QJsonObject toJson() const;
    bool operator==(const RoleDraft&) const = default;
};

enum class OverrideTarget { Everyone, Role, Member };

// One permission rule of a category or channel.
struct PermissionOverride {
    // The service's id; empty for a rule made in an editor.
    QString id;
    OverrideTarget targetType = OverrideTarget::Everyone;
    std::optional<QString> targetRoleId;
    std::optional<QString> targetUserId;
    QStringList allowPermissions;
    QStringList denyPermissions;

    // None for an unknown target type, or a role or member rule that does not
    // name its target. A name both allowed and denied reads as denied, the
    // reading that grants nothing by mistake.
    static std::optional<PermissionOverride> fromJson(const QJsonValue& value);
    // One entry of the PUT body (the id is the service's and is not sent).
    QJsonObject toJson() const;
    bool operator==(const PermissionOverride&) const = default;
};

// The body of the PUT of a surface's overrides: the whole list replaces the
// old one.
QJsonObject permissionOverridesToJson(const QList<PermissionOverride>& overrides);

// A bot command offered in a server's composer.
struct ServerCommand {
    struct Option {
        QString name;
        bool required = false;
        static std::optional<Option> fromJson(const QJsonValue& value);
        bool operator==(const Option&) const = default;
    };

    QString id;
    // Lower-cased: typed names are matched lower-cased.
    QString name;
    QString description;
    QString botDisplayName;
    std::optional<QString> botAvatarUrl;
    QList<Option> options;

    // None without an id and a name.
    static std::optional<ServerCommand> fromJson(const QJsonValue& value);
    bool operator==(const ServerCommand&) const = default;
};

// An invite of a server, as its settings list it.
struct Invite {
    QString id;
    QString code;
    // None for a permanent invite.
    std::optional<QString> expiresAt;
    // None for unlimited uses.
    std::optional<int> maxUses;
    int useCount = 0;
    QString creatorDisplayName;
    QString createdAt;

    // None without an id and a code.
    static std::optional<Invite> fromJson(const QJsonValue& value);
    bool operator==(const Invite&) const = default;
};

// The body of POST /servers/{serverId}/invites: the client makes only 24-hour
// and permanent invites.
struct InviteDraft {
    bool isUnlimited = false;

    QJsonObject toJson() const;
    bool operator==(const InviteDraft&) const = default;
};

// GET /invites/{code}.
struct InvitePreview {
    QString serverId;
    QString serverName;
    std::optional<QString> serverIconUrl;
    int memberCount = 0;
    std::optional<QString> expiresAt;
    std::optional<int> maxUses;
    int useCount = 0;

    // None without a server id.
    static std::optional<InvitePreview> fromJson(const QJsonValue& value);
    bool operator==(const InvitePreview&) const = default;
};

// The answer of POST /servers/{serverId}/invites/direct-messages.
struct DirectInviteResult {
    std::optional<Invite> invite;
    // The direct conversation that carries the invite message.
    std::optional<QString> conversationId;

    // None unless the body is an object.
    static std::optional<DirectInviteResult> fromJson(const QJsonValue& value);
    bool operator==(const DirectInviteResult&) const = default;
};

// A custom emoji of a server's catalogue, or one of another server shown
// read-only (`isExternal`).
struct ServerEmoji {
    QString id;
    QString name;
    QString imageUrl;
    bool isAnimated = false;
    bool isExternal = false;
    std::optional<QString> sourceServerName;

    // None without an id, a name and an image.
    static std::optional<ServerEmoji> fromJson(const QJsonValue& value);
    bool operator==(const ServerEmoji&) const = default;
};

// The body of POST /servers/{serverId}/emojis.
struct EmojiDraft {
    QString name;
    QString objectKey;
    bool isAnimated = false;

    QJsonObject toJson() const;
    bool operator==(const EmojiDraft&) const = default;
};

// A ban of a server, active or lifted.
struct Ban {
    QString id;
    QString userId;
    QString displayName;
    QString username;
    QString actorDisplayName;
    // Absent means active unless the ban has been lifted.
    bool isActive = true;
    QString createdAt;
    std::optional<QString> liftedAt;
    std::optional<QString> reason;

    // None without an id and a user id.
    static std::optional<Ban> fromJson(const QJsonValue& value);
    bool operator==(const Ban&) const = default;
};

// Known moderation actions; others are shown by their raw name.
enum class ModerationAction { Timeout, TimeoutCleared, Ban, BanLifted, Kick, Mute, Other };

struct ModerationLogEntry {
    QString id;
    ModerationAction action = ModerationAction::Other;
    QString actionType;
    QString actorDisplayName;
    QString targetDisplayName;
    QString createdAt;
    std::optional<QString> reason;

    // None without an id.
    static std::optional<ModerationLogEntry> fromJson(const QJsonValue& value);
    bool operator==(const ModerationLogEntry&) const = default;
};

// The body of PUT /servers/{serverId}/members/{userId}/timeout: a preset
// length or a custom end, never both.
struct TimeoutDraft {
    std::optional<int> durationMinutes;
    std::optional<QString> untilUtc;
    // Sent trimmed; a blank reason is sent as null.
    QString reason;

    QJsonObject toJson() const;
    bool operator==(const TimeoutDraft&) const = default;
};

// The body of PUT /servers/{serverId}/members/{userId}/ban.
struct BanDraft {
    // Sent trimmed; a blank reason is sent as null.
    QString reason;
    bool isActive = true;

    QJsonObject toJson() const;
    bool operator==(const BanDraft&) const = default;
};

// The answer of PUT /servers/{serverId}/membership/mentions.
struct MentionPreference {
    QString userId;
    bool mentionsEnabled = true;

    // None without a user id and a boolean.
    static std::optional<MentionPreference> fromJson(const QJsonValue& value);
    bool operator==(const MentionPreference&) const = default;
};

// ServerMuteStateChanged: always about the signed-in user.
struct ServerMuteState {
    QString serverId;
    bool isMuted = false;

    // None without a server id and a boolean.
    static std::optional<ServerMuteState> fromJson(const QJsonValue& value);
    bool operator==(const ServerMuteState&) const = default;
};

// ServerTextMuteStateChanged: always about the signed-in user.
struct ServerTextMuteState {
    QString serverId;
    bool isTextMuted = false;

    // None without a server id and a boolean.
    static std::optional<ServerTextMuteState> fromJson(const QJsonValue& value);
    bool operator==(const ServerTextMuteState&) const = default;
};

// ServerTimeoutStateChanged.
struct MemberTimeoutState {
    QString serverId;
    QString userId;
    // None when the member is not timed out.
    std::optional<QString> timedOutUntil;

    // None without a server id and a user id.
    static std::optional<MemberTimeoutState> fromJson(const QJsonValue& value);
    bool operator==(const MemberTimeoutState&) const = default;
};

// ServerBanStateChanged.
struct MemberBanState {
    QString serverId;
    QString userId;
    bool isActive = false;

    // None without a server id, a user id and a boolean: a guessed ban would
    // remove the server from the client.
    static std::optional<MemberBanState> fromJson(const QJsonValue& value);
    bool operator==(const MemberBanState&) const = default;
};

} // namespace records
} // namespace parlevo::core
