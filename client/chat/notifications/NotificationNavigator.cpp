#include "client/chat/notifications/NotificationNavigator.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/ServerStore.h"
#include "client/chat/Workspace.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/chat/notifications/NotificationStore.h"
#include "client/chat/servers/ServerStructureLoader.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubClient.h"

#include <QPointer>

namespace parlevo::chat {

namespace {

// The entry's channel among the server's, else its first text channel.
const Channel* channelToOpen(const QList<Channel>& channels,
                             const std::optional<QString>& channelId) {
    if (channelId) {
        for (const Channel& channel : channels)
            if (channel.id == *channelId)
                return &channel;
    }
    for (const Channel& channel : channels)
        if (channel.isText())
            return &channel;
    return nullptr;
}

} // namespace

NotificationNavigator::NotificationNavigator(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services) {}

QCoro::Task<> NotificationNavigator::openFromCenter(NotificationPlace place) {
    const QPointer<NotificationNavigator> self(this);
    if (m_services.notifications.markNotificationAsRead(place.notificationId))
        core::fireAndForget(m_services.api.notificationApi.markRead(
                                core::NotificationReadMark::notifications({place.notificationId})),
                            lcChat, "[app] reading a notification");
    if (place.conversationId) {
        m_services.navigation.setActiveWorkspace(NavigationStore::kFriends);
        // Selecting a conversation also ends a draft contact.
        m_services.conversations.selectConversation(*place.conversationId);
        co_await showConversation(*place.conversationId);
        co_return;
    }
    if (showFriends(place))
        co_return;
    if (!place.serverId || !m_services.servers.server(*place.serverId))
        co_return;
    const QString serverId = *place.serverId;
    const bool open = m_services.navigation.activeWorkspace() == NavigationStore::kServer &&
                      m_services.servers.activeServerIdText() == serverId;
    if (!open) {
        QCoro::Task<> select = m_services.workspace.selectServer(serverId);
        co_await std::move(select);
        if (!self || m_services.servers.activeServerIdText() != serverId)
            co_return;
    }
    const QList<Channel> channels = m_services.servers.channels(serverId);
    const Channel* channel = channelToOpen(channels, place.channelId);
    if (channel == nullptr)
        co_return;
    if (place.messageId)
        m_services.messages.queueJumpTarget(
            {serverId, channel->id, *place.messageId, JumpTarget::Source::Notification});
    m_services.workspace.openChannel(channel->id);
}

QCoro::Task<> NotificationNavigator::openTarget(NotificationPlace place) {
    if (place.conversationId) {
        m_services.navigation.setActiveWorkspace(NavigationStore::kFriends);
        const QPointer<NotificationNavigator> self(this);
        const QString conversationId = *place.conversationId;
        if (co_await showConversation(conversationId) && self)
            m_services.conversations.selectConversation(conversationId);
        co_return;
    }
    if (showFriends(place))
        co_return;
    if (!place.serverId)
        co_return;
    try {
        QCoro::Task<> open = openTargetInServer(std::move(place));
        co_await std::move(open);
    } catch (const std::exception& error) {
        qCWarning(lcChat) << "[notifications] opening a notification's server failed:"
                          << error.what();
        dropPendingJump();
    }
}

QCoro::Task<> NotificationNavigator::openTargetInServer(NotificationPlace place) {
    const QPointer<NotificationNavigator> self(this);
    const QString serverId = *place.serverId;
    m_services.navigation.setActiveWorkspace(NavigationStore::kServer);
    if (place.channelId && place.messageId)
        m_services.messages.queueJumpTarget(
            {serverId, *place.channelId, *place.messageId, JumpTarget::Source::Notification});
    if (!m_services.servers.server(serverId)) {
        QList<Server> servers = co_await m_services.api.serverApi.getAll();
        if (!self)
            co_return;
        m_services.servers.setServers(std::move(servers));
    }
    m_services.servers.setActiveServer(serverId);
    m_services.hub.joinServer(serverId);
    const QList<Channel> channels = co_await m_services.structure.load(serverId);
    if (!self)
        co_return;
    const Channel* channel = channelToOpen(channels, place.channelId);
    if (channel == nullptr) {
        dropPendingJump();
        co_return;
    }
    if (channel->isText())
        m_services.servers.setActiveTextChannel(channel->id);
    m_services.servers.setActiveChannel(channel->id);
}

QCoro::Task<bool> NotificationNavigator::showConversation(QString conversationId) {
    const QPointer<NotificationNavigator> self(this);
    try {
        ConversationSummary summary =
            co_await m_services.api.conversationApi.getConversation(conversationId);
        if (!self)
            co_return false;
        m_services.conversations.upsertConversationSummary(std::move(summary));
        co_return true;
    } catch (const std::exception& error) {
        qCWarning(lcChat) << "[notifications] the notification's conversation failed to load:"
                          << error.what();
    }
    co_return false;
}

bool NotificationNavigator::showFriends(const NotificationPlace& place) {
    // A server or channel wins: a friendship's notification names neither.
    if (!place.friendshipId || place.serverId)
        return false;
    m_services.workspace.showFriendsOverview(place.friendRequest);
    return true;
}

void NotificationNavigator::dropPendingJump() {
    m_services.messages.clearPendingJumpTarget();
    m_services.messages.setJumpLoading(false);
}

} // namespace parlevo::chat
