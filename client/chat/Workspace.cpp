#include "client/chat/Workspace.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/ConversationSelection.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/ServerStore.h"
#include "client/core/ApiCatalogue.h"
#include "client/core/ApiError.h"
#include "client/core/AppContext.h"
#include "client/core/HubClient.h"
#include "client/core/HubEventDispatcher.h"
#include "client/core/HubLatencyIndicator.h"
#include "client/core/Localizer.h"
#include "client/core/RealtimeStore.h"
#include "client/core/SessionStore.h"
#include "client/core/UiLocale.h"
#include "client/core/async/FireAndForget.h"
#include "client/ui/DisplayText.h"

#include <QPointer>

#include <utility>

namespace parlevo::chat {
namespace {

const QString kCreateInvites = QStringLiteral("CreateInvites");

// Events after which a server's structure is fetched again.
bool changesServerStructure(const QString& event) {
    return event == u"ChannelLayoutChanged" || event == u"ServerRolesChanged" ||
           event == u"ServerMembersChanged" || event == u"ServerUpdated";
}

} // namespace

Workspace::Workspace(core::AppContext& context, ServerStore& servers, NavigationStore& navigation,
                     QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_servers(servers)
    , m_navigation(navigation) {
    connect(&m_servers, &ServerStore::activeServerChanged, this, &Workspace::layoutChanged);
    connect(&m_servers, &ServerStore::activeChannelChanged, this, &Workspace::layoutChanged);
    connect(&m_servers, &ServerStore::channelsChanged, this, &Workspace::layoutChanged);
    connect(&m_servers, &ServerStore::countChanged, this, &Workspace::layoutChanged);
    connect(&m_navigation, &NavigationStore::activeWorkspaceChanged, this,
            &Workspace::layoutChanged);
    connect(&m_context.session(), &core::SessionStore::userChanged, this, &Workspace::userChanged);
    // The initial is upper-cased by the interface language's rules.
    connect(&m_context.localizer(), &core::Localizer::localeChanged, this, &Workspace::userChanged);
    connect(&m_context.realtime(), &core::RealtimeStore::statusChanged, this,
            &Workspace::latencyChanged);
    connect(&m_context.realtime(), &core::RealtimeStore::latencyMsChanged, this,
            &Workspace::latencyChanged);
    connect(&m_context.hubEvents(), &core::HubEventDispatcher::eventDispatched, this,
            &Workspace::applyHubEvent);
    connect(&m_servers, &QAbstractItemModel::modelReset, this, &Workspace::cacheInviteMembers);
    connect(&m_servers, &QAbstractItemModel::rowsInserted, this, &Workspace::cacheInviteMembers);
}

Workspace::~Workspace() {
    // The live connection belongs to the signed-in workspace.
    m_context.hub().stopSignalR();
}

QObject* Workspace::serversObject() const {
    return &m_servers;
}

QObject* Workspace::navigationObject() const {
    return &m_navigation;
}

QCoro::Task<> Workspace::start() {
    QPointer<Workspace> self(this);
    // Started together, awaited in turn: the four loads run side by side.
    QCoro::Task<std::optional<QList<Server>>> serversLoad = loadServers();
    QCoro::Task<int> notificationsLoad = loadNotificationSnapshot();
    QCoro::Task<QJsonValue> friendsLoad = loadFriendsOverview();
    QCoro::Task<QJsonArray> conversationsLoad = loadConversations();
    const std::optional<QList<Server>> servers = co_await serversLoad;
    const int unread = co_await notificationsLoad;
    const QJsonValue friends = co_await friendsLoad;
    const QJsonArray conversations = co_await conversationsLoad;
    if (!self)
        co_return;
    m_friendsOverview = friends;
    m_conversations = conversations;
    emit countsChanged();
    m_navigation.setSelectedConversationId(
        defaultConversationId(m_conversations, m_navigation.selectedConversationId()));

    if (servers) {
        if (std::exchange(m_unreadNotificationCount, unread) != unread)
            emit countsChanged();
        m_servers.setServers(*servers);
        try {
            co_await m_context.hub().startSignalR();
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
        const QJsonValue list = co_await m_context.api().serverApi.getAll();
        std::optional<QList<Server>> servers = recordsFromJson<Server>(list);
        co_return servers;
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] server list failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
    co_return std::nullopt;
}

QCoro::Task<int> Workspace::loadNotificationSnapshot() {
    try {
        const int unread = co_await m_context.api().notificationApi.getUnreadCount();
        co_return std::max(0, unread);
    } catch (const core::ApiError&) {
    } catch (const core::SessionEnded&) {
    }
    co_return 0;
}

QCoro::Task<QJsonValue> Workspace::loadFriendsOverview() {
    try {
        const QJsonValue overview = co_await m_context.api().friendsApi.getOverview();
        co_return overview.isObject() ? overview : QJsonValue(QJsonObject());
    } catch (const core::ApiError&) {
    } catch (const core::SessionEnded&) {
    }
    co_return QJsonValue(QJsonObject());
}

QCoro::Task<QJsonArray> Workspace::loadConversations() {
    try {
        const QJsonValue list = co_await m_context.api().conversationApi.getAll();
        co_return list.toArray();
    } catch (const core::ApiError&) {
    } catch (const core::SessionEnded&) {
    }
    co_return QJsonArray();
}

void Workspace::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QCoro::Task<> Workspace::openJoinedServer(QString serverId, std::optional<Server> record) {
    QPointer<Workspace> self(this);
    if (record) {
        m_servers.addServer(*record);
    } else if (!m_servers.server(serverId)) {
        const QJsonValue fetched = co_await m_context.api().serverApi.getServer(serverId);
        if (!self)
            co_return;
        if (std::optional<Server> server = Server::fromJson(fetched))
            m_servers.addServer(*server);
    }
    m_navigation.setActiveWorkspace(NavigationStore::kServer);
    m_servers.setActiveServer(serverId);
    m_context.hub().joinServer(serverId);
    const QList<Channel> channels = co_await loadServerStructure(serverId);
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

QCoro::Task<> Workspace::selectServer(QString serverId) {
    m_navigation.setActiveWorkspace(NavigationStore::kServer);
    m_servers.setActiveServer(serverId);
    m_context.hub().joinServer(serverId);
    try {
        co_await refreshServerStructure(serverId);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] server structure failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
}

QCoro::Task<QList<Channel>> Workspace::loadServerStructure(QString serverId) {
    QPointer<Workspace> self(this);
    QCoro::Task<QJsonValue> serverLoad = m_context.api().serverApi.getServer(serverId);
    QCoro::Task<QJsonValue> channelsLoad = m_context.api().serverApi.getChannels(serverId);
    const QJsonValue server = co_await serverLoad;
    const QJsonValue channelList = co_await channelsLoad;
    QList<Channel> channels = recordsFromJson<Channel>(channelList);
    if (self) {
        if (std::optional<Server> record = Server::fromJson(server))
            m_servers.updateServer(*record);
        m_servers.setChannels(serverId, channels);
    }
    co_return channels;
}

QCoro::Task<> Workspace::refreshServerStructure(QString serverId) {
    QPointer<Workspace> self(this);
    const QList<Channel> channels = co_await loadServerStructure(serverId);
    if (!self || m_servers.activeServerId() != serverId)
        co_return;
    std::optional<QString> firstText;
    QSet<QString> textIds, allIds;
    for (const Channel& channel : channels) {
        allIds.insert(channel.id);
        if (channel.isText()) {
            textIds.insert(channel.id);
            if (!firstText)
                firstText = channel.id;
        }
    }
    const std::optional<QString>& activeText = m_servers.activeTextChannelId();
    if (!activeText || !textIds.contains(*activeText))
        m_servers.setActiveTextChannel(firstText);
    const std::optional<QString>& active = m_servers.activeChannelId();
    if (!active || !allIds.contains(*active))
        m_servers.setActiveChannel(firstText);
}

void Workspace::applyHubEvent(const QString& name, const QJsonObject& payload) {
    if (!changesServerStructure(name))
        return;
    const QString serverId = payload.value(u"serverId").toString();
    if (!m_servers.server(serverId))
        return;
    if (m_structureQueued.isEmpty())
        QMetaObject::invokeMethod(this, &Workspace::refreshQueuedStructures, Qt::QueuedConnection);
    m_structureQueued.insert(serverId);
}

void Workspace::refreshQueuedStructures() {
    const QSet<QString> queued = std::exchange(m_structureQueued, {});
    for (const QString& serverId : queued) {
        m_structureRefreshes[serverId].request([self = QPointer<Workspace>(this), serverId] {
            return refreshStructureQuietly(self, serverId);
        });
    }
}

QCoro::Task<> Workspace::refreshStructureQuietly(QPointer<Workspace> self, QString serverId) {
    if (!self || !self->m_servers.server(serverId))
        co_return;
    try {
        co_await self->refreshServerStructure(serverId);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] server structure refresh failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
}

void Workspace::openServer(const QString& serverId) {
    if (m_servers.server(serverId))
        selectServer(serverId);
}

void Workspace::showHome() {
    m_navigation.setActiveWorkspace(NavigationStore::kFriends);
    if (m_navigation.selectedConversationId().isEmpty())
        m_navigation.setSelectedConversationId(defaultConversationId(m_conversations, {}));
}

QString Workspace::region() const {
    if (m_navigation.activeWorkspace() == NavigationStore::kFriends)
        return QStringLiteral("friends");
    return m_servers.activeServerId() ? QStringLiteral("server") : QStringLiteral("empty");
}

ChannelContent Workspace::channelContent() const {
    const QString serverId = m_servers.activeServerIdText();
    ChannelContentInput input;
    if (const std::optional<QString>& id = m_servers.activeChannelId())
        input.activeChannel = m_servers.channel(serverId, *id);
    if (const std::optional<QString>& id = m_servers.activeTextChannelId())
        input.activeTextChannel = m_servers.channel(serverId, *id);
    return chooseChannelContent(input);
}

QString Workspace::activeServerName() const {
    const Server* server = m_servers.server(m_servers.activeServerIdText());
    return server ? server->name : QString();
}

const Channel* Workspace::shownChannel() const {
    const QString serverId = m_servers.activeServerIdText();
    for (const std::optional<QString>& id :
         {m_servers.activeChannelId(), m_servers.activeTextChannelId()}) {
        if (const Channel* channel = id ? m_servers.channel(serverId, *id) : nullptr)
            return channel;
    }
    return nullptr;
}

QString Workspace::activeChannelName() const {
    const Channel* channel = shownChannel();
    return channel ? channel->name : QString();
}

QString Workspace::activeChannelTopic() const {
    // The channel's own topic; a channel without one shows the server's
    // focus line, the first topic among its text channels.
    const Channel* channel = shownChannel();
    if (channel && channel->topic && !channel->topic->trimmed().isEmpty())
        return channel->topic->trimmed();
    if (!channel)
        return QString();
    return serverFocusLine(m_servers.channels(m_servers.activeServerIdText())).value_or(QString());
}

QVariantList Workspace::channelList() const {
    QVariantList list;
    const QString serverId = m_servers.activeServerIdText();
    const QString shown = m_servers.activeChannelIdText();
    for (const Channel& channel : m_servers.channels(serverId)) {
        list.append(QVariantMap{
            {QStringLiteral("id"), channel.id},
            {QStringLiteral("name"), channel.name},
            {QStringLiteral("label"), ui::channelLabel(channel.name, !channel.isText())},
            {QStringLiteral("type"),
             channel.isText() ? QStringLiteral("text") : QStringLiteral("voice")},
            {QStringLiteral("active"), channel.id == shown}});
    }
    return list;
}

void Workspace::openChannel(const QString& channelId) {
    const Channel* channel = m_servers.channel(m_servers.activeServerIdText(), channelId);
    if (!channel)
        return;
    if (channel->isText())
        m_servers.setActiveTextChannel(channel->id);
    m_servers.setActiveChannel(channel->id);
}

QString Workspace::unreadNotificationBadge() const {
    return ui::badgeText(m_unreadNotificationCount);
}

QString Workspace::activeChannelLabel() const {
    const Channel* channel = shownChannel();
    return channel ? ui::channelLabel(channel->name, !channel->isText()) : QString();
}

QString Workspace::userInitial() const {
    const QLocale language(core::localeTag(m_context.localizer().currentLocale()));
    return ui::initialOf(userName(), language);
}

QString Workspace::userName() const {
    const std::optional<core::SessionUser>& user = m_context.session().user();
    if (!user)
        return {};
    return user->displayName.trimmed().isEmpty() ? user->username : user->displayName;
}

namespace {

core::HubLatencyIndicator latencyOf(const core::RealtimeStore& realtime) {
    return core::HubLatencyIndicator::of(realtime.status(), realtime.latencyMs());
}

} // namespace

int Workspace::latencyBars() const {
    return latencyOf(m_context.realtime()).bars;
}

QString Workspace::latencyVariant() const {
    switch (latencyOf(m_context.realtime()).variant) {
    case core::HubLatencyIndicator::Variant::Offline:
        return QStringLiteral("offline");
    case core::HubLatencyIndicator::Variant::Online:
        return QStringLiteral("online");
    case core::HubLatencyIndicator::Variant::Neutral:
        break;
    }
    return QStringLiteral("neutral");
}

QString Workspace::latencyTooltip() const {
    return latencyOf(m_context.realtime()).tooltip;
}

void Workspace::cacheInviteMembers() {
    // Invite menus list the members who are already in each server. A fetch
    // still running for an older list is overtaken: its answer is dropped and
    // the server is asked again for this list.
    const quint64 generation = ++m_serverListGeneration;
    for (const Server& server : m_servers.servers()) {
        if (!server.currentUserPermissions.contains(kCreateInvites) ||
            m_servers.hasMembers(server.id))
            continue;
        const auto requested = m_memberCacheRequested.constFind(server.id);
        if (requested != m_memberCacheRequested.constEnd() && *requested == generation)
            continue;
        m_memberCacheRequested.insert(server.id, generation);
        const auto fetch = [](QPointer<Workspace> self, QString serverId,
                              quint64 generation) -> QCoro::Task<> {
            try {
                const QJsonValue members =
                    co_await self->m_context.api().serverApi.getMembers(serverId);
                if (self && self->m_serverListGeneration == generation)
                    self->m_servers.setMembers(serverId, members.toArray());
            } catch (const core::ApiError& error) {
                // The invite menu asks again with the next server-list change.
                qCInfo(lcChat) << "[app] members for invites not fetched:" << error.code;
            }
            // Only this fetch's own mark: a newer one may have replaced it.
            if (self && self->m_memberCacheRequested.value(serverId) == generation)
                self->m_memberCacheRequested.remove(serverId);
        };
        core::fireAndForget(fetch(this, server.id, generation), lcChat,
                            "[app] fetching members for invites");
    }
}

} // namespace parlevo::chat
