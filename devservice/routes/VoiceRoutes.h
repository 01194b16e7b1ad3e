#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Server voice rooms: joining and leaving a voice channel, the per-server
// voice state, and moving a member to another voice channel.
void registerVoiceRoutes(Router& router, ServiceContext& context);

} // namespace devservice
