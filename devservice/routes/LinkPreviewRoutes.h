#pragma once

namespace devservice {

class Router;
namespace preview {
class LinkPreviewResolver;
}

// POST /api/link-previews/resolve { url }: the page's preview, fetched by
// the service itself.
void registerLinkPreviewRoutes(Router& router, preview::LinkPreviewResolver& resolver);

} // namespace devservice
