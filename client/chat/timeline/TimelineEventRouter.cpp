/*
 * Wires the hub's timeline events to two stores: channel events go to the message store,
 * conversation events to the conversation store, and profile changes to both. The constructor
 * makes all the connections and the router keeps no state of its own.
 */
#include "client/chat/timeline/TimelineEventRouter.h"

#include "client/chat/timeline/MessageStore.h"
#include "client/core/hub/HubEventDispatcher.h"

namespace parlevo::chat {

// The lambdas hold references to the stores, so both stores must live as long as the router and
// the dispatcher do.
TimelineEventRouter::TimelineEventRouter(core::HubEventDispatcher& events, MessageStore& messages,
                                         TimelineStore& conversations, QObject* parent)
    : QObject(parent) {
    using D = core::HubEventDispatcher;
    connect(&events, &D::messageCreated, this,
            [&messages](const core::Message& message) { messages.appendMessage(message); });
    connect(&events, &D::messageUpdated, this,
            [&messages](const core::Message& message) { messages.updateMessage(message); });
    connect(&events, &D::reactionsUpdated, this,
            [&messages](const core::MessageReactionsChange& change) {
                messages.setReactions(change.channelId, change.messageId, change.reactions);
            });
    // Here the store itself is the receiver, so this connection ends with the store or the
    // dispatcher, not with the router.
    connect(&events, &D::messageDeleted, &messages, &MessageStore::deleteMessage);

    connect(
        &events, &D::conversationMessageCreated, this,
        [&conversations](const core::Message& message) { conversations.appendMessage(message); });
    connect(
        &events, &D::conversationMessageUpdated, this,
        [&conversations](const core::Message& message) { conversations.updateMessage(message); });
    connect(&events, &D::conversationReactionsUpdated, this,
            [&conversations](const core::MessageReactionsChange& change) {
                // The same change type serves both stores; here the conversation id picks the
                // timeline, where the channel handler passes the channel id.
                conversations.setReactions(change.conversationId, change.messageId,
                                           change.reactions);
            });
    connect(&events, &D::conversationMessageDeleted, &conversations, &TimelineStore::deleteMessage);

    connect(&events, &D::profileUpdated, this,
            [&messages, &conversations](const core::ProfileChange& change) {
                messages.updateAuthorProfile(change);
                conversations.updateAuthorProfile(change);
            });
}

} // namespace parlevo::chat
