#include "client/chat/ChatContext.h"

#include "client/app/shell/ApplicationRoot.h"
#include "client/chat/ChatLogging.h"
#include "client/chat/DesktopTrayLink.h"
#include "client/chat/InviteOpener.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/ServerStore.h"
#include "client/chat/Workspace.h"
#include "client/chat/conversations/ConversationEventRouter.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/chat/conversations/InviteCards.h"
#include "client/chat/notifications/NotificationEventRouter.h"
#include "client/chat/notifications/NotificationNavigator.h"
#include "client/chat/notifications/NotificationStore.h"
#include "client/chat/notifications/SystemNotificationText.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/chat/servers/MemberListModel.h"
#include "client/chat/servers/ReadStateStore.h"
#include "client/chat/servers/ServerEventRouter.h"
#include "client/chat/social/OwnPresence.h"
#include "client/chat/social/PresencePreferenceStore.h"
#include "client/chat/social/SocialEventRouter.h"
#include "client/chat/social/SocialStore.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/chat/timeline/TimelineEventRouter.h"
#include "client/core/AppContext.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"
#include "client/desktop/DesktopBridge.h"
#include "client/desktop/DesktopNotifications.h"

#include <algorithm>

namespace parlevo::chat {

// With empty options the presence choice is kept at PresencePreferenceStore::defaultPath().
ChatContext::ChatContext(core::AppContext& context, QObject* parent)
    : ChatContext(context, Options{}, parent) {}

ChatContext::ChatContext(core::AppContext& context, Options options, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_servers(std::make_unique<ServerStore>())
    , m_channelTree(std::make_unique<ChannelTreeModel>())
    , m_members(std::make_unique<MemberListModel>(*m_servers))
    , m_readStates(std::make_unique<ReadStateStore>())
    , m_navigation(std::make_unique<NavigationStore>())
    , m_messages(std::make_unique<MessageStore>())
    , m_conversationTimelines(std::make_unique<TimelineStore>(TimelineStore::Keying::Conversation))
    , m_presencePreference(std::make_unique<PresencePreferenceStore>(
          options.presencePreferencePath.value_or(PresencePreferenceStore::defaultPath()))) {
    showActiveServerInTree();
    countUnreadMessages();
    m_invites = std::make_unique<InviteOpener>(
        context, [this]() -> Workspace* { return currentWorkspace(); });
    m_serverEvents = std::make_unique<ServerEventRouter>(context.hubEvents(), context.hub(),
                                                         context.session(), *m_servers);
    m_timelineEvents = std::make_unique<TimelineEventRouter>(context.hubEvents(), *m_messages,
                                                             *m_conversationTimelines);

    m_social = std::make_unique<SocialStore>(SocialStore::Services{
        context.api(), context.session(), context.localizer(), context.toasts()});
    m_presence = std::make_unique<OwnPresence>(OwnPresence::Services{
        context.api().userApi, context.session(), context.realtime(), context.localizer(),
        context.toasts(), *m_servers, *m_presencePreference});
    m_conversations = std::make_unique<ConversationStore>(
        ConversationStore::Services{context.api(), context.session(), context.localizer(),
                                    context.toasts(), *m_navigation, *m_social, *m_servers});
    m_inviteCards = std::make_unique<InviteCards>(
        InviteCards::Services{context.api().inviteApi, context.localizer(), *m_servers, *m_invites,
                              [this]() -> Workspace* {
                                  return currentWorkspace();
                              }});
    m_socialEvents =
        std::make_unique<SocialEventRouter>(context.hubEvents(), context.session(), *m_social);
    m_conversationEvents = std::make_unique<ConversationEventRouter>(
        ConversationEventRouter::Services{context.hubEvents(), context.session(),
                                          context.localizer(), context.toasts(), *m_conversations});
    // An accepted request opens the conversation with the new friend.
    ConversationStore& conversations = *m_conversations;
    connect(m_social.get(), &SocialStore::friendAccepted, m_conversations.get(),
            [&conversations](const core::FriendEntry& entry) {
                conversations.openDirectMessage(conversations.contactFor(entry.userId));
            });
    followNotifications();
    m_tray = std::make_unique<DesktopTrayLink>(
        DesktopTrayLink::Services{context.desktop(), context.session(), context.logoutSequence(),
                                  *m_presencePreference, *m_presence});
    // The live connection publishes the user's choice, never a fixed status.
    PresencePreferenceStore& preference = *m_presencePreference;
    context.hub().setPresencePreference([&preference] { return preference.preferenceName(); });

    context.logoutSequence().addAction(core::LogoutSequence::Stage::ResetPresence,
                                       [this] { m_presencePreference->reset(); });
    context.logoutSequence().addAction(core::LogoutSequence::Stage::ResetStores, [this] {
        m_servers->reset();
        m_readStates->reset();
        m_navigation->reset();
        m_messages->reset();
        m_conversationTimelines->reset();
        m_social->reset();
        m_conversations->reset();
        m_notifications->reset();
    });
}

ChatContext::~ChatContext() {
    // The choice it read goes with this context.
    m_context.hub().setPresencePreference({});
    if (m_clearNotificationTarget)
        m_clearNotificationTarget();
}

void ChatContext::followNotifications() {
    m_notifications = std::make_unique<NotificationStore>();
    ServerStore& servers = *m_servers;
    NotificationPlaces places;
    places.serverName = [&servers](const QString& serverId) -> std::optional<QString> {
        const Server* server = servers.server(serverId);
        return server ? std::optional(server->name) : std::nullopt;
    };
    places.channelName = [&servers](const QString& serverId,
                                    const QString& channelId) -> std::optional<QString> {
        const Channel* channel = servers.channel(serverId, channelId);
        return channel ? std::optional(channel->name) : std::nullopt;
    };
    m_notifications->setTexts(&m_context.localizer(), std::move(places));

    core::SessionStore& session = m_context.session();
    ConversationStore& conversations = *m_conversations;
    NotificationStore& notifications = *m_notifications;
    m_notificationEvents =
        std::make_unique<NotificationEventRouter>(NotificationEventRouter::Services{
            m_context.hubEvents(), m_context.api().notificationApi, notifications,
            [&session] { return session.user() ? session.user()->id : QString(); },
            [&servers] { return servers.activeChannelId(); },
            [&conversations] {
                return conversations.activeConversationId();
            }});

    // The badges: mentions per channel in the tree, unread notifications per
    // conversation in the inbox.
    ChannelTreeModel& tree = *m_channelTree;
    tree.setTagCountSource([&notifications](const QString& channelId) {
        return notifications.channelTagCount(channelId);
    });
    connect(&notifications, &NotificationStore::channelTagCountChanged, &tree,
            &ChannelTreeModel::tagCountChanged);
    conversations.setUnreadSource(
        {[&notifications](const QString& id) { return notifications.conversationUnread(id); },
         [&notifications](const QString& id) {
             notifications.markConversationNotificationsAsRead(id);
         }});
    connect(&notifications, &NotificationStore::conversationUnreadChanged, &conversations,
            &ConversationStore::unreadCountChanged);

    // A kept notification: friends change with requests, and the desktop
    // shows it while the user looks elsewhere.
    SocialStore& social = *m_social;
    desktop::DesktopNotifications& desktopNotifications = m_context.desktop().notifications();
    connect(m_notificationEvents.get(), &NotificationEventRouter::arrived, this,
            [&social, &desktopNotifications](const core::NotificationEntry& entry) {
                if (entry.kind == core::NotificationKind::FriendRequest ||
                    entry.kind == core::NotificationKind::FriendAccepted || entry.friendshipId)
                    core::fireAndForget(social.loadOverview(), lcChat,
                                        "[signalr] reloading friends");
                core::fireAndForget(desktopNotifications.show(systemNotificationFor(entry)), lcChat,
                                    "[notifications] showing a notification");
            });
    m_clearNotificationTarget = desktopNotifications.setTargetHandler(
        [this, &social](const desktop::NotificationTarget& target) {
            if (Workspace* workspace = currentWorkspace())
                // The target carries no kind: an open request still shows
                // among the requests, an accepted one among the friends.
                workspace->openNotificationTarget(
                    {target.notificationId, target.friendshipId,
                     target.friendshipId && social.isIncomingRequest(*target.friendshipId),
                     target.conversationId, target.serverId, target.channelId, target.messageId});
        });
}

// Feeds new messages into the unread counts, then lets the channel tree and the server rail read
// those counts through callbacks. The count signals tell both when to read again, so neither keeps
// a second tally that could drift.
void ChatContext::countUnreadMessages() {
    ReadStateStore& readStates = *m_readStates;
    core::SessionStore& session = m_context.session();
    connect(&m_context.hubEvents(), &core::HubEventDispatcher::messageCreated, &readStates,
            [&readStates, &session](const core::Message& message) {
                // The user is read for each message, since the signed-in user can change while
                // this context lives; with nobody signed in the id is empty.
                const QString me = session.user() ? session.user()->id : QString();
                if (readStates.countsAsUnread(message.channelId, message.authorId, me))
                    readStates.incrementFromMessage(message.channelId, message.id,
                                                    message.createdAt);
            });
    ChannelTreeModel& tree = *m_channelTree;
    tree.setUnreadSource(
        [&readStates](const QString& channelId) { return readStates.count(channelId); });
    connect(&readStates, &ReadStateStore::countChanged, &tree, &ChannelTreeModel::unreadChanged);
    // The rail marks a server while one of its text channels is unread.
    ServerStore& servers = *m_servers;
    // The mark is worked out on demand. Text channels with counts 0 and 2 mark their server, while
    // a count on a channel that is not text does not.
    servers.setUnreadSource([&servers, &readStates](const QString& serverId) {
        const QList<Channel> channels = servers.channels(serverId);
        return std::any_of(channels.cbegin(), channels.cend(), [&readStates](const Channel& c) {
            return c.isText() && readStates.count(c.id) > 0;
        });
    });
    // Counts are kept by channel but the rail shows servers, so the channel is mapped to its
    // server before the signal is passed on.
    connect(&readStates, &ReadStateStore::countChanged, &servers,
            [&servers](const QString& channelId) {
                servers.unreadChanged(servers.serverOfChannel(channelId));
            });
    // The mark depends on the channel list as well as on the counts: removing the only unread
    // channel changes it without any count changing.
    connect(&servers, &ServerStore::channelsChanged, &servers, &ServerStore::unreadChanged);
}

// Keeps the one channel tree on the active server. A full rebuild happens when the active server
// or its channels change; a mere change of channel only moves the selection.
void ChatContext::showActiveServerInTree() {
    ServerStore& servers = *m_servers;
    ChannelTreeModel& tree = *m_channelTree;
    // Captures references to the stores themselves, not to this function's locals, so the copies
    // held by the connections stay usable after it returns.
    const auto show = [&servers, &tree] {
        const QString serverId = servers.activeServerIdText();
        if (serverId.isEmpty())
            tree.clear();
        else
            tree.setStructure(serverId, servers.categories(serverId), servers.channels(serverId));
        // Set on both paths and after the structure, so the tree ends up with the current
        // selection even when it was just cleared.
        tree.setActiveChannelId(servers.activeChannelId());
    };
    connect(&servers, &ServerStore::activeServerChanged, &tree, show);
    connect(&servers, &ServerStore::channelsChanged, &tree,
            [&servers, show](const QString& serverId) {
                // Channels of a server in the background may change too; rebuilding for them would
                // only reload the structure already on show.
                if (serverId == servers.activeServerIdText())
                    show();
            });
    connect(&servers, &ServerStore::activeChannelChanged, &tree,
            [&servers, &tree] { tree.setActiveChannelId(servers.activeChannelId()); });
    // The voice channels show who was in them at the last structure load.
    const auto participants = [&servers](const QString& channelId) {
        // Looks only at the active server's states, so a channel of another server, or one without
        // a state, gets an empty list.
        for (const core::VoiceChannelState& state :
             servers.voiceStates(servers.activeServerIdText())) {
            if (state.channelId == channelId)
                return state.participants;
        }
        return QList<core::VoiceParticipant>();
    };
    tree.setParticipantSource(participants);
    connect(&servers, &ServerStore::voiceStatesChanged, &tree,
            [&servers, &tree, participants](const QString& serverId) {
                // The function is the same as before, but the states it reads have changed;
                // handing it over again passes that on to the tree. With server A open, a change
                // on server B is ignored, because the function reads A's states only.
                if (serverId == servers.activeServerIdText())
                    tree.setParticipantSource(participants);
            });
    // Equal positions are ordered by id in the interface language.
    core::Localizer& localizer = m_context.localizer();
    const auto collate = [&localizer](const QString& a, const QString& b) {
        return localizer.compareText(a, b);
    };
    tree.setIdComparator(collate);
    // collate asks the localizer on each comparison and so follows the new language by itself; it
    // is set again because the order already worked out belongs to the old one.
    connect(&localizer, &core::Localizer::localeChanged, &tree,
            [&tree, collate] { tree.setIdComparator(collate); });
}

// Once a root is attached, its workspace is the only one considered, and the cast gives null when
// the root holds none or an object of another type. Without a root, the QPointer gives null after
// the last workspace is destroyed. Callers must therefore expect null.
Workspace* ChatContext::currentWorkspace() const {
    if (m_root)
        return qobject_cast<Workspace*>(m_root->workspace());
    return m_lastWorkspace.data();
}

std::unique_ptr<Workspace> ChatContext::createWorkspace() {
    auto workspace = std::make_unique<Workspace>(Workspace::Services{m_context.api(),
                                                                     m_context.hub(),
                                                                     m_context.hubEvents(),
                                                                     m_context.realtime(),
                                                                     m_context.session(),
                                                                     m_context.localizer(),
                                                                     *m_servers,
                                                                     *m_navigation,
                                                                     *m_channelTree,
                                                                     *m_members,
                                                                     *m_readStates,
                                                                     m_context.toasts(),
                                                                     *m_messages,
                                                                     m_context.externalLinks(),
                                                                     *m_social,
                                                                     *m_presence,
                                                                     *m_conversations,
                                                                     *m_conversationTimelines,
                                                                     *m_inviteCards,
                                                                     *m_notifications,
                                                                     m_context.webOrigin(),
                                                                     m_context.desktop()});
    m_lastWorkspace = workspace.get();
    return workspace;
}

// The root is kept as a plain pointer and both callbacks capture this, so root and context must
// both be alive whenever either uses the other.
void ChatContext::attach(core::ApplicationRoot& root) {
    m_root = &root;
    root.setWorkspace(kWorkspaceView, [this]() -> std::unique_ptr<QObject> {
        std::unique_ptr<Workspace> workspace = createWorkspace();
        // createWorkspace leaves the workspace idle; the root expects one that is already running.
        workspace->start();
        return workspace;
    });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, and openInvite reports its outcome through toasts.
    root.setInviteOpener([this](const QString& code) { m_invites->openInvite(code); });
}

} // namespace parlevo::chat
