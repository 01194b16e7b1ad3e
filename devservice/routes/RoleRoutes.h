#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Roles, their order, and the roles of a member, under the role hierarchy.
void registerRoleRoutes(Router& router, ServiceContext& context);

} // namespace devservice
