#include "client/chat/ChatContext.h"

#include "client/app/shell/ApplicationRoot.h"
#include "client/chat/InviteOpener.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/ServerStore.h"
#include "client/chat/Workspace.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/chat/servers/MemberListModel.h"
#include "client/chat/servers/ReadStateStore.h"
#include "client/chat/servers/ServerEventRouter.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/chat/timeline/TimelineEventRouter.h"
#include "client/core/AppContext.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"

#include <algorithm>

namespace parlevo::chat {

ChatContext::ChatContext(core::AppContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_servers(std::make_unique<ServerStore>())
    , m_channelTree(std::make_unique<ChannelTreeModel>())
    , m_members(std::make_unique<MemberListModel>(*m_servers))
    , m_readStates(std::make_unique<ReadStateStore>())
    , m_navigation(std::make_unique<NavigationStore>())
    , m_messages(std::make_unique<MessageStore>())
    , m_conversationTimelines(
          std::make_unique<TimelineStore>(TimelineStore::Keying::Conversation)) {
    showActiveServerInTree();
    countUnreadMessages();
    m_invites = std::make_unique<InviteOpener>(context, [this]() -> Workspace* {
        return m_root ? qobject_cast<Workspace*>(m_root->workspace()) : nullptr;
    });
    m_serverEvents = std::make_unique<ServerEventRouter>(context.hubEvents(), context.hub(),
                                                         context.session(), *m_servers);
    m_timelineEvents = std::make_unique<TimelineEventRouter>(context.hubEvents(), *m_messages,
                                                             *m_conversationTimelines);
    context.logoutSequence().addAction(core::LogoutSequence::Stage::ResetStores, [this] {
        m_servers->reset();
        m_readStates->reset();
        m_navigation->reset();
        m_messages->reset();
        m_conversationTimelines->reset();
    });
}

ChatContext::~ChatContext() = default;

void ChatContext::countUnreadMessages() {
    ReadStateStore& readStates = *m_readStates;
    core::SessionStore& session = m_context.session();
    connect(&m_context.hubEvents(), &core::HubEventDispatcher::messageCreated, &readStates,
            [&readStates, &session](const core::Message& message) {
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
    servers.setUnreadSource([&servers, &readStates](const QString& serverId) {
        const QList<Channel> channels = servers.channels(serverId);
        return std::any_of(channels.cbegin(), channels.cend(), [&readStates](const Channel& c) {
            return c.isText() && readStates.count(c.id) > 0;
        });
    });
    connect(&readStates, &ReadStateStore::countChanged, &servers,
            [&servers](const QString& channelId) {
                servers.unreadChanged(servers.serverOfChannel(channelId));
            });
    connect(&servers, &ServerStore::channelsChanged, &servers, &ServerStore::unreadChanged);
}

void ChatContext::showActiveServerInTree() {
    ServerStore& servers = *m_servers;
    ChannelTreeModel& tree = *m_channelTree;
    const auto show = [&servers, &tree] {
        const QString serverId = servers.activeServerIdText();
        if (serverId.isEmpty())
            tree.clear();
        else
            tree.setStructure(serverId, servers.categories(serverId), servers.channels(serverId));
        tree.setActiveChannelId(servers.activeChannelId());
    };
    connect(&servers, &ServerStore::activeServerChanged, &tree, show);
    connect(&servers, &ServerStore::channelsChanged, &tree,
            [&servers, show](const QString& serverId) {
                if (serverId == servers.activeServerIdText())
                    show();
            });
    connect(&servers, &ServerStore::activeChannelChanged, &tree,
            [&servers, &tree] { tree.setActiveChannelId(servers.activeChannelId()); });
    // The voice channels show who was in them at the last structure load.
    const auto participants = [&servers](const QString& channelId) {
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
                if (serverId == servers.activeServerIdText())
                    tree.setParticipantSource(participants);
            });
    // Equal positions are ordered by id in the interface language.
    core::Localizer& localizer = m_context.localizer();
    const auto collate = [&localizer](const QString& a, const QString& b) {
        return localizer.compareText(a, b);
    };
    tree.setIdComparator(collate);
    connect(&localizer, &core::Localizer::localeChanged, &tree,
            [&tree, collate] { tree.setIdComparator(collate); });
}

std::unique_ptr<Workspace> ChatContext::createWorkspace() {
    return std::make_unique<Workspace>(Workspace::Services{
        m_context.api(), m_context.hub(), m_context.hubEvents(), m_context.realtime(),
        m_context.session(), m_context.localizer(), *m_servers, *m_navigation, *m_channelTree,
        *m_members, *m_readStates, m_context.toasts(), *m_messages, m_context.externalLinks()});
}

void ChatContext::attach(core::ApplicationRoot& root) {
    m_root = &root;
    root.setWorkspace(kWorkspaceView, [this]() -> std::unique_ptr<QObject> {
        std::unique_ptr<Workspace> workspace = createWorkspace();
        workspace->start();
        return workspace;
    });
    root.setInviteOpener([this](const QString& code) { m_invites->openInvite(code); });
}

} // namespace parlevo::chat
