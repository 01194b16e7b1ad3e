#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Friends and blocks: the overview, user search, friend requests (send,
// accept, reject, cancel), removing a friend, blocking and unblocking.
void registerFriendRoutes(Router& router, ServiceContext& context);

} // namespace devservice
