#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace devservice {

// Plain records as the stores read them, each with the JSON shape that the
// client reads. Empty (null) strings map to JSON null for nullable fields.

struct UserRecord {
    QString id, username, email, displayName, avatarUrl, status, createdAt;
    bool allowDirectMessagesFromNonFriends = true;
    bool isPlatformAdmin = false;
    bool isBot = false;
    QJsonObject toJson() const;
};

// `iconUrl` and `backgroundUrl` are the addresses of the stored objects
// whose keys are kept beside them (none when empty).
struct ServerRecord {
    QString id, name, ownerId, iconUrl, backgroundUrl, createdAt;
    int memberCount = 0;
    QString iconObjectKey, backgroundObjectKey;
    QJsonObject toJson(const QStringList& currentUserPermissions) const;
};

// An invite to a server: permanent without `expiresAt`, good for any number
// of joins without `maxUses`.
struct InviteRecord {
    QString id, serverId, code, creatorId, creatorDisplayName, expiresAt, createdAt;
    std::optional<int> maxUses;
    int useCount = 0;
    bool expiredAt(const QString& nowIsoTime) const;
    bool usedUp() const { return maxUses && useCount >= *maxUses; }
    QJsonObject toJson() const;
};

// A custom emoji of a server; `imageUrl` is the public address of its
// stored picture.
struct EmojiRecord {
    QString id, serverId, serverName, name, objectKey, imageUrl, createdAt;
    bool isAnimated = false;
    // `external`: shown to someone outside the emoji's own server's
    // catalogue, who sees where it comes from.
    QJsonObject toJson(bool external = false) const;
};

struct CategoryRecord {
    QString id, serverId, name;
    int position = 0;
    QJsonObject toJson() const;
};

struct ChannelRecord {
    QString id, serverId, categoryId, name, topic, type;
    int position = 0;
    QJsonObject toJson() const;
    QJsonObject toJson(const QStringList& permissions) const;
};

struct MemberRecord {
    QString userId, username, displayName, nickname, avatarUrl, status, joinedAt, timedOutUntil;
    QStringList roleIds;
    bool isBot = false, isMuted = false, isTextMuted = false, mentionsEnabled = true;
    QJsonObject toJson() const;
};

struct RoleRecord {
    QString id, serverId, name, colorHex;
    QStringList permissions;
    bool displaySeparately = false, mentionable = false, isDefault = false;
    int position = 0;
    QJsonObject toJson() const;
};

struct OverrideRecord {
    QString id, targetType, targetRoleId, targetUserId;
    QStringList allow, deny;
    QJsonObject toJson() const;
};

struct ReplyReference {
    QString authorId, authorDisplayName, authorAvatarUrl, content;
    bool isDeleted = false;
    QJsonObject toJson() const;
};

// The emoji a reaction is made with: a unicode emoji, or a server's custom
// emoji by its id. `key` names the group either way (the emoji itself, or
// the custom emoji's id), as the client keys its pills.
struct ReactionEmoji {
    QString key;
    QString customEmojiId;
    bool isCustom() const { return !customEmojiId.isEmpty(); }
    static ReactionEmoji unicode(const QString& emoji) { return {emoji, {}}; }
    static ReactionEmoji custom(const QString& id) { return {id, id}; }
};

// One emoji's reactions on a message, as one reader sees them. A custom
// group carries its emoji as the catalogue has it now.
struct ReactionRecord {
    QString key;
    std::optional<EmojiRecord> customEmoji;
    int count = 0;
    bool byReader = false;
    // { key, kind, unicodeEmoji, customEmoji }: what names the group.
    QJsonObject identity() const;
    QJsonObject toJson() const;
};

// A file attached to a channel message. `url` is the object's stored
// address, which answers only with a signature (see the access address).
struct AttachmentRecord {
    QString id, objectKey, fileName, contentType, url;
    qint64 sizeBytes = 0;
    bool isImage = false;
    QJsonObject toJson() const;
};

// A channel message, or a conversation message when `conversationId` is set
// (then `channelId` is empty and the JSON names the conversation instead).
struct MessageRecord {
    qint64 seq = 0;
    QString id, channelId, conversationId, authorId, authorUsername, authorDisplayName,
        authorAvatarUrl, content, createdAt, editedAt, pinnedAt, replyToId;
    bool isDeleted = false;
    std::optional<ReplyReference> replyTo;
    QList<ReactionRecord> reactions;
    QList<AttachmentRecord> attachments;
    // { url, siteName, title, description, imageUrl }, already checked.
    std::optional<QJsonObject> linkPreview;
    QJsonObject toJson() const;
};

struct ReadStateRecord {
    QString channelId, firstUnreadAt, firstUnreadMessageId, lastReadAt, lastReadMessageId;
    int unreadCount = 0;
    QJsonObject toJson() const;
};

// One person in a voice room, as room lists and voice-state snapshots show them.
struct VoiceParticipantRecord {
    QString userId, displayName, avatarUrl, channelId;
    QJsonObject toJson() const;
};

// A slash command a bot offers in one server, in the shape of the server's
// command list. The service answers it itself: `action` names the answer.
struct CommandRecord {
    struct Option {
        QString name;
        bool required = false;
    };
    QString id, serverId, botId, botDisplayName, botAvatarUrl, name, description, action;
    QList<Option> options;
    QJsonObject toJson() const;
};

// A friend request between two users, and what became of it: `pending`,
// `accepted` (then they are friends since `respondedAt`) or `rejected`.
struct FriendshipRecord {
    QString id, requesterId, addresseeId, status, createdAt, respondedAt;
    QString otherThan(const QString& userId) const {
        return userId == requesterId ? addresseeId : requesterId;
    }
};

// A direct conversation (two people, no name, no owner) or a group.
struct ConversationRecord {
    QString id, type, name, ownerId, createdAt, updatedAt;
    bool isGroup() const { return type == QLatin1String("group"); }
};

struct ConversationMemberRecord {
    QString userId, username, displayName, avatarUrl, status, joinedAt;
    bool isBot = false;
};

// A notification kept for one recipient. Names are as they were when it
// was made; the actor's name and picture are read with it. `title` is left
// empty by the service so that readers word the headline in their own
// language; `body` is the text it is about (a message excerpt, an emoji).
struct NotificationRecord {
    QString id, recipientId, type, friendshipId, serverId, serverName, channelId, channelName,
        messageId, conversationId, conversationName, conversationMessageId, actorId,
        actorDisplayName, actorAvatarUrl, title, body, createdAt, readAt;
    bool isRead() const { return !readAt.isEmpty(); }
    QJsonObject toJson() const;
};

QJsonValue nullable(const QString& value);

} // namespace devservice
