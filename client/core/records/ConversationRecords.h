#pragma once

#include "client/core/records/MessageRecords.h"
#include "client/core/records/UserRecords.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::core {
inline namespace records {

enum class ConversationType { Direct, Group };

struct ConversationMember {
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    PresenceStatus status = PresenceStatus::Offline;
    // The group's creator.
    bool isOwner = false;

    // None without a user id.
    static std::optional<ConversationMember> fromJson(const QJsonValue& value);
    bool operator==(const ConversationMember&) const = default;
};

// A direct or group conversation as the list shows it.
struct ConversationSummary {
    QString id;
    ConversationType type = ConversationType::Direct;
    // Only groups are named.
    std::optional<QString> name;
    QList<ConversationMember> members;
    // Keyed by this conversation even when the service leaves its
    // conversation id out.
    std::optional<Message> lastMessage;
    std::optional<QString> lastMessageAt;
    QString updatedAt;

    // None without an id and a known type: who may add people, and how the
    // conversation is titled, both hang on the type.
    static std::optional<ConversationSummary> fromJson(const QJsonValue& value);
    bool operator==(const ConversationSummary&) const = default;
};

// The people of a new group, or the people added to a conversation.
struct ConversationMembersDraft {
    QStringList userIds;
    // Sent only when it holds more than spaces.
    QString name;

    // POST /conversations/group.
    QJsonObject toGroupJson() const;
    // POST /conversations/{conversationId}/members.
    QJsonObject toAddMembersJson() const;
    bool operator==(const ConversationMembersDraft&) const = default;
};

} // namespace records
} // namespace parlevo::core
