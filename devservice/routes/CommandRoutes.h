#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Bot slash commands: a server's list and running one in a channel.
void registerCommandRoutes(Router& router, ServiceContext& context);

} // namespace devservice
