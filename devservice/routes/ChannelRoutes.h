#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Channels, categories and the channel layout.
void registerChannelRoutes(Router& router, ServiceContext& context);

} // namespace devservice
