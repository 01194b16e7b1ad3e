#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// A server's icon and background (upload session, completion, removal) and
// the public reads of the pictures that servers show.
void registerServerMediaRoutes(Router& router, ServiceContext& context);

} // namespace devservice
