/*
 * Serves the caller's own account, the profile of a person as the caller may see it, and the
 * caller's note about someone. Handlers resolve the person through people::require and build their
 * answer from that record. Only updateMe tells others about a change: it stores the fields, reads
 * the record again, reports the chosen status and then broadcasts, in that order, so that what
 * goes out reflects what was stored.
 */
#include "devservice/routes/UserRoutes.h"

#include "devservice/core/ServiceContext.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/People.h"

#include <QJsonArray>

namespace devservice {

namespace {

constexpr qsizetype maxNoteLength = 512;

// Matched exactly, including case: "idle" is accepted and "Idle" is refused.
const QStringList statuses = {"online", "idle", "dnd", "offline"};

UserRecord requireUser(ServiceContext& ctx, const QString& id) {
    return people::require(ctx, id);
}

ApiResponse getMe(ServiceContext& ctx, const ApiRequest& request) {
    return ApiResponse::json(requireUser(ctx, request.userId).toJson());
}

ApiResponse updateMe(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, QStringLiteral("users.request_invalid"));
    // Kept from before any write, to tell later whether the display name really changed.
    const auto before = requireUser(ctx, request.userId);
    const auto status = body.optionalString("status");
    if (status) {
        if (!statuses.contains(*status))
            badRequest(QStringLiteral("users.status_invalid"),
                       QStringLiteral("Unknown presence status."));
        ctx.users.setStatus(request.userId, *status);
    }
    // A field that is not sent is left as it is. The 64 characters are counted after trimming, and
    // the trimmed form is what gets stored.
    if (const auto name = body.optionalString("displayName")) {
        const QString trimmed = name->trimmed();
        if (trimmed.isEmpty() || trimmed.size() > 64)
            badRequest(QStringLiteral("users.display_name_invalid"),
                       QStringLiteral("The display name must be 1 to 64 characters."),
                       QJsonObject{{"maxLength", 64}});
        ctx.users.setDisplayName(request.userId, trimmed);
    }
    if (const auto allow = body.optionalBool("allowDirectMessagesFromNonFriends"))
        ctx.users.setAllowDirectMessages(request.userId, *allow);

    // Read again after the writes, so the broadcasts and the answer carry the stored values and
    // not those of the request.
    const auto after = requireUser(ctx, request.userId);
    // The choice belongs to the sign-in that made it; what others see is
    // worked out from every sign-in that is connected.
    if (status)
        ctx.presence.report(request.userId, request.sessionId, *status);
    // Sent on every successful update, even one that only changes the name, and after the report
    // above so that a new status is taken into account.
    broadcast::presence(ctx, after.id);
    // Compares stored names, so sending the current name again, or the same name with blanks
    // around it, announces nothing.
    if (after.displayName != before.displayName) {
        broadcast::aroundUser(ctx, after.id, QStringLiteral("UserProfileUpdated"),
                              {{"userId", after.id},
                               {"displayName", after.displayName},
                               {"avatarUrl", nullable(after.avatarUrl)},
                               {"username", after.username}});
    }
    return ApiResponse::json(after.toJson());
}

ApiResponse profile(ServiceContext& ctx, const ApiRequest& request) {
    const auto target = requireUser(ctx, request.param("userId"));
    const QString& me = request.userId;
    const bool self = target.id == me;
    QJsonArray mutualServers;
    // Goes through the target's servers and keeps those the caller is in too, so a server they do
    // not share is not revealed. On one's own profile the membership test is skipped and all of
    // them are listed.
    for (const auto& server : ctx.servers.forUser(target.id)) {
        if (self || ctx.servers.isMember(server.id, me))
            mutualServers.append(QJsonObject{{"serverId", server.id},
                                             {"name", server.name},
                                             {"iconUrl", nullable(server.iconUrl)},
                                             {"memberCount", server.memberCount}});
    }
    // One's own profile lists one's friends; anyone else's, the friends
    // both have.
    const QStringList mine = ctx.friends.friendIds(me);
    // On one's own profile both lists are the same, so each id passes the filter below and the
    // loop needs no special case.
    const QStringList theirs = self ? mine : ctx.friends.friendIds(target.id);
    QList<UserRecord> mutualPeople;
    for (const auto& id : theirs) {
        if (!mine.contains(id))
            continue;
        // An id without a user record is left out of the list.
        if (const auto user = ctx.users.byId(id))
            mutualPeople.append(*user);
    }
    // Ignores case, so "anna" comes before "Bob"; a case-sensitive comparison would put capitals
    // first.
    std::sort(mutualPeople.begin(), mutualPeople.end(), [](const auto& a, const auto& b) {
        return a.displayName.compare(b.displayName, Qt::CaseInsensitive) < 0;
    });
    QJsonArray mutualFriends;
    for (const auto& user : std::as_const(mutualPeople))
        mutualFriends.append(people::card(user));
    // Nobody has a friendship or a direct conversation with themselves, so both lookups are
    // skipped on one's own profile and their fields report none.
    const auto friendship = self ? std::nullopt : ctx.friends.between(me, target.id);
    // A record between two people is not enough: it counts only once its status is accepted. The
    // same flag guards respondedAt below, so friendsSince is null in every other case and the
    // empty optional is never read.
    const bool isFriend = friendship && friendship->status == QLatin1String("accepted");
    const auto direct = self ? std::nullopt : ctx.conversations.directBetween(me, target.id);
    return ApiResponse::json(
        QJsonObject{{"userId", target.id},
                    {"username", target.username},
                    {"displayName", target.displayName},
                    {"avatarUrl", nullable(target.avatarUrl)},
                    {"status", people::shownStatus(ctx, target)},
                    {"isCurrentUser", self},
                    {"isBot", target.isBot},
                    {"isFriend", isFriend},
                    {"friendsSince",
                     isFriend ? QJsonValue(friendship->respondedAt) : QJsonValue(QJsonValue::Null)},
                    {"directConversationId", nullable(direct.value_or(QString()))},
                    {"mutualServers", mutualServers},
                    {"mutualFriends", mutualFriends}});
}

ApiResponse getNote(ServiceContext& ctx, const ApiRequest& request) {
    const auto target = requireUser(ctx, request.param("userId"));
    // The note is looked up by who wrote it and then whom it is about, so the target does not get
    // to see it here.
    return ApiResponse::json(
        QJsonObject{{"userId", target.id}, {"content", ctx.users.note(request.userId, target.id)}});
}

ApiResponse saveNote(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, QStringLiteral("users.request_invalid"));
    const QString content = body.optionalString("content").value_or(QString());
    // The key must be present and hold a string or null. Null saves an empty note, while a body
    // that leaves content out is refused, so a forgotten key cannot wipe an existing note.
    if (!body.has("content") ||
        (!body.isNull("content") && !body.object().value("content").isString()))
        body.invalid(QStringLiteral("content"));
    // The note is neither trimmed here nor before saving, so blanks and line breaks count towards
    // the 512 and are kept.
    if (content.size() > maxNoteLength)
        badRequest(QStringLiteral("users.note_too_long"),
                   QStringLiteral("A note holds at most 512 characters."),
                   QJsonObject{{"maxLength", maxNoteLength}});
    // Looked up after the body checks, so a malformed note is refused before the person is
    // searched for, and nothing is written for an unknown one.
    const auto target = requireUser(ctx, request.param("userId"));
    ctx.users.setNote(request.userId, target.id, content);
    return ApiResponse::json(QJsonObject{{"userId", target.id}, {"content", content}});
}

} // namespace

// The handlers keep a reference to the context, which must outlive the router. The name in braces
// has to stay "userId", because the handlers ask for the parameter under that name.
void registerUserRoutes(Router& router, ServiceContext& ctx) {
    router.get("/api/users/me", [&ctx](const ApiRequest& r) { return getMe(ctx, r); });
    router.patch("/api/users/me", [&ctx](const ApiRequest& r) { return updateMe(ctx, r); });
    router.get("/api/users/{userId}/profile",
               [&ctx](const ApiRequest& r) { return profile(ctx, r); });
    router.get("/api/users/{userId}/note", [&ctx](const ApiRequest& r) { return getNote(ctx, r); });
    router.put("/api/users/{userId}/note",
               [&ctx](const ApiRequest& r) { return saveNote(ctx, r); });
}

} // namespace devservice
