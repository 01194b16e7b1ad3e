/*
 * Checks the address in a preview request, hands it to the resolver and turns the outcome into an
 * HTTP response. The route is deferred: the handler returns nothing, and the answer goes out
 * through reply when the resolver calls back. Malformed input is refused before the resolver is
 * asked.
 */
#include "devservice/routes/LinkPreviewRoutes.h"

#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/preview/LinkPreviewResolver.h"

#include <algorithm>

namespace devservice {

namespace {

// Counted in UTF-16 units of the trimmed text; an address of exactly this length is still
// accepted.
constexpr qsizetype maxUrlLength = 2048;

ApiResponse refusal(int status, const QString& code, const QString& message) {
    return ApiResponse::json(errorBody(code, message), status);
}

} // namespace

// The handler keeps a reference to the resolver, which must therefore outlive the router's routes.
void registerLinkPreviewRoutes(Router& router, preview::LinkPreviewResolver& resolver) {
    router.addDeferred(
        HttpMethod::Post, QStringLiteral("/api/link-previews/resolve"), Router::Access::Signed,
        [&resolver](const ApiRequest& request, Router::Reply reply) {
            const auto body =
                JsonBody::parse(request.body, QStringLiteral("linkPreviews.request_invalid"));
            const QString requested = body.string("url").trimmed();
            const QUrl url(requested);
            const bool spaced = std::any_of(requested.cbegin(), requested.cend(), [](QChar c) {
                return c.isSpace() || c.unicode() < 0x20;
            });
            if (requested.size() > maxUrlLength || spaced ||
                !preview::PageFetch::acceptableUrl(url))
                badRequest(QStringLiteral("linkPreviews.url_invalid"),
                           QStringLiteral("Only http and https addresses have previews."));
            using Outcome = preview::LinkPreviewResolver::Outcome;
            // reply moves into the callback, so nothing after this point in the handler may use
            // it.
            resolver.resolve(
                request.userId, url, requested,
                [reply = std::move(reply)](Outcome outcome, const QJsonObject& preview) {
                    // Each case replies exactly once. An outcome without a case here would end the
                    // callback without any reply, so a new one needs its own branch.
                    switch (outcome) {
                    case Outcome::Resolved:
                        reply(ApiResponse::json(preview));
                        return;
                    case Outcome::NotAllowed:
                        reply(refusal(400, QStringLiteral("linkPreviews.address_not_allowed"),
                                      QStringLiteral("That address is not on the public "
                                                     "internet.")));
                        return;
                    case Outcome::Unreachable:
                        reply(refusal(502, QStringLiteral("linkPreviews.fetch_failed"),
                                      QStringLiteral("The page could not be fetched.")));
                        return;
                    case Outcome::NothingToShow:
                        reply(refusal(422, QStringLiteral("linkPreviews.not_previewable"),
                                      QStringLiteral("The page has nothing to preview.")));
                        return;
                    case Outcome::Busy:
                        reply(refusal(429, QStringLiteral("linkPreviews.rate_limited"),
                                      QStringLiteral("Too many previews at once; try again "
                                                     "shortly.")));
                        return;
                    }
                });
        });
}

} // namespace devservice
