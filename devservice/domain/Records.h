#pragma once

#include <QJsonObject>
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

struct ServerRecord {
    QString id, name, ownerId, iconUrl, backgroundUrl, createdAt;
    int memberCount = 0;
    QJsonObject toJson(const QStringList& currentUserPermissions) const;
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

struct MessageRecord {
    qint64 seq = 0;
    QString id, channelId, authorId, authorUsername, authorDisplayName, authorAvatarUrl, content,
        createdAt, editedAt, pinnedAt, replyToId;
    bool isDeleted = false;
    std::optional<ReplyReference> replyTo;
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

QJsonValue nullable(const QString& value);

} // namespace devservice
