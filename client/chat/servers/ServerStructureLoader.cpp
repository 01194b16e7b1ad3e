#include "client/chat/servers/ServerStructureLoader.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/ServerStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/ServerApi.h"
#include "client/core/hub/HubEventDispatcher.h"

namespace parlevo::chat {

ServerStructureLoader::ServerStructureLoader(core::ServerApi& api, ServerStore& servers,
                                             core::HubEventDispatcher& events, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_servers(servers) {
    connect(&events, &core::HubEventDispatcher::serverStructureChanged, this,
            [this](const QString& serverId) {
                if (m_servers.server(serverId))
                    m_queue.add(serverId);
            });
}

QCoro::Task<QList<Channel>> ServerStructureLoader::load(QString serverId) {
    QPointer<ServerStructureLoader> self(this);
    // Started together, awaited in turn; any failure fails the whole load
    // before anything is stored.
    QCoro::Task<Server> serverLoad = m_api.getServer(serverId);
    QCoro::Task<QList<ChannelCategory>> categoriesLoad = m_api.getChannelCategories(serverId);
    QCoro::Task<QList<Channel>> channelsLoad = m_api.getChannels(serverId);
    QCoro::Task<QList<ServerMember>> membersLoad = m_api.getMembers(serverId);
    QCoro::Task<MemberDirectoryPage> directoryLoad = m_api.getMemberDirectoryPage(serverId);
    QCoro::Task<QList<core::ReadStateSnapshot>> readStatesLoad =
        m_api.getChannelReadStates(serverId);
    QCoro::Task<QList<Role>> rolesLoad = m_api.getRoles(serverId);
    QCoro::Task<QList<ServerCommand>> commandsLoad = m_api.getCommands(serverId);
    QCoro::Task<QList<core::VoiceChannelState>> voiceLoad = m_api.getVoiceState(serverId);
    const Server server = co_await serverLoad;
    QList<ChannelCategory> categories = co_await categoriesLoad;
    QList<Channel> channels = co_await channelsLoad;
    QList<ServerMember> members = co_await membersLoad;
    MemberDirectoryPage directory = co_await directoryLoad;
    QList<core::ReadStateSnapshot> readStates = co_await readStatesLoad;
    QList<Role> roles = co_await rolesLoad;
    QList<ServerCommand> commands = co_await commandsLoad;
    QList<core::VoiceChannelState> voice = co_await voiceLoad;
    if (!self)
        co_return channels;
    m_servers.updateServer(server);
    m_servers.setStructure(serverId, std::move(categories), channels);
    m_servers.setMembers(serverId, std::move(members));
    m_servers.setMemberDirectoryPage(serverId, std::move(directory));
    m_servers.setRoles(serverId, std::move(roles));
    m_servers.setCommands(serverId, std::move(commands));
    emit readStatesLoaded(serverId, channels, readStates);
    m_servers.setVoiceStates(serverId, std::move(voice));
    co_return channels;
}

QCoro::Task<> ServerStructureLoader::refresh(QString serverId) {
    QPointer<ServerStructureLoader> self(this);
    const QList<Channel> channels = co_await load(serverId);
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

void ServerStructureLoader::refreshQueued(const QSet<QString>& serverIds) {
    for (const QString& serverId : serverIds) {
        m_refreshes[serverId].request([self = QPointer<ServerStructureLoader>(this), serverId] {
            return refreshQuietly(self, serverId);
        });
    }
}

QCoro::Task<> ServerStructureLoader::reload(QString serverId) {
    try {
        co_await load(serverId);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] server structure reload failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
}

QCoro::Task<> ServerStructureLoader::refreshQuietly(QPointer<ServerStructureLoader> self,
                                                    QString serverId) {
    if (!self || !self->m_servers.server(serverId))
        co_return;
    try {
        co_await self->refresh(serverId);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] server structure refresh failed:" << error.code;
    } catch (const core::SessionEnded&) {
    }
}

} // namespace parlevo::chat
