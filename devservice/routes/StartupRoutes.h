#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// The social reads that the main view makes at start: notifications and
// their counts, the friends overview and the conversation list. Until
// friends and conversations exist they answer empty, correctly shaped.
void registerStartupRoutes(Router& router, ServiceContext& context);

} // namespace devservice
