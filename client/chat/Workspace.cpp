#include "client/chat/Workspace.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/InboxTexts.h"
#include "client/chat/LatencyView.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/ServerStore.h"
#include "client/chat/chatview/ChannelChat.h"
#include "client/chat/conversations/ConversationChat.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/chat/conversations/InviteCards.h"
#include "client/chat/notifications/NotificationCenter.h"
#include "client/chat/notifications/NotificationNavigator.h"
#include "client/chat/notifications/NotificationStore.h"
#include "client/chat/roles/QuickOverrideEditor.h"
#include "client/chat/servers/AddServerDialog.h"
#include "client/chat/servers/ChannelSidebar.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/chat/servers/InviteDialog.h"
#include "client/chat/servers/InviteMemberCache.h"
#include "client/chat/servers/ReadStateStore.h"
#include "client/chat/servers/ServerStructureLoader.h"
#include "client/chat/serversettings/ServerSettings.h"
#include "client/chat/social/OwnPresence.h"
#include "client/chat/social/ProfileCard.h"
#include "client/chat/social/SocialStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"
#include "client/core/session/SessionStore.h"
#include "client/ui/DisplayText.h"

#include <QLocale>
#include <QPointer>
#include <qcoro/qcorosignal.h>

#include <utility>

namespace parlevo::chat {

// Keeps the two enums numerically equal, so that a value carried across as an integer means the
// same content in both. Reordering one of them alone stops the build here.
static_assert(static_cast<int>(Workspace::Content::ScreenShare) ==
                  static_cast<int>(ChannelContent::ScreenShare) &&
              static_cast<int>(Workspace::Content::VoiceRoom) ==
                  static_cast<int>(ChannelContent::VoiceRoom) &&
              static_cast<int>(Workspace::Content::Chat) ==
                  static_cast<int>(ChannelContent::Chat) &&
              static_cast<int>(Workspace::Content::Waiting) ==
                  static_cast<int>(ChannelContent::Waiting));

Workspace::Workspace(Services services, QObject* parent)
    : QObject(parent)
    , m_api(services.api)
    , m_hub(services.hub)
    , m_session(services.session)
    , m_localizer(services.localizer)
    , m_servers(services.servers)
    , m_navigation(services.navigation)
    , m_channelTree(services.channelTree)
    , m_members(services.members)
    , m_readStates(services.readStates)
    , m_social(services.social)
    , m_presence(services.presence)
    , m_conversations(services.conversations)
    , m_latency(std::make_unique<LatencyView>(services.realtime))
    , m_structure(std::make_unique<ServerStructureLoader>(services.api.serverApi, services.servers,
                                                          services.hubEvents))
    , m_inviteMembers(std::make_unique<InviteMemberCache>(services.api.serverApi, services.servers))
    , m_sidebar(std::make_unique<ChannelSidebar>(ChannelSidebar::Services{
          services.api.serverApi, services.hub, services.session, services.localizer,
          services.toasts, services.servers, *m_structure, services.navigation}))
    , m_settings(std::make_unique<ServerSettings>(ServerSettings::Services{
          services.api.serverApi, services.session, services.localizer, services.toasts,
          services.servers, *m_structure, &services.desktop, services.webOrigin}))
    , m_quickOverrides(std::make_unique<QuickOverrideEditor>(
          OverrideEditor::Services{services.api.serverApi, services.localizer, services.toasts,
                                   services.servers, *m_structure}))
    , m_chat(std::make_unique<ChannelChat>(ChannelChat::Services{
          services.api.messageApi, services.hub, services.realtime, services.session,
          services.localizer, services.toasts, services.servers, services.readStates,
          services.messages, services.externalLinks, &services.api.linkPreviewApi,
          &services.api.serverApi, &services.desktop}))
    , m_conversation(std::make_unique<ConversationChat>(ConversationChat::Services{
          services.api.conversationApi, services.api.notificationApi, services.hub,
          services.realtime, services.session, services.localizer, services.toasts,
          services.conversations, services.social, services.conversationTimelines,
          services.inviteCards, &services.api.userApi, &services.api.linkPreviewApi,
          &services.externalLinks}))
    , m_profile(std::make_unique<ProfileCard>(
          ProfileCard::Services{services.api.userApi, services.localizer, services.toasts,
                                services.servers, services.presence, services.conversations}))
    , m_notifications(services.notifications)
    , m_notificationNavigator(std::make_unique<NotificationNavigator>(
          NotificationNavigator::Services{services.api, services.hub, services.servers,
                                          services.navigation, services.conversations,
                                          services.messages, services.notifications, *m_structure,
                                          *this}))
    , m_notificationCenter(
          std::make_unique<NotificationCenter>(services.notifications, *m_notificationNavigator,
                                               services.api.notificationApi, services.localizer))
    , m_addServer(std::make_unique<AddServerDialog>(
          AddServerDialog::Services{services.api, services.localizer, services.servers,
                                    [this](QString serverId) {
                                        return openJoinedServer(std::move(serverId), std::nullopt);
                                    }}))
    , m_invites(std::make_unique<InviteDialog>(
          InviteDialog::Services{services.api, services.localizer, services.session,
                                 services.servers, services.webOrigin})) {
    connect(&m_servers, &ServerStore::activeServerChanged, this, &Workspace::layoutChanged);
    connect(&m_servers, &ServerStore::activeChannelChanged, this, &Workspace::layoutChanged);
    connect(&m_servers, &ServerStore::channelsChanged, this, &Workspace::layoutChanged);
    connect(&m_servers, &ServerStore::countChanged, this, &Workspace::layoutChanged);
    connect(&m_navigation, &NavigationStore::activeWorkspaceChanged, this,
            &Workspace::layoutChanged);
    connect(&m_session, &core::SessionStore::userChanged, this, &Workspace::userChanged);
    connect(m_structure.get(), &ServerStructureLoader::readStatesLoaded, this,
            [this](const QString&, const QList<Channel>& channels,
                   const QList<core::ReadStateSnapshot>& snapshots) {
                QStringList textChannelIds;
                for (const Channel& channel : channels) {
                    if (channel.isText())
                        textChannelIds.append(channel.id);
                }
                m_readStates.setServerSnapshots(textChannelIds, snapshots);
            });
    // The initial is upper-cased by the interface language's rules.
    connect(&m_localizer, &core::Localizer::localeChanged, this, &Workspace::userChanged);
    connect(&m_localizer, &core::Localizer::localeChanged, this, &Workspace::inboxTextsChanged);
    connect(this, &Workspace::countsChanged, this, &Workspace::inboxTextsChanged);
    connect(this, &Workspace::layoutChanged, this, [this] {
        m_chat->setChannel(chatChannelId());
        m_conversation->setShown(region() == Region::Friends);
    });
    connect(&m_conversations, &ConversationStore::countChanged, this, &Workspace::countsChanged);
    connect(&m_notifications, &NotificationStore::countsChanged, this, &Workspace::countsChanged);
    // The open server removed from the rail gives way to the first one left.
    connect(m_sidebar.get(), &ChannelSidebar::removedFromRail, this,
            [this](const QString&, bool wasOpen) {
                if (wasOpen && !m_servers.servers().isEmpty())
                    selectServer(m_servers.servers().first().id);
            });
    connect(&m_readStates, &ReadStateStore::countChanged, this, &Workspace::countsChanged);
}

Workspace::~Workspace() {
    // The body of a destructor runs before the members are destroyed, so both chats still exist
    // here and let go of what they show before the hub is stopped.
    m_chat->setChannel(std::nullopt);
    m_conversation->setShown(false);
    // The live connection belongs to the signed-in workspace.
    m_hub.stopSignalR();
}

QObject* Workspace::serversObject() const {
    return &m_servers;
}

QObject* Workspace::navigationObject() const {
    return &m_navigation;
}

QCoro::Task<> Workspace::start() {
    QPointer<Workspace> self(this);
    m_starting = true;
    // However the load ends, servers joined meanwhile may open after it.
    struct Ended {
        QPointer<Workspace> workspace;
        ~Ended() {
            if (workspace) {
                workspace->m_starting = false;
                emit workspace->startupEnded();
            }
        }
    } ended{self};
    // Started together, awaited in turn: the four loads run side by side.
    QCoro::Task<std::optional<QList<Server>>> serversLoad = loadServers();
    QCoro::Task<core::NotificationCenterSnapshot> notificationsLoad = loadNotificationSnapshot();
    QCoro::Task<> friendsLoad = m_social.loadOverview();
    QCoro::Task<> conversationsLoad = m_conversations.loadList();
    const std::optional<QList<Server>> servers = co_await serversLoad;
    const core::NotificationCenterSnapshot notifications = co_await notificationsLoad;
    co_await friendsLoad;
    co_await conversationsLoad;
    if (!self)
        co_return;

    m_notifications.applyCenterSnapshot(notifications);
    if (servers) {
        m_servers.setServers(*servers);
        try {
            co_await m_hub.startSignalR();
        } catch (const core::SessionEnded&) {
            co_return;
        } catch (const std::exception& error) {
            qCWarning(lcChat) << "[app] hub start failed:" << error.what();
        }
        if (!self)
            co_return;
        // A voice room resumed after a restart would win here; until voice
        // sessions exist the first server opens.
        if (!servers->isEmpty())
            co_await selectServer(servers->first().id);
        if (!self)
            co_return;
    }
    setLoading(false);
}

QCoro::Task<std::optional<QList<Server>>> Workspace::loadServers() {
    try {
        // The request is awaited inside the try block; returning its task instead would let the
        // exceptions escape to the caller. A failure gives none, which start() tells apart from an
        // empty list.
        co_return co_await m_api.serverApi.getAll();
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] server list failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
    co_return std::nullopt;
}

// Failure gives a default snapshot, not none, so start() can go on without treating it as a
// special case.
QCoro::Task<core::NotificationCenterSnapshot> Workspace::loadNotificationSnapshot() {
    try {
        QCoro::Task<core::NotificationCenterSnapshot> request = m_api.notificationApi.getCenter();
        core::NotificationCenterSnapshot snapshot = co_await std::move(request);
        // Keeps the unread count from going below zero: -1 becomes 0.
        snapshot.unreadCount = std::max(0, snapshot.unreadCount);
        co_return snapshot;
    } catch (const core::ApiError&) {
    } catch (const core::SessionEnded&) {
    }
    co_return core::NotificationCenterSnapshot();
}

void Workspace::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QCoro::Task<> Workspace::openJoinedServer(QString serverId, std::optional<Server> record) {
    QPointer<Workspace> self(this);
    // A server joined while the start-up load runs (an invite link taken up
    // at sign-in) waits for it: the list it loads would drop the server, and
    // opening the first server would leave it.
    while (m_starting) {
        co_await qCoro(this, &Workspace::startupEnded);
        if (!self)
            co_return;
    }
    if (record) {
        m_servers.addServer(*record);
    } else if (!m_servers.server(serverId)) {
        const Server fetched = co_await m_api.serverApi.getServer(serverId);
        if (!self)
            co_return;
        m_servers.addServer(fetched);
    }
    m_navigation.setActiveWorkspace(NavigationStore::kServer);
    m_servers.setActiveServer(serverId);
    m_hub.joinServer(serverId);
    const QList<Channel> channels = co_await m_structure->load(serverId);
    if (!self)
        co_return;
    std::optional<QString> firstText;
    for (const Channel& channel : channels) {
        if (channel.isText()) {
            firstText = channel.id;
            break;
        }
    }
    m_servers.setActiveTextChannel(firstText);
    std::optional<QString> active = firstText;
    if (!active && !channels.isEmpty())
        active = channels.first().id;
    m_servers.setActiveChannel(active);
}

// The switch takes effect before the request, so cached channels can show at once, and a failed
// refresh leaves the server selected. No member is used after the co_await, which is why there is
// no QPointer check.
QCoro::Task<> Workspace::selectServer(QString serverId) {
    m_navigation.setActiveWorkspace(NavigationStore::kServer);
    m_servers.setActiveServer(serverId);
    m_hub.joinServer(serverId);
    try {
        co_await m_structure->refresh(serverId);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] server structure failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
}

void Workspace::openServer(const QString& serverId) {
    // An id that is not listed is ignored. The task is not awaited: it runs on by itself, and
    // selectServer handles request errors and a session end internally.
    if (m_servers.server(serverId))
        selectServer(serverId);
}

void Workspace::showFriendsOverview(bool requests) {
    m_navigation.setActiveWorkspace(NavigationStore::kFriends);
    emit friendsOverviewRequested(requests);
}

QList<SidebarMenuEntry> Workspace::railMenu(const QString& serverId) const {
    const std::optional<core::SessionUser>& user = m_session.user();
    return railMenuEntries(m_servers.server(serverId), user ? user->id : QString());
}

void Workspace::openOwnProfile() {
    const std::optional<core::SessionUser>& user = m_session.user();
    if (!user)
        return;
    // In a server, the profile shows the user as a member of it.
    m_profile->openProfile(user->id, region() == Region::Server ? activeServerId() : QString());
}

void Workspace::showHome() {
    m_navigation.setActiveWorkspace(NavigationStore::kFriends);
    // Neither a conversation nor a person selected: the most recent one.
    if (m_conversations.selectedConversationId().isEmpty() && !m_conversations.hasDraftContact() &&
        !m_conversations.conversations().isEmpty())
        m_conversations.selectConversation(m_conversations.conversations().first().id);
}

int Workspace::conversationCount() const {
    return m_conversations.rowCount();
}

// Navigation is tested first, so the friends region wins even while a server is active. The server
// stays active in the store and shows again when navigation returns to it.
Workspace::Region Workspace::region() const {
    if (m_navigation.activeWorkspace() == NavigationStore::kFriends)
        return Region::Friends;
    return m_servers.activeServerId() ? Region::Server : Region::Empty;
}

// A channel id that is unset or not cached leaves its input unset or null. The pointers lead into
// the store's lists and are meant for this one call.
ChannelContent Workspace::channelContent() const {
    const QString serverId = m_servers.activeServerIdText();
    ChannelContentInput input;
    if (const std::optional<QString>& id = m_servers.activeChannelId())
        input.activeChannel = m_servers.channel(serverId, *id);
    if (const std::optional<QString>& id = m_servers.activeTextChannelId())
        input.activeTextChannel = m_servers.channel(serverId, *id);
    return chooseChannelContent(input);
}

QString Workspace::activeServerId() const {
    return m_servers.activeServerIdText();
}

QString Workspace::activeServerName() const {
    const Server* server = m_servers.server(m_servers.activeServerIdText());
    return server ? server->name : QString();
}

// The active channel comes first and the active text channel is the fallback. With v1 active and
// t1 as text channel the result is v1; if v1 is not in the cache, it is t1. Use the pointer at
// once, before the store's channels change.
const Channel* Workspace::shownChannel() const {
    const QString serverId = m_servers.activeServerIdText();
    for (const std::optional<QString>& id :
         {m_servers.activeChannelId(), m_servers.activeTextChannelId()}) {
        if (const Channel* channel = id ? m_servers.channel(serverId, *id) : nullptr)
            return channel;
    }
    return nullptr;
}

// Names a channel only in the server region, with chat as the chosen content and a cached record;
// otherwise none, which tells the chat to show no channel. The id is copied so that the caller
// holds no pointer into the store.
std::optional<QString> Workspace::chatChannelId() const {
    if (region() != Region::Server || channelContent() != ChannelContent::Chat)
        return std::nullopt;
    const Channel* channel = shownChannel();
    return channel ? std::optional(channel->id) : std::nullopt;
}

QString Workspace::activeChannelName() const {
    const Channel* channel = shownChannel();
    return channel ? channel->name : QString();
}

QString Workspace::activeChannelTopic() const {
    // The channel's own topic; a channel without one shows the server's
    // focus line, the first topic among its text channels.
    const Channel* channel = shownChannel();
    // A topic of spaces alone counts as missing, and surrounding spaces are cut: " news " shows as
    // "news".
    if (channel && channel->topic && !channel->topic->trimmed().isEmpty())
        return channel->topic->trimmed();
    // Without a shown channel the result is empty; the focus line stands in only for a channel's
    // missing topic.
    if (!channel)
        return QString();
    return serverFocusLine(m_servers.channels(m_servers.activeServerIdText())).value_or(QString());
}

void Workspace::openChannel(const QString& channelId) {
    const Channel* channel = m_servers.channel(m_servers.activeServerIdText(), channelId);
    if (!channel)
        return;
    if (channel->isText()) {
        // Opening a text channel reads it: its count clears here at once and
        // its notifications on the service (a failure changes nothing).
        m_readStates.clearCount(channel->id);
        m_notifications.markChannelNotificationsAsRead(channel->id);
        core::fireAndForget(m_api.notificationApi.markChannelAsRead(channel->id), lcChat,
                            "[app] marking a channel's notifications read");
        m_servers.setActiveTextChannel(channel->id);
    }
    m_servers.setActiveChannel(channel->id);
}

QString Workspace::inboxTitle() const {
    // The chat:: prefix is needed: without it the name would find this member function and not the
    // free function that picks the text.
    const CatalogueText text = chat::inboxTitle(conversationCount());
    return m_localizer.translate(text.key, text.parameters);
}

QString Workspace::inboxSummary() const {
    // Voice in conversations is not counted until conversation rooms exist.
    const CatalogueText text = chat::inboxSummary(conversationCount(), 0);
    return m_localizer.translate(text.key, text.parameters);
}

QString Workspace::homeBadge() const {
    return ui::badgeText(m_notifications.unreadCount() + m_readStates.totalCount());
}

void Workspace::openNotificationTarget(const NotificationPlace& place) {
    m_notificationNavigator->openTarget(place);
}

QString Workspace::activeChannelLabel() const {
    const Channel* channel = shownChannel();
    return channel ? ui::channelLabel(channel->name, !channel->isText()) : QString();
}

QString Workspace::userInitial() const {
    // Built afresh on each call, so the initial follows the current language; the localeChanged
    // connection in the constructor makes views ask again.
    const QLocale language(core::localeTag(m_localizer.currentLocale()));
    return ui::initialOf(userName(), language);
}

QString Workspace::userName() const {
    const std::optional<core::SessionUser>& user = m_session.user();
    if (!user)
        return {};
    // Trimming serves only the test: a display name of spaces alone falls back to the user name,
    // while any other is returned with its spaces intact.
    return user->displayName.trimmed().isEmpty() ? user->username : user->displayName;
}

} // namespace parlevo::chat
