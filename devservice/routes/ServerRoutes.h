#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Servers, membership, members and the per-server reads (commands, read
// states).
void registerServerRoutes(Router& router, ServiceContext& context);

} // namespace devservice
