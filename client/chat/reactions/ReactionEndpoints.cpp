/*
 * Builds the set of requests that the reaction controller and its dialog call, in one form for
 * channels and one for conversations. The entries forward their arguments to an API object and
 * return its task for the caller to await. An entry left unset tells the dialog that the action is
 * not offered. The lambdas hold references or pointers to the API objects, so those must outlive
 * the endpoints and their copies.
 */
#include "client/chat/reactions/ReactionEndpoints.h"

#include "client/core/api/ApiError.h"
#include "client/core/api/ConversationApi.h"
#include "client/core/api/MessageApi.h"
#include "client/core/api/ServerApi.h"
#include "client/core/api/UserApi.h"

namespace parlevo::chat {

namespace {

// Used when no API object for custom emoji was given, so that the entry can still be called and
// fails with an ApiError. The co_return is not reached, but it makes this a coroutine: the
// exception is kept in the task and surfaces at co_await, not at the call.
QCoro::Task<QList<core::ServerEmoji>> noEmoji(QString) {
    throw core::ApiError::local(QStringLiteral("client.emoji_unavailable"));
    co_return {};
}

} // namespace

ReactionEndpoints ReactionEndpoints::channels(core::MessageApi& messages,
                                              core::ServerApi* servers) {
    ReactionEndpoints endpoints;
    // The arguments arrive by value and are moved on, so the API call owns its strings and nothing
    // refers to the caller's.
    endpoints.add = [&messages](QString channelId, QString messageId, core::ReactionKey key) {
        return messages.addReaction(std::move(channelId), std::move(messageId), std::move(key));
    };
    endpoints.remove = [&messages](QString channelId, QString messageId, core::ReactionKey key) {
        return messages.removeReaction(std::move(channelId), std::move(messageId), std::move(key));
    };
    endpoints.details = [&messages](QString channelId, QString messageId, core::ReactionKey key) {
        return messages.getReactionDetails(std::move(channelId), std::move(messageId),
                                           std::move(key));
    };
    // Setting this entry and clearAll is what lets the dialog offer removing others' reactions and
    // clearing them all; both also depend on the manage right.
    endpoints.removeUser = [&messages](QString channelId, QString messageId, QString userId,
                                       core::ReactionKey key) {
        return messages.removeUserReaction(std::move(channelId), std::move(messageId),
                                           std::move(userId), std::move(key));
    };
    endpoints.clearAll = [&messages](QString channelId, QString messageId) {
        return messages.clearAllReactions(std::move(channelId), std::move(messageId));
    };
    // `servers` may be null, and it is captured as a pointer only after this check.
    if (servers)
        endpoints.customEmoji = [servers](QString serverId) {
            return servers->getEmojis(std::move(serverId));
        };
    else
        endpoints.customEmoji = noEmoji;
    return endpoints;
}

ReactionEndpoints ReactionEndpoints::conversations(core::ConversationApi& conversations,
                                                   core::UserApi* users) {
    ReactionEndpoints endpoints;
    endpoints.add = [&conversations](QString conversationId, QString messageId,
                                     core::ReactionKey key) {
        return conversations.addReaction(std::move(conversationId), std::move(messageId),
                                         std::move(key));
    };
    endpoints.remove = [&conversations](QString conversationId, QString messageId,
                                        core::ReactionKey key) {
        return conversations.removeReaction(std::move(conversationId), std::move(messageId),
                                            std::move(key));
    };
    endpoints.details = [&conversations](QString conversationId, QString messageId,
                                         core::ReactionKey key) {
        return conversations.getReactionDetails(std::move(conversationId), std::move(messageId),
                                                std::move(key));
    };
    // The id passed in is ignored here: getEmojis() of the user API takes none, while the channel
    // form asks for one server's emoji.
    if (users)
        endpoints.customEmoji = [users](QString) {
            return users->getEmojis();
        };
    else
        endpoints.customEmoji = noEmoji;
    // removeUser and clearAll stay unset, so a conversation offers neither, even if setRights()
    // were given canManage as true.
    return endpoints;
}

} // namespace parlevo::chat
