#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Server invites: making, listing and deleting them, the preview behind a
// code, joining by it, and invites sent to someone as a direct message.
void registerInviteRoutes(Router& router, ServiceContext& context);

} // namespace devservice
