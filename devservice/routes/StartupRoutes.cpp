/*
 * Serves the caller's own notifications: three reads answer from the notification store or from
 * notify::counts, and one write marks entries read. The handlers are plain functions of the
 * context and the request and keep nothing between calls; registration wraps them for the router.
 * The write settles on a single target, updates the store, announces the new counts and only then
 * answers, so the answer and the announcement both follow the update.
 */
#include "devservice/routes/StartupRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Notifications.h"

#include <QJsonArray>

namespace devservice {

namespace {

// Goes to the body parser as well as to the refusals that markRead raises itself.
const QString invalid = QStringLiteral("notifications.request_invalid");
// More ids than a list ever shows is not a request a client makes.
constexpr qsizetype maxIdsPerMark = notify::listLimit * 2;

ApiResponse list(ServiceContext& ctx, const ApiRequest& request) {
    QJsonArray out;
    for (const auto& n : ctx.notifications.latest(request.userId, notify::listLimit))
        out.append(n.toJson());
    return ApiResponse::json(out);
}

ApiResponse unreadCount(ServiceContext& ctx, const ApiRequest& request) {
    return ApiResponse::json(
        QJsonObject{{"unreadCount", ctx.notifications.unreadCount(request.userId)}});
}

ApiResponse tagCounts(ServiceContext& ctx, const ApiRequest& request) {
    return ApiResponse::json(notify::counts(ctx, request.userId).value("channelTagCounts"));
}

// Exactly one of the four shapes. Only the caller's own notifications are
// ever touched: ids of anyone else's are passed over like unknown ones.
ApiResponse markRead(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, invalid);
    // Each shape present adds 1: a body with channelId and markAll gives 2 and an empty object
    // gives 0, and both are refused. Past this check exactly one is present, which is why the last
    // else below can only mean markAll.
    const int shapes = int(body.has("notificationIds")) + int(body.has("channelId")) +
                       int(body.has("conversationId")) + int(body.has("markAll"));
    if (shapes != 1)
        badRequest(invalid, QStringLiteral("Give exactly one of notificationIds, channelId, "
                                           "conversationId or markAll."));
    const QString& me = request.userId;
    const QString at = nowIso();
    int updated = 0;
    if (body.has("notificationIds")) {
        QStringList ids = body.stringList("notificationIds");
        // Measured on the list as sent, before repeats are dropped, so duplicates count towards
        // the limit.
        if (ids.size() > maxIdsPerMark)
            badRequest(invalid, QStringLiteral("Too many notifications at once."),
                       QJsonObject{{"max", maxIdsPerMark}});
        ids.removeDuplicates();
        updated = ctx.notifications.markRead(me, ids, at);
    } else if (body.has("channelId")) {
        updated = ctx.notifications.markChannelRead(me, body.string("channelId"), at);
    } else if (body.has("conversationId")) {
        updated = ctx.notifications.markConversationRead(me, body.string("conversationId"), at);
    } else {
        // The key alone chose this branch, so its value still has to be true: {"markAll": false}
        // is refused instead of marking everything read.
        if (body.optionalBool("markAll") != true)
            body.invalid(QStringLiteral("markAll"));
        updated = ctx.notifications.markAllRead(me, at);
    }
    // The caller's other screens keep their badges in step.
    notify::announceCounts(ctx, me);
    // Counted after the update, so the client gets what is still unread and needs no second
    // request.
    auto answer = notify::counts(ctx, me);
    answer.insert("updated", updated);
    return ApiResponse::json(answer);
}

} // namespace

void registerStartupRoutes(Router& router, ServiceContext& ctx) {
    // The returned handler holds the context by reference and the function pointer by value. The
    // context must therefore outlive the router's handlers, while bind itself may go when
    // registration returns.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    router.get("/api/notifications", bind(list));
    router.get("/api/notifications/unread-count", bind(unreadCount));
    router.get("/api/notifications/channel-tag-counts", bind(tagCounts));
    router.post("/api/notifications/read", bind(markRead));
}

} // namespace devservice
