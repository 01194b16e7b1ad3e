#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// The permission rules (overrides) of categories and channels: read and
// written whole by those who edit channels or manage roles, within what
// they hold themselves and below their own top role.
void registerOverrideRoutes(Router& router, ServiceContext& context);

} // namespace devservice
