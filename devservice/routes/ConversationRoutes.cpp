#include "devservice/routes/ConversationRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Social.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/ConversationPosting.h"
#include "devservice/routes/Notifications.h"
#include "devservice/routes/People.h"
#include "devservice/routes/Reactions.h"
#include "devservice/routes/Timeline.h"

#include <QJsonArray>

namespace devservice {

namespace {

const QString invalid = QStringLiteral("conversations.request_invalid");

// Must not return: requireMember uses the record right after calling it.
[[noreturn]] void conversationNotFound() {
    notFound(QStringLiteral("conversations.not_found"), QStringLiteral("Conversation not found."));
}

// The conversation, when the caller is in it; anyone else is told it does
// not exist.
ConversationRecord requireMember(ServiceContext& ctx, const QString& conversationId,
                                 const QString& userId) {
    auto conversation = ctx.conversations.byId(conversationId);
    if (!conversation || !ctx.conversations.isMember(conversation->id, userId))
        conversationNotFound();
    // The record is moved out of the local optional to spare a copy, which is why that variable is
    // not const.
    return std::move(*conversation);
}

// The type is tested first because openDirect creates conversations without an owner. Comparing
// owners first would tell both people of a direct conversation that they are not the owner,
// instead of that it is no group.
void requireGroupOwner(const ConversationRecord& conversation, const QString& userId) {
    if (!conversation.isGroup())
        badRequest(QStringLiteral("conversations.group_required"),
                   QStringLiteral("Only groups can do this."));
    if (conversation.ownerId != userId)
        forbidden(QStringLiteral("conversations.owner_required"),
                  QStringLiteral("Only the group's owner can do this."));
}

// The conversation as one reader gets it, with members, their shown status and the latest message.
// Nobody is marked as owner in a direct conversation.
QJsonObject summary(ServiceContext& ctx, const ConversationRecord& c, const QString& readerId) {
    QJsonArray members;
    for (const auto& m : ctx.conversations.members(c.id))
        members.append(
            QJsonObject{{"userId", m.userId},
                        {"username", m.username},
                        {"displayName", m.displayName},
                        {"avatarUrl", nullable(m.avatarUrl)},
                        {"status", ctx.presence.shownStatus(m.userId, m.status, m.isBot)},
                        {"isOwner", c.isGroup() && m.userId == c.ownerId}});
    // One message is enough, since only the first entry is used. In a conversation without
    // messages the page is empty, and both lastMessage and lastMessageAt are null.
    const auto last = ctx.conversationMessages.page(c.id, 0, 1, readerId);
    return {{"id", c.id},
            {"type", c.type},
            {"name", nullable(c.name)},
            {"members", members},
            {"lastMessage",
             last.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(last.first().toJson())},
            {"lastMessageAt",
             last.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(last.first().createdAt)},
            {"updatedAt", c.updatedAt}};
}

// Reads the conversation again, so a name or time changed just before is in the answer. The id
// must belong to an existing conversation, as the record is used without a test.
ApiResponse summaryOf(ServiceContext& ctx, const QString& conversationId, const QString& readerId,
                      int status = 200) {
    return ApiResponse::json(summary(ctx, *ctx.conversations.byId(conversationId), readerId),
                             status);
}

ApiResponse list(ServiceContext& ctx, const ApiRequest& request) {
    QJsonArray out;
    for (const auto& c : ctx.conversations.forUser(request.userId))
        out.append(summary(ctx, c, request.userId));
    return ApiResponse::json(out);
}

ApiResponse getOne(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    return ApiResponse::json(summary(ctx, c, request.userId));
}

// New people for a conversation: each a friend of whoever adds them.
QList<UserRecord> newMembers(ServiceContext& ctx, const QString& adderId, QStringList ids,
                             const QStringList& present, int room) {
    // Someone named twice must count once, both against the room left and when members are stored.
    ids.removeDuplicates();
    QList<UserRecord> out;
    for (const auto& id : std::as_const(ids)) {
        // The adder and people already in the conversation are passed over without an error, so a
        // client may send the full list of those it wants in the group.
        if (id == adderId || present.contains(id))
            continue;
        const auto user = ctx.users.byId(id);
        // An unknown id gets the same answer as a person who is no friend, so the request does not
        // tell which ids exist.
        if (!user || !ctx.friends.areFriends(adderId, id))
            forbidden(QStringLiteral("conversations.member_not_friend"),
                      QStringLiteral("Groups are made of your friends."),
                      QJsonObject{{"userId", id}});
        out.append(*user);
    }
    // Tested after the loop, so a list naming only present members is refused just as an empty one
    // is.
    if (out.isEmpty())
        badRequest(QStringLiteral("conversations.members_required"),
                   QStringLiteral("Choose at least one friend to add."));
    // Only people who are really new count. With room for 3, four new friends are refused
    // together; nothing has been stored at this point, so no part of the list is added.
    if (out.size() > room)
        badRequest(QStringLiteral("conversations.member_limit_exceeded"),
                   QStringLiteral("A group holds at most %1 people.").arg(social::maxGroupMembers),
                   QJsonObject{{"maxMembers", social::maxGroupMembers}});
    return out;
}

// Empty when no name was sent, which addMembers takes as leaving a group's name alone. A name that
// was sent goes through social::groupName first.
QString optionalName(const JsonBody& body) {
    const auto name = body.optionalString("name");
    return name ? social::groupName(*name) : QString();
}

// A group owned by the creator: the given people first, then the new ones.
QString createGroup(ServiceContext& ctx, const QString& ownerId, const QStringList& existing,
                    const QList<UserRecord>& added, const QString& name) {
    // One time for the group and all its first members, so nobody appears to have joined later
    // than the others.
    const QString now = nowIso();
    const ConversationRecord group{newId(), QStringLiteral("group"), name, ownerId, now, now};
    ctx.conversations.create(group);
    // Members are stored before the broadcast below, which goes to the members the conversation
    // has at that moment.
    for (const auto& id : existing)
        ctx.conversations.addMember(group.id, id, now);
    // Both callers pass the owner within existing, so joined includes them; ownerId goes along to
    // notify::membersAdded as the person who did the adding.
    QStringList joined = existing;
    for (const auto& user : added) {
        ctx.conversations.addMember(group.id, user.id, now);
        joined.append(user.id);
    }
    broadcast::conversationUpdated(ctx, group.id);
    // Everyone but the creator finds themselves in a new group.
    notify::membersAdded(ctx, group.id, ownerId, joined);
    return group.id;
}

ApiResponse createGroupRoute(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, invalid);
    const auto ids = body.stringList("memberUserIds");
    const QString name = optionalName(body);
    // The creator takes one place: a limit of 10 would leave room for 9 others. They are passed to
    // createGroup as the only existing member.
    const auto added = newMembers(ctx, request.userId, ids, {}, social::maxGroupMembers - 1);
    return summaryOf(ctx, createGroup(ctx, request.userId, {request.userId}, added, name),
                     request.userId, 201);
}

ApiResponse openDirect(ServiceContext& ctx, const ApiRequest& request) {
    const auto target = people::require(ctx, request.param("userId"));
    const QString& me = request.userId;
    if (target.id == me)
        badRequest(QStringLiteral("conversations.self_conversation"),
                   QStringLiteral("A direct conversation needs someone else."));
    const bool friends = ctx.friends.areFriends(me, target.id);
    social::requireDirectMessageAllowed(ctx.friends.blockedEitherWay(me, target.id), friends,
                                        target);
    const auto opened = conversations::openDirect(ctx, me, target.id, friends);
    return summaryOf(ctx, opened.id, me, opened.created ? 201 : 200);
}

ApiResponse addMembers(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    // In a group only the owner may add people. In a direct conversation either person may,
    // because that leads to a new group which they then own.
    if (c.isGroup())
        requireGroupOwner(c, request.userId);
    const auto body = JsonBody::parse(request.body, invalid);
    const auto ids = body.stringList("userIds");
    const QString name = optionalName(body);
    const QStringList present = ctx.conversations.memberIds(c.id);
    // Room is what the present members leave free: with a limit of 10 and 7 present, 3 more fit.
    // For a direct conversation its two people are counted, as they will be in the new group too.
    const auto added = newMembers(ctx, request.userId, ids, present,
                                  social::maxGroupMembers - int(present.size()));
    // A direct conversation stays as it is, between its two people; adding
    // people makes a new group of all of them.
    if (!c.isGroup())
        return summaryOf(ctx, createGroup(ctx, request.userId, present, added, name),
                         request.userId, 201);
    const QString now = nowIso();
    // Only the people who were new are notified of joining, while conversationUpdated tells the
    // whole group, the new ones included.
    QStringList addedIds;
    for (const auto& user : added) {
        ctx.conversations.addMember(c.id, user.id, now);
        addedIds.append(user.id);
    }
    if (!name.isEmpty())
        ctx.conversations.rename(c.id, name);
    // Moves the update time even when only members changed, and before the answer is read back, so
    // updatedAt in it is the new one.
    ctx.conversations.touch(c.id, now);
    broadcast::conversationUpdated(ctx, c.id);
    notify::membersAdded(ctx, c.id, request.userId, addedIds);
    return summaryOf(ctx, c.id, request.userId);
}

// Shared by leaving and being removed. The record c was loaded before the removal, so its ownerId
// still names the old owner, which the handover below depends on. The caller has already checked
// that this is a group and that userId is in it.
void removeMember(ServiceContext& ctx, const ConversationRecord& c, const QString& userId) {
    ctx.conversations.removeMember(c.id, userId);
    // Takes the person out of the conversation's event group, so that a connection which still has
    // it open stops receiving its messages.
    ctx.events.revoke(groups::conversation(c.id), userId);
    const auto remaining = ctx.conversations.members(c.id);
    // The last person has left, so the conversation goes too. With no members to address, the
    // event is sent straight to the one who left. This also has to come before nextOwner, which
    // picks from the remaining people.
    if (remaining.isEmpty()) {
        ctx.conversations.remove(c.id);
        broadcast::users(ctx, {userId}, QStringLiteral("ConversationUpdated"),
                         {{"conversationId", c.id}});
        return;
    }
    if (userId == c.ownerId)
        ctx.conversations.setOwner(c.id, social::nextOwner(remaining));
    ctx.conversations.touch(c.id, nowIso());
    // The person removed is no longer a member and would miss the event, so they are named
    // besides.
    broadcast::conversationUpdated(ctx, c.id, {userId});
}

ApiResponse removeMemberRoute(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    const QString target = request.param("userId");
    if (!c.isGroup())
        badRequest(QStringLiteral("conversations.group_required"),
                   QStringLiteral("Only groups can do this."));
    // Anyone may leave; only the owner removes others.
    if (target != request.userId)
        requireGroupOwner(c, request.userId);
    // Comes after the owner check, so a member who is not the owner is refused alike whether or
    // not the target is in the group. Someone leaving always passes, as requireMember has just
    // found them.
    if (!ctx.conversations.isMember(c.id, target))
        notFound(QStringLiteral("conversations.member_not_found"),
                 QStringLiteral("That person is not in this group."));
    removeMember(ctx, c, target);
    return ApiResponse::noContent();
}

ApiResponse leave(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    if (!c.isGroup())
        badRequest(QStringLiteral("conversations.group_required"),
                   QStringLiteral("Only groups can do this."));
    removeMember(ctx, c, request.userId);
    return ApiResponse::noContent();
}

// Only a group's owner gets through. The name field must be present in the body, so an empty
// request is refused instead of being read as an empty name.
ApiResponse rename(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    requireGroupOwner(c, request.userId);
    const auto body = JsonBody::parse(request.body, invalid);
    if (!body.has("name"))
        body.invalid(QStringLiteral("name"));
    ctx.conversations.rename(c.id, optionalName(body));
    ctx.conversations.touch(c.id, nowIso());
    broadcast::conversationUpdated(ctx, c.id);
    return summaryOf(ctx, c.id, request.userId);
}

// Messages

// Each member's own view of a changed message (reactions say whether the
// reader reacted), to those who have the conversation open.
void announceMessageToEach(ServiceContext& ctx, const QString& conversationId,
                           const QString& messageId, const QString& target) {
    // The message is read once for each member and sent to that member alone. One JSON for all
    // would show everybody the reactions of a single reader.
    for (const auto& memberId : ctx.conversations.memberIds(conversationId)) {
        const auto message = ctx.conversationMessages.byId(conversationId, messageId, memberId);
        // The message may be gone by the time it is read; that member is then left out.
        if (!message)
            continue;
        broadcast::conversation(ctx, conversationId, target, message->toJson(), {}, memberId);
    }
}

ApiResponse history(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    return ApiResponse::json(timeline::page(ctx.conversationMessages, c.id, request));
}

ApiResponse context(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    return ApiResponse::json(timeline::context(ctx.conversationMessages, c.id, request));
}

// In a direct conversation both people must still be able to write to each
// other: a block, or an ended friendship with someone who takes no
// messages from non-friends, stops it.
void requireCanWrite(ServiceContext& ctx, const ConversationRecord& c, const QString& authorId) {
    // Groups are not tested, so two people who blocked each other can still both write in a group
    // they share.
    if (c.isGroup())
        return;
    for (const auto& member : ctx.conversations.members(c.id)) {
        if (member.userId == authorId)
            continue;
        // The full user record is needed, since whether someone takes messages from non-friends is
        // decided from it; the member entry only supplies the id.
        const auto other = people::require(ctx, member.userId);
        social::requireDirectMessageAllowed(ctx.friends.blockedEitherWay(authorId, other.id),
                                            ctx.friends.areFriends(authorId, other.id), other);
    }
}

ApiResponse send(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    const auto body = JsonBody::parse(request.body, timeline::invalid);
    const auto extras = timeline::sendExtras(body, false);
    MessageRecord message;
    message.id = newId();
    message.conversationId = c.id;
    message.linkPreview = extras.linkPreview;
    message.authorId = request.userId;
    message.content = timeline::checkedContent(body);
    message.createdAt = nowIso();
    message.replyToId = timeline::replyTarget(ctx.conversationMessages, c.id, body);
    requireCanWrite(ctx, c, request.userId);
    return ApiResponse::json(conversations::post(ctx, c, message), 201);
}

// Changes the text, drops the link preview, or both, for the author only. The content is required
// even when only the preview is to go; the client then sends the text unchanged.
ApiResponse edit(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    const auto message = timeline::liveMessage(ctx.conversationMessages, c.id,
                                               request.param("messageId"), request.userId);
    if (message.authorId != request.userId)
        timeline::operationForbidden();
    const auto body = JsonBody::parse(request.body, timeline::invalid);
    const bool suppress = body.optionalBool("suppressLinkPreview").value_or(false);
    const QString content = timeline::checkedContent(body);
    // True only if there is a preview to drop, so asking a second time changes nothing and
    // announces nothing.
    const bool dropPreview = suppress && message.linkPreview;
    if (content != message.content || dropPreview) {
        // Dropping the preview alone does not go through edit, so no new edit time is passed for a
        // text that stayed the same.
        if (content != message.content)
            ctx.conversationMessages.edit(message.id, content, nowIso());
        if (dropPreview)
            ctx.conversationMessages.setLinkPreview(message.id, std::nullopt);
        announceMessageToEach(ctx, c.id, message.id, QStringLiteral("ConversationMessageUpdated"));
        // Conversation summaries show the latest message, so they go stale only if that is the one
        // edited.
        if (ctx.conversationMessages.isNewest(c.id, message.seq))
            broadcast::conversationUpdated(ctx, c.id);
    }
    return ApiResponse::json(
        ctx.conversationMessages.byId(c.id, message.id, request.userId)->toJson());
}

ApiResponse remove(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    const auto message = timeline::liveMessage(ctx.conversationMessages, c.id,
                                               request.param("messageId"), request.userId);
    // Nobody moderates a conversation: people delete their own messages.
    if (message.authorId != request.userId)
        timeline::operationForbidden();
    ctx.conversationMessages.softDelete(message.id);
    // Only ids are sent, which are the same for each reader, so one event for the group is enough.
    broadcast::conversation(ctx, c.id, QStringLiteral("ConversationMessageDeleted"),
                            {{"conversationId", c.id}, {"messageId", message.id}});
    // The seq comes from the record read before the deletion. If this was the latest message,
    // summaries everywhere have to be renewed.
    if (ctx.conversationMessages.isNewest(c.id, message.seq))
        broadcast::conversationUpdated(ctx, c.id);
    return ApiResponse::noContent();
}

ApiResponse react(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    const auto message = timeline::liveMessage(ctx.conversationMessages, c.id,
                                               request.param("messageId"), request.userId);
    // A new reaction takes an emoji from the person's own servers, as their
    // picker lists them; one already there may be taken back, and looked
    // into, whoever's server it came from.
    const auto emoji = reactions::emojiFrom(ctx, request, {{}, request.userId});
    reactions::requireRoom(ctx.conversationMessages, message, emoji);
    const bool added = ctx.conversationMessages.addReaction(message.id, request.userId, emoji);
    conversations::announceReactions(ctx, c.id, message.id);
    if (added)
        notify::conversationReaction(ctx, c, message, request.userId, reactions::label(ctx, emoji));
    return ApiResponse::json(
        reactions::answer(ctx.conversationMessages, message.id, request.userId));
}

ApiResponse unreact(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    const auto message = timeline::liveMessage(ctx.conversationMessages, c.id,
                                               request.param("messageId"), request.userId);
    const auto emoji = reactions::emojiFrom(ctx, request, {});
    ctx.conversationMessages.removeReaction(message.id, request.userId, emoji);
    conversations::announceReactions(ctx, c.id, message.id);
    return ApiResponse::json(
        reactions::answer(ctx.conversationMessages, message.id, request.userId));
}

ApiResponse reactionDetails(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    const auto message = timeline::liveMessage(ctx.conversationMessages, c.id,
                                               request.param("messageId"), request.userId);
    return ApiResponse::json(reactions::details(ctx, ctx.conversationMessages, message.id,
                                                reactions::emojiFromQuery(ctx, request, {}),
                                                request.userId));
}

ApiResponse clearReactions(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    // Called for its checks alone: a bad message id gets its own error before the general refusal.
    // The function needs no return value because operationForbidden never comes back.
    timeline::liveMessage(ctx.conversationMessages, c.id, request.param("messageId"),
                          request.userId);
    // Each person's reactions are their own to take back.
    timeline::operationForbidden();
}

// Open to any member, not just the author as with editing and deleting. No event is sent from
// here, so the others are not told of it.
ApiResponse report(ServiceContext& ctx, const ApiRequest& request) {
    const auto c = requireMember(ctx, request.param("conversationId"), request.userId);
    const auto message = timeline::liveMessage(ctx.conversationMessages, c.id,
                                               request.param("messageId"), request.userId);
    timeline::report(ctx.conversationMessages, message, request);
    return ApiResponse::noContent();
}

} // namespace

void registerConversationRoutes(Router& router, ServiceContext& ctx) {
    // The handlers keep a reference to the context, which must stay alive as long as the router
    // may call them.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    // The longer patterns are built from the shorter ones, so changing base moves them all.
    const QString base = QStringLiteral("/api/conversations");
    const QString one = base + QStringLiteral("/{conversationId}");
    const QString message = one + QStringLiteral("/messages/{messageId}");
    router.get(base, bind(list));
    router.post(base + "/direct/{userId}", bind(openDirect));
    router.post(base + "/group", bind(createGroupRoute));
    router.get(one, bind(getOne));
    router.patch(one, bind(rename));
    router.post(one + "/members", bind(addMembers));
    router.del(one + "/members/{userId}", bind(removeMemberRoute));
    router.del(one + "/membership", bind(leave));
    router.get(one + "/messages", bind(history));
    router.post(one + "/messages", bind(send));
    router.get(message + "/context", bind(context));
    router.patch(message, bind(edit));
    router.del(message, bind(remove));
    router.post(message + "/report", bind(report));
    router.put(message + "/reactions/me", bind(react));
    // DELETE on "/reactions/me" takes back the caller's own reaction, while DELETE on "/reactions"
    // leads to clearReactions, which refuses everybody.
    router.del(message + "/reactions/me", bind(unreact));
    router.get(message + "/reactions/details", bind(reactionDetails));
    router.del(message + "/reactions", bind(clearReactions));
}

} // namespace devservice
