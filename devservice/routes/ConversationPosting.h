#pragma once

#include "devservice/domain/Records.h"

#include <QJsonObject>

namespace devservice {

struct ServiceContext;

// Writes into conversations that more than the conversation routes make:
// a server invite sent by message opens a direct conversation and posts
// into it just as the people themselves would.
namespace conversations {

struct Opened {
    QString id;
    bool created = false;
};
// The direct conversation of the two, made and announced when they have
// none yet. Whether they may write to each other is the caller's to check.
Opened openDirect(ServiceContext& ctx, const QString& userId, const QString& otherId, bool friends);

// Stores the message and tells everyone who should hear of it (the open
// conversation, the members' lists, notifications); answers it as its
// author sees it.
QJsonObject post(ServiceContext& ctx, const ConversationRecord& conversation,
                 MessageRecord message);

// Tells each member of the conversation the message's reactions as that
// member sees them (ConversationMessageReactionUpdated).
void announceReactions(ServiceContext& ctx, const QString& conversationId,
                       const QString& messageId);

} // namespace conversations
} // namespace devservice
