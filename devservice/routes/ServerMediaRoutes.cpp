#include "devservice/routes/ServerMediaRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/ServerMedia.h"

namespace devservice {

namespace {

using Media = ServerStore::Media;

const servermedia::Kind& kindOf(Media media) {
    return media == Media::Icon ? servermedia::icon : servermedia::background;
}

ServerAccess settingsAccess(ServiceContext& ctx, const ApiRequest& request) {
    auto access = ctx.access.server(request.param("serverId"), request.userId);
    ctx.access.require(access, permissions::ManageServerSettings);
    return access;
}

ApiResponse uploadSession(ServiceContext& ctx, const ApiRequest& request, Media media) {
    const auto access = settingsAccess(ctx, request);
    return ApiResponse::json(
        servermedia::openSession(ctx, request, access.server.id, kindOf(media)));
}

// Shows `objectKey` (none when empty) and lets the picture it replaces go.
ApiResponse show(ServiceContext& ctx, const ApiRequest& request, const ServerAccess& access,
                 Media media, const QString& objectKey) {
    const QString previous =
        media == Media::Icon ? access.server.iconObjectKey : access.server.backgroundObjectKey;
    ctx.servers.setMedia(access.server.id, media, objectKey);
    if (!previous.isEmpty())
        ctx.uploads.forget(previous);
    broadcast::serverAndMembers(ctx, access.server.id, QStringLiteral("ServerUpdated"));
    const auto fresh = ctx.access.server(access.server.id, request.userId);
    return ApiResponse::json(fresh.server.toJson(fresh.list()));
}

ApiResponse complete(ServiceContext& ctx, const ApiRequest& request, Media media) {
    const auto access = settingsAccess(ctx, request);
    const auto upload = servermedia::claim(ctx, servermedia::objectKeyFrom(request), request.userId,
                                           access.server.id, kindOf(media));
    return show(ctx, request, access, media, upload.objectKey);
}

ApiResponse removeMedia(ServiceContext& ctx, const ApiRequest& request, Media media) {
    const auto access = settingsAccess(ctx, request);
    return show(ctx, request, access, media, {});
}

// A picture that a server shows, to anyone who has its address: the keys
// are unguessable, and the client loads them as plain images. Only objects
// a server has taken are served, never message files or loose uploads.
ApiResponse readMedia(ServiceContext& ctx, const ApiRequest& request) {
    const QString key = request.param("objectKey");
    const auto upload = looksLikeId(key) ? ctx.uploads.byKey(key) : std::nullopt;
    const auto bytes =
        upload && upload->purpose != uploadPurpose::attachment && !upload->claimedAt.isEmpty()
            ? ctx.storage.read(upload->objectKey)
            : std::nullopt;
    if (!bytes)
        throw ServiceError(404, QStringLiteral("storage.object_not_found"),
                           QStringLiteral("Object not found."));
    return ApiResponse::bytes(*bytes, upload->contentType.toLatin1(),
                              {{"X-Content-Type-Options", "nosniff"},
                               {"Content-Security-Policy", "sandbox; default-src 'none'"},
                               {"Cache-Control", "public, max-age=86400, immutable"}});
}

} // namespace

void registerServerMediaRoutes(Router& router, ServiceContext& ctx) {
    for (const auto& [segment, media] :
         {std::pair(QStringLiteral("/icon"), Media::Icon),
          std::pair(QStringLiteral("/background"), Media::Background)}) {
        const QString base = QStringLiteral("/api/servers/{serverId}") + segment;
        const Media m = media;
        router.post(base + "/upload-session",
                    [&ctx, m](const ApiRequest& r) { return uploadSession(ctx, r, m); });
        router.post(base + "/complete",
                    [&ctx, m](const ApiRequest& r) { return complete(ctx, r, m); });
        router.del(base, [&ctx, m](const ApiRequest& r) { return removeMedia(ctx, r, m); });
    }
    router.add(HttpMethod::Get, QStringLiteral("/storage/media/{objectKey}"),
               Router::Access::Public, [&ctx](const ApiRequest& r) { return readMedia(ctx, r); });
}

} // namespace devservice
