#pragma once

#include "devservice/domain/Records.h"

#include <QJsonObject>

namespace devservice {

class Router;
struct ServiceContext;

// Stores a new channel message with its mentions and files (uploads it
// takes) and announces it to the channel with NewMessage; answers the
// stored message.
QJsonObject publishMessage(ServiceContext& ctx, const ChannelRecord& channel, MessageRecord message,
                           const QList<AttachmentRecord>& attachments = {});
// Announces the message as it now is (`target`: MessageUpdated), each
// reader seeing their own reactions marked.
void announceMessage(ServiceContext& ctx, const ChannelRecord& channel, const QString& target,
                     const QString& messageId);
// MessageReactionUpdated { channelId, messageId, reactions }, worded per reader.
void announceReactions(ServiceContext& ctx, const ChannelRecord& channel, const QString& messageId);

// Channel messages: history, context, send, edit, delete and read state.
void registerMessageRoutes(Router& router, ServiceContext& context);

} // namespace devservice
