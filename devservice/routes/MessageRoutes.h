#pragma once

#include "devservice/domain/Records.h"

#include <QJsonObject>

namespace devservice {

class Router;
struct ServiceContext;

// Stores a new channel message with its mentions and announces it to the
// channel with NewMessage; answers the stored message.
QJsonObject publishMessage(ServiceContext& ctx, const ChannelRecord& channel,
                           MessageRecord message);

// Channel messages: history, context, send, edit, delete and read state.
void registerMessageRoutes(Router& router, ServiceContext& context);

} // namespace devservice
