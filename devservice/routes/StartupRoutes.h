#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// The notification centre that the main view loads at start, and marking
// its entries read: the caller's latest notifications, the unread count,
// the unread mentions per channel.
void registerStartupRoutes(Router& router, ServiceContext& context);

} // namespace devservice
