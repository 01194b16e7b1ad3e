/*
 * Turns live notification events into changes of the store. A creation event runs through
 * onCreated, which asks notificationArrival for a verdict and then either drops the entry, marks
 * something read or inserts and announces it. Counts events go straight to the store. The user id
 * and the open channel and conversation are asked for anew at each arrival, so the verdict fits
 * what is open at that moment.
 */
#include "client/chat/notifications/NotificationEventRouter.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/notifications/NotificationStore.h"
#include "client/core/api/NotificationApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubEventDispatcher.h"

namespace parlevo::chat {

NotificationArrival notificationArrival(const core::NotificationEntry& entry, const QString& userId,
                                        const std::optional<QString>& activeChannelId,
                                        const std::optional<QString>& activeConversationId) {
    if (entry.actorId && !userId.isEmpty() && *entry.actorId == userId)
        return NotificationArrival::Ignored;
    // The check for a present id matters: two empty optionals compare equal, so without it an
    // entry about no channel would match while no channel is open. The conversation test below
    // needs it for the same reason.
    if (!entry.isRead && entry.channelId && entry.channelId == activeChannelId)
        return NotificationArrival::ReadInChannel;
    if (!entry.isRead && entry.conversationId && entry.conversationId == activeConversationId)
        return NotificationArrival::ReadInConversation;
    return NotificationArrival::Added;
}

NotificationEventRouter::NotificationEventRouter(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    using D = core::HubEventDispatcher;
    connect(&m_services.events, &D::notificationCreated, this, &NotificationEventRouter::onCreated);
    // The store is the receiver, so this connection ends with the store or the dispatcher, not
    // with the router.
    connect(&m_services.events, &D::notificationCountsUpdated, &m_services.store,
            &NotificationStore::applyCountsSnapshot);
}

void NotificationEventRouter::onCreated(const core::NotificationEntry& entry) {
    const NotificationArrival arrival =
        notificationArrival(entry, m_services.userId(), m_services.activeChannelId(),
                            m_services.activeConversationId());
    switch (arrival) {
    case NotificationArrival::Ignored:
        return;
    case NotificationArrival::ReadInChannel:
        m_services.store.markNotificationAsRead(entry.id);
        break;
    case NotificationArrival::ReadInConversation:
        m_services.store.markConversationNotificationsAsRead(*entry.conversationId);
        break;
    case NotificationArrival::Added:
        m_services.store.upsertNotification(entry);
        emit arrived(entry);
        return;
    }
    // Reached by the two read verdicts alone. The entry was not inserted, and the service is told
    // without holding up the event.
    core::fireAndForget(
        m_services.api.markReadInBackground(core::NotificationReadMark::notifications({entry.id})),
        lcChat, "[signalr] reading a notification");
}

} // namespace parlevo::chat
