#pragma once

#include "devservice/domain/Records.h"

namespace devservice {

struct ServerAccess;
struct ServiceContext;

// A channel of the server that the caller can see; hidden ones answer 404
// as unknown ones do.
ChannelRecord visibleChannel(ServiceContext& ctx, const ServerAccess& access,
                             const QString& channelId);
// The same for a category: otherwise its rules would be a way to show it again.
CategoryRecord visibleCategory(ServiceContext& ctx, const ServerAccess& access,
                               const QString& categoryId);

} // namespace devservice
