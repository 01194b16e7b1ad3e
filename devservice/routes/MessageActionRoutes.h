#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// What people do with channel messages beside writing them: reactions,
// pins, reports and search.
void registerMessageActionRoutes(Router& router, ServiceContext& context);

} // namespace devservice
