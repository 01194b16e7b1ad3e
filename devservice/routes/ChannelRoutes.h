#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Channels, categories, the channel layout and permission overrides.
void registerChannelRoutes(Router& router, ServiceContext& context);

} // namespace devservice
