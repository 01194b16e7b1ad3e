#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Moderating members: removal, server mute, timeouts and bans under the
// permission and hierarchy rules, the server's moderation log and its bans.
void registerModerationRoutes(Router& router, ServiceContext& context);

} // namespace devservice
