#pragma once

#include "devservice/domain/Records.h"

namespace devservice {

struct ServiceContext;

// A new server with its owner as the first member, the default role and a
// starter layout of one text and one voice channel.
ServerRecord createServer(ServiceContext& ctx, const QString& ownerId, const QString& name);

} // namespace devservice
