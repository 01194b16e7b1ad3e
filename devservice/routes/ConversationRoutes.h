#pragma once

namespace devservice {

class Router;
struct ServiceContext;

// Direct and group conversations: the list, opening a direct conversation,
// creating groups, adding, removing and leaving members, renaming; and their
// messages: pages, context, send, edit, delete, reactions and reports.
void registerConversationRoutes(Router& router, ServiceContext& context);

} // namespace devservice
