/*
 * Serves the friend list, user search, friend requests and blocks, and tells both people about
 * changes between them. A handler that changes something looks up the friendship or block between
 * the caller and the other person, checks it, writes to ctx.friends, and only then broadcasts.
 * Refusals leave through badRequest and notFound, and the code after those calls relies on them
 * not returning, since it uses the values just checked. A friendship record holds one status at a
 * time: it starts as pending, and an answer makes it accepted or rejected. Cancelling, unfriending
 * and blocking delete the record instead.
 */
#include "devservice/routes/FriendRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Social.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/Notifications.h"
#include "devservice/routes/People.h"

#include <QJsonArray>

namespace devservice {

namespace {

// Error code handed to JsonBody::parse by the two handlers that read a body, sendRequest and
// block.
const QString invalid = QStringLiteral("friends.request_invalid");

// The map goes from user id to conversation id. Someone without a direct conversation has no key,
// so value() gives a null QString, which is passed through nullable.
QJsonValue directConversation(const QHash<QString, QString>& partners, const QString& userId) {
    return nullable(partners.value(userId));
}

// The partners map comes from the caller so that a whole list can be built from one directPartners
// lookup. friendsSince is the time the request was answered, not the time it was sent.
QJsonObject friendEntry(ServiceContext& ctx, const UserRecord& user, const FriendshipRecord& f,
                        const QHash<QString, QString>& partners) {
    auto json = people::person(ctx, user);
    json.insert("directConversationId", directConversation(partners, user.id));
    json.insert("friendsSince", f.respondedAt);
    return json;
}

// The user here is the other person, whichever side sent the request. The entry itself doesn't say
// who asked: overview shows that by the list it puts the entry in.
QJsonObject requestEntry(ServiceContext& ctx, const UserRecord& user, const FriendshipRecord& f) {
    return {
        {"friendshipId", f.id}, {"createdAt", f.createdAt}, {"user", people::person(ctx, user)}};
}

// Ids for which ctx.users has no record are left out of all five lists, so one missing person
// doesn't fail the whole answer.
ApiResponse overview(ServiceContext& ctx, const ApiRequest& request) {
    const QString& me = request.userId;
    const auto partners = ctx.conversations.directPartners(me);
    // Each user is kept next to their friendship, so sorting by name can't separate a person from
    // their friendsSince value.
    QList<QPair<UserRecord, FriendshipRecord>> friends;
    for (const auto& f : ctx.friends.friendships(me)) {
        if (const auto user = ctx.users.byId(f.otherThan(me)))
            friends.append({*user, f});
    }
    // Ignoring case puts "anna" before "Bob"; a plain comparison would put "Bob" first, as
    // capitals have lower codes. std::sort isn't stable, so friends with equal names may come in
    // either order.
    std::sort(friends.begin(), friends.end(), [](const auto& a, const auto& b) {
        return a.first.displayName.compare(b.first.displayName, Qt::CaseInsensitive) < 0;
    });
    QJsonArray friendList, incoming, outgoing, blocked, blockedBy;
    for (const auto& [user, f] : std::as_const(friends))
        friendList.append(friendEntry(ctx, user, f, partners));
    // pending gives requests in both directions, and requesterId sorts them: the caller's own go
    // to outgoing, the rest to incoming.
    for (const auto& f : ctx.friends.pending(me)) {
        if (const auto user = ctx.users.byId(f.otherThan(me)))
            (f.requesterId == me ? outgoing : incoming).append(requestEntry(ctx, *user, f));
    }
    // People on either side of a block are listed as a card alone, without the friendship or
    // conversation fields that friends carry.
    for (const auto& id : ctx.friends.blockedBy(me)) {
        if (const auto user = ctx.users.byId(id))
            blocked.append(people::card(*user));
    }
    for (const auto& id : ctx.friends.blockersOf(me)) {
        if (const auto user = ctx.users.byId(id))
            blockedBy.append(people::card(*user));
    }
    return ApiResponse::json(QJsonObject{{"friends", friendList},
                                         {"incomingRequests", incoming},
                                         {"outgoingRequests", outgoing},
                                         {"blockedUsers", blocked},
                                         {"blockedByUsers", blockedBy}});
}

ApiResponse search(ServiceContext& ctx, const ApiRequest& request) {
    const QString query = request.queryValue("q").trimmed();
    // The length is taken after trimming, so spaces around a short query don't help it pass.
    if (query.size() < social::minSearchLength)
        badRequest(QStringLiteral("friends.search_query_too_short"),
                   QStringLiteral("Enter a longer search query."),
                   QJsonObject{{"minLength", social::minSearchLength}});
    QJsonArray results;
    for (const auto& user : ctx.users.search(query, request.userId, social::maxSearchResults)) {
        const auto friendship = ctx.friends.between(request.userId, user.id);
        // The friendship may be empty here, and a block in either direction is passed along with
        // it, so the state is worked out from both.
        const QString state = social::relationshipState(
            request.userId, friendship, ctx.friends.blockedEitherWay(request.userId, user.id));
        // The friendship is dereferenced only in these two states, which need a record to exist.
        // For any other state, accepted included, friendshipId is null.
        const bool pending =
            state == QLatin1String("incoming") || state == QLatin1String("outgoing");
        auto json = people::person(ctx, user);
        json.insert("relationshipState", state);
        json.insert("friendshipId", pending ? QJsonValue(friendship->id) : QJsonValue::Null);
        results.append(json);
    }
    return ApiResponse::json(results);
}

// Both people's lists change with every step of a request.
void friendshipUpdated(ServiceContext& ctx, const FriendshipRecord& f) {
    const auto direct = ctx.conversations.directBetween(f.requesterId, f.addresseeId);
    // Each pass pairs a recipient with the other person. If A asked B, A receives userId B and B
    // receives userId A, with the same friendshipId and status.
    for (const auto& [userId, otherId] :
         {std::pair(f.requesterId, f.addresseeId), std::pair(f.addresseeId, f.requesterId)}) {
        QJsonObject payload{{"friendshipId", f.id}, {"userId", otherId}, {"status", f.status}};
        // The conversation id is sent only with an acceptance, and only if the two already have a
        // direct conversation; otherwise the key is absent rather than null.
        if (direct && f.status == QLatin1String("accepted"))
            payload.insert("directConversationId", *direct);
        broadcast::user(ctx, userId, QStringLiteral("FriendshipUpdated"), payload);
    }
}

// Unlike FriendshipUpdated, this event carries no friendship id or status, so a client has only
// the other person's id to find the entry by.
void friendshipRemoved(ServiceContext& ctx, const QString& a, const QString& b) {
    broadcast::user(ctx, a, QStringLiteral("FriendshipRemoved"), {{"userId", b}});
    broadcast::user(ctx, b, QStringLiteral("FriendshipRemoved"), {{"userId", a}});
}

// Works on its own copy of the record, so the broadcast, the notification and the returned value
// carry the new status without another read. It doesn't check that the request is still pending or
// addressed to the caller: accept does so through pendingRequest, sendRequest through
// decideFriendRequest.
FriendshipRecord acceptRequest(ServiceContext& ctx, FriendshipRecord f) {
    f.status = QStringLiteral("accepted");
    f.respondedAt = nowIso();
    ctx.friends.respond(f.id, f.status, f.respondedAt);
    friendshipUpdated(ctx, f);
    notify::friendAccepted(ctx, f);
    return f;
}

// Describes the request from the viewer's side, so the viewer has to be one of its two people. An
// accepted request also brings the full friend entry, the same shape as in the overview's list.
QJsonObject requestAnswer(ServiceContext& ctx, const QString& viewerId, const FriendshipRecord& f) {
    const auto other = people::require(ctx, f.otherThan(viewerId));
    auto json = requestEntry(ctx, other, f);
    json.insert("status", f.status);
    if (f.status == QLatin1String("accepted"))
        json.insert("friend",
                    friendEntry(ctx, other, f, ctx.conversations.directPartners(viewerId)));
    return json;
}

ApiResponse sendRequest(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, invalid);
    const QString targetId = body.string("targetUserId");
    const auto target = ctx.users.byId(targetId);
    const auto existing = ctx.friends.between(request.userId, targetId);
    // The "target &&" test keeps the block lookup from dereferencing an empty target. Refusals
    // must not come back as an outcome: anything except AcceptTheirs goes on to create a new
    // request with target->id.
    const auto outcome = social::decideFriendRequest(
        request.userId, target, target && ctx.friends.blockedEitherWay(request.userId, target->id),
        existing);
    // Asking someone who already asked you is taken as a yes.
    if (outcome == social::RequestOutcome::AcceptTheirs)
        return ApiResponse::json(requestAnswer(ctx, request.userId, acceptRequest(ctx, *existing)));
    // The last field, respondedAt, stays empty until the request is answered.
    const FriendshipRecord f{
        newId(), request.userId, target->id, QStringLiteral("pending"), nowIso(), {}};
    ctx.friends.request(f);
    friendshipUpdated(ctx, f);
    notify::friendRequest(ctx, f);
    return ApiResponse::json(requestAnswer(ctx, request.userId, f), 201);
}

// A pending request that the caller may act on: addressed to them, or sent
// by them when `asRequester`.
FriendshipRecord pendingRequest(ServiceContext& ctx, const ApiRequest& request, bool asRequester) {
    // A missing record, one already answered and one belonging to somebody else all give the same
    // not-found answer. If A asked B, only B passes with asRequester false and only A with it
    // true, so A can't accept their own request.
    const auto f = ctx.friends.byId(request.param("friendshipId"));
    if (!f || f->status != QLatin1String("pending") ||
        (asRequester ? f->requesterId : f->addresseeId) != request.userId)
        notFound(QStringLiteral("friends.request_not_found"),
                 QStringLiteral("Friend request not found."));
    return *f;
}

ApiResponse accept(ServiceContext& ctx, const ApiRequest& request) {
    const auto f = acceptRequest(ctx, pendingRequest(ctx, request, false));
    return ApiResponse::json(requestAnswer(ctx, request.userId, f));
}

// The record stays, marked as rejected, whereas cancel deletes it. The requester gets the
// broadcast but no notification, unlike on acceptance.
ApiResponse reject(ServiceContext& ctx, const ApiRequest& request) {
    auto f = pendingRequest(ctx, request, false);
    f.status = QStringLiteral("rejected");
    f.respondedAt = nowIso();
    ctx.friends.respond(f.id, f.status, f.respondedAt);
    friendshipUpdated(ctx, f);
    return ApiResponse::noContent();
}

// The status "cancelled" is never stored. It is set on the local copy after the record is removed,
// so that the broadcast can tell both clients why the request is gone.
ApiResponse cancel(ServiceContext& ctx, const ApiRequest& request) {
    auto f = pendingRequest(ctx, request, true);
    ctx.friends.remove(f.id);
    f.status = QStringLiteral("cancelled");
    friendshipUpdated(ctx, f);
    return ApiResponse::noContent();
}

// Either friend may end the friendship, whoever asked first. A pending request isn't removed this
// way; it counts as not being a friend.
ApiResponse removeFriend(ServiceContext& ctx, const ApiRequest& request) {
    const QString otherId = request.param("userId");
    const auto f = ctx.friends.between(request.userId, otherId);
    if (!f || f->status != QLatin1String("accepted"))
        notFound(QStringLiteral("friends.friend_not_found"),
                 QStringLiteral("This user is not your friend."));
    ctx.friends.remove(f->id);
    friendshipRemoved(ctx, request.userId, otherId);
    return ApiResponse::noContent();
}

// Both people get the same event, and byCurrentUser tells each client whether its own user is the
// one who blocked or unblocked.
void blockUpdated(ServiceContext& ctx, const QString& blockerId, const QString& blockedId,
                  bool blocked) {
    broadcast::user(ctx, blockerId, QStringLiteral("UserBlockUpdated"),
                    {{"userId", blockedId}, {"isBlocked", blocked}, {"byCurrentUser", true}});
    broadcast::user(ctx, blockedId, QStringLiteral("UserBlockUpdated"),
                    {{"userId", blockerId}, {"isBlocked", blocked}, {"byCurrentUser", false}});
}

ApiResponse block(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, invalid);
    const QString targetId = body.string("targetUserId");
    if (targetId == request.userId)
        badRequest(QStringLiteral("friends.self_block"),
                   QStringLiteral("You cannot block yourself."));
    const auto target = people::require(ctx, targetId);
    // A block ends the friendship and every request between the two.
    if (const auto f = ctx.friends.between(request.userId, target.id)) {
        // The record goes whatever its status. Friends get FriendshipRemoved and a pending request
        // is announced as cancelled; a rejected one disappears without a broadcast.
        ctx.friends.remove(f->id);
        if (f->status == QLatin1String("accepted"))
            friendshipRemoved(ctx, request.userId, target.id);
        else if (f->status == QLatin1String("pending"))
            friendshipUpdated(ctx, {f->id,
                                    f->requesterId,
                                    f->addresseeId,
                                    QStringLiteral("cancelled"),
                                    f->createdAt,
                                    {}});
    }
    // Only the caller's own block counts here, so two people can block each other. Blocking again
    // writes and broadcasts nothing, but still answers with the card.
    if (!ctx.friends.blocks(request.userId, target.id)) {
        ctx.friends.block(request.userId, target.id, nowIso());
        blockUpdated(ctx, request.userId, target.id, true);
    }
    return ApiResponse::json(people::card(target));
}

// Unblocking someone who isn't blocked succeeds without a broadcast. The friendship or request
// that the block ended isn't restored.
ApiResponse unblock(ServiceContext& ctx, const ApiRequest& request) {
    const QString targetId = request.param("userId");
    if (ctx.friends.blocks(request.userId, targetId)) {
        ctx.friends.unblock(request.userId, targetId);
        blockUpdated(ctx, request.userId, targetId, false);
    }
    return ApiResponse::noContent();
}

} // namespace

void registerFriendRoutes(Router& router, ServiceContext& ctx) {
    // Turns a plain handler function into one the router can call. The function pointer is copied,
    // but ctx is held by reference and must outlive the router's handlers.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    router.get("/api/friends", bind(overview));
    router.get("/api/friends/search", bind(search));
    router.post("/api/friends/requests", bind(sendRequest));
    router.post("/api/friends/requests/{friendshipId}/accept", bind(accept));
    router.post("/api/friends/requests/{friendshipId}/reject", bind(reject));
    router.del("/api/friends/requests/{friendshipId}", bind(cancel));
    router.post("/api/friends/blocks", bind(block));
    router.del("/api/friends/blocks/{userId}", bind(unblock));
    router.del("/api/friends/{userId}", bind(removeFriend));
}

} // namespace devservice
