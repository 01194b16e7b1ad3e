#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Channel messages: history, context, send, edit, delete and read state.
void registerMessageRoutes(Router& router, ServiceContext& context);

} // namespace devservice
