#include "devservice/routes/StartupRoutes.h"

#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"

#include <QJsonArray>

namespace devservice {

namespace {

ApiResponse markRead(const ApiRequest& request) {
    const auto body =
        JsonBody::parse(request.body, QStringLiteral("notifications.request_invalid"));
    const int shapes = int(body.has("notificationIds")) + int(body.has("channelId")) +
                       int(body.has("conversationId")) + int(body.has("markAll"));
    if (shapes != 1)
        badRequest(
            QStringLiteral("notifications.request_invalid"),
            QStringLiteral(
                "Give exactly one of notificationIds, channelId, conversationId or markAll."));
    if (body.has("notificationIds"))
        body.stringList("notificationIds");
    if (body.has("channelId"))
        body.string("channelId");
    if (body.has("conversationId"))
        body.string("conversationId");
    if (body.has("markAll") && body.optionalBool("markAll") != true)
        body.invalid(QStringLiteral("markAll"));
    return ApiResponse::json(QJsonObject{{"updated", 0}, {"unreadCount", 0}});
}

} // namespace

void registerStartupRoutes(Router& router, ServiceContext&) {
    router.get("/api/notifications",
               [](const ApiRequest&) { return ApiResponse::json(QJsonArray()); });
    router.get("/api/notifications/unread-count", [](const ApiRequest&) {
        return ApiResponse::json(QJsonObject{{"unreadCount", 0}});
    });
    router.get("/api/notifications/channel-tag-counts", [](const ApiRequest&) {
        return ApiResponse::json(QJsonObject{{"channelTagCounts", QJsonArray()}});
    });
    router.post("/api/notifications/read", [](const ApiRequest& r) { return markRead(r); });
}

} // namespace devservice
