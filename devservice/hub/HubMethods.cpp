/*
 * Carries out the calls a client makes over its hub connection. The target name picks a branch;
 * the branch validates its single id argument, checks the caller's access and then changes group
 * membership or relays a typing notice through the HubServer. Refusals are thrown as
 * HubMethodError, which HubConnection turns into an error completion. Successful calls return
 * null, including a typing notice that was held back for coming too soon.
 */
#include "devservice/hub/HubMethods.h"

#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/ServiceError.h"
#include "devservice/hub/HubConnection.h"
#include "devservice/hub/HubServer.h"

namespace devservice {

namespace {

// Accepts exactly one non-empty string of at most 64 characters. Surplus arguments are refused as
// well, not ignored.
QString idArgument(const QString& target, const QJsonArray& arguments) {
    if (arguments.size() != 1 || !arguments.at(0).isString() ||
        arguments.at(0).toString().isEmpty() || arguments.at(0).toString().size() > 64)
        throw HubMethodError{QStringLiteral("Invalid arguments for '%1'.").arg(target)};
    return arguments.at(0).toString();
}

// Translates the ServiceError of a refused lookup into a hub error. The text is the same whatever
// the reason, so a caller cannot tell a hidden channel from one that does not exist.
ChannelAccess visibleChannel(ServiceContext& ctx, const QString& channelId, const QString& userId) {
    try {
        return ctx.access.channel(channelId, userId);
    } catch (const ServiceError&) {
        throw HubMethodError{QStringLiteral("Channel not found.")};
    }
}

// Returns the id unchanged, so that callers can wrap the argument check and the membership check
// in one expression.
QString memberConversation(ServiceContext& ctx, const QString& conversationId,
                           const QString& userId) {
    if (!ctx.conversations.isMember(conversationId, userId))
        throw HubMethodError{QStringLiteral("Conversation not found.")};
    return conversationId;
}

} // namespace

QJsonValue invokeHubMethod(HubServer& hub, HubConnection& connection, const QString& target,
                           const QJsonArray& arguments) {
    auto& ctx = hub.context();
    const QString& userId = connection.userId();
    if (target == QLatin1String("Ping")) {
        return QJsonValue::Null;
    }
    if (target == QLatin1String("JoinServer")) {
        const QString serverId = idArgument(target, arguments);
        if (!ctx.servers.isMember(serverId, userId))
            throw HubMethodError{QStringLiteral("Server not found.")};
        // The server id is the scope, so a revocation for that server drops this group and the
        // server's channel groups together.
        hub.join(connection, groups::server(serverId), serverId);
        return QJsonValue::Null;
    }
    if (target == QLatin1String("LeaveServer")) {
        // Leaving needs no membership check: it only removes this connection, and does nothing if
        // the group was not joined.
        hub.leave(connection, groups::server(idArgument(target, arguments)));
        return QJsonValue::Null;
    }
    if (target == QLatin1String("JoinChannel")) {
        const auto channel = visibleChannel(ctx, idArgument(target, arguments), userId).channel;
        // Scoped by the server and not by the channel, because losing the server has to end the
        // channel subscription too.
        hub.join(connection, groups::channel(channel.id), channel.serverId);
        return QJsonValue::Null;
    }
    if (target == QLatin1String("LeaveChannel")) {
        hub.leave(connection, groups::channel(idArgument(target, arguments)));
        return QJsonValue::Null;
    }
    if (target == QLatin1String("JoinConversation")) {
        const QString conversationId =
            memberConversation(ctx, idArgument(target, arguments), userId);
        // Scoped by the group itself: leaving the conversation revokes it.
        const QString group = groups::conversation(conversationId);
        hub.join(connection, group, group);
        return QJsonValue::Null;
    }
    if (target == QLatin1String("StartConversationTyping")) {
        const QString conversationId =
            memberConversation(ctx, idArgument(target, arguments), userId);
        // The caller is told nothing about a held-back notice; it gets the same null as a relayed
        // one.
        if (!hub.admitTyping(userId, conversationId))
            return QJsonValue::Null;
        const auto user = ctx.users.byId(userId);
        // Typing notices change no stored data, so they go straight to deliver instead of waiting
        // in the event queue for a commit. The fields are positional: after the payload come the
        // excluded user, here the typist, and the channel whose visibility limits the readers.
        // Both are strings, so swapping them would still compile. The channel stays empty here, as
        // group membership alone decides who hears.
        hub.deliver({{HubEvent{{groups::conversation(conversationId)},
                               QStringLiteral("ConversationTypingStarted"),
                               {{"conversationId", conversationId},
                                {"userId", userId},
                                {"username", user ? user->username : QString()},
                                {"displayName", user ? user->displayName : QString()}},
                               userId,
                               {}}},
                     {}});
        return QJsonValue::Null;
    }
    if (target == QLatin1String("LeaveConversation")) {
        hub.leave(connection, groups::conversation(idArgument(target, arguments)));
        return QJsonValue::Null;
    }
    if (target == QLatin1String("StartTyping")) {
        const auto [channel, access, channelPermissions] =
            visibleChannel(ctx, idArgument(target, arguments), userId);
        // Checked before admitTyping, so a refused attempt does not use up the caller's typing
        // interval.
        if (!channelPermissions.contains(permissions::SendMessages))
            throw HubMethodError{QStringLiteral("You cannot send messages in this channel.")};
        if (!hub.admitTyping(userId, channel.id))
            return QJsonValue::Null;
        const auto user = ctx.users.byId(userId);
        // Sent to the server group as well, so members who have not opened the channel hear of it.
        // Since that group is wider than the channel's audience, the channel id is passed to
        // filter out those who cannot see it.
        hub.deliver({{HubEvent{{groups::server(channel.serverId), groups::channel(channel.id)},
                               QStringLiteral("TypingStarted"),
                               {{"channelId", channel.id},
                                {"userId", userId},
                                {"username", user ? user->username : QString()},
                                {"displayName", user ? user->displayName : QString()}},
                               userId,
                               channel.id}},
                     {}});
        return QJsonValue::Null;
    }
    // The name comes from the client, so only its first 64 characters are echoed back.
    throw HubMethodError{QStringLiteral("Unknown hub method '%1'").arg(target.left(64))};
}

} // namespace devservice
