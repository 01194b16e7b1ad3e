#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// /users/me, /users/{userId}/profile and /users/{userId}/note.
void registerUserRoutes(Router& router, ServiceContext& context);

} // namespace devservice
