#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// /auth/register, /auth/login, /auth/refresh, /auth/handoff/exchange and
// /legal/catalog.
void registerAuthRoutes(Router& router, ServiceContext& context);

} // namespace devservice
