#pragma once

#include "devservice/domain/Records.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace devservice {

struct ServiceContext;

// Makes the notifications that people's actions cause, each for one
// recipient, and tells the recipient's own connections: NotificationCreated
// with the record, then NotificationCountsUpdated with their counts.
// Nobody hears of their own action, nor of the action of someone they
// block; channel notifications go only to people who can see the channel.
namespace notify {

namespace types {
inline const QString userTagged = QStringLiteral("user_tagged");
inline const QString roleTagged = QStringLiteral("role_tagged");
inline const QString replyReceived = QStringLiteral("reply_received");
inline const QString messageReacted = QStringLiteral("message_reacted");
inline const QString conversationMessageReacted = QStringLiteral("conversation_message_reacted");
inline const QString friendRequestReceived = QStringLiteral("friend_request_received");
inline const QString friendRequestAccepted = QStringLiteral("friend_request_accepted");
inline const QString conversationMessageReceived = QStringLiteral("conversation_message_received");
inline const QString conversationMemberAdded = QStringLiteral("conversation_member_added");
} // namespace types

// The list answers at most this many, the newest.
inline constexpr int listLimit = 200;
// Longer message texts are cut to this many characters in a notification.
inline constexpr qsizetype maxBody = 200;

// A channel message just sent: the people it mentions, the holders of the
// mentionable roles it mentions (each only while they take mention
// notifications in that server), and the author of the message it replies
// to. One notification per person: being mentioned by name comes before a
// role mention, which comes before the reply.
void channelMessage(ServiceContext& ctx, const ChannelRecord& channel,
                    const MessageRecord& message);
// A new reaction on someone's channel message, for its author.
void channelReaction(ServiceContext& ctx, const ChannelRecord& channel,
                     const MessageRecord& message, const QString& reactorId, const QString& emoji);
// A conversation message just sent, for the other members.
void conversationMessage(ServiceContext& ctx, const ConversationRecord& conversation,
                         const MessageRecord& message);
// A new reaction on someone's conversation message, for its author while
// they are in the conversation.
void conversationReaction(ServiceContext& ctx, const ConversationRecord& conversation,
                          const MessageRecord& message, const QString& reactorId,
                          const QString& emoji);
// A friend request, for the person asked.
void friendRequest(ServiceContext& ctx, const FriendshipRecord& friendship);
// An accepted request, for the person who asked.
void friendAccepted(ServiceContext& ctx, const FriendshipRecord& friendship);
// People whom `adderId` put in a conversation (a new group counts).
void membersAdded(ServiceContext& ctx, const QString& conversationId, const QString& adderId,
                  const QStringList& userIds);

// { unreadCount, channelTagCounts: [{ channelId, count }] } of the user.
QJsonObject counts(ServiceContext& ctx, const QString& userId);
// NotificationCountsUpdated with those counts, to the user's connections.
void announceCounts(ServiceContext& ctx, const QString& userId);

// What a conversation is called for one of its members, as their lists
// title it: its name, else the other person of a direct conversation, else
// the first three members of a group.
QString conversationName(ServiceContext& ctx, const QString& conversationId,
                         const QString& readerId);
// A message text fit for a notification: runs of white space made one
// space, trimmed, and cut to maxBody characters with "…".
QString excerpt(const QString& text);
// A channel message text with its mention tokens written as "@" and the
// member's label (nickname, else display name) or the role's name.
QString channelText(ServiceContext& ctx, const QString& serverId, const QString& content);

} // namespace notify
} // namespace devservice
