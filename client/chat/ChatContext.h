#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace parlevo::core {
class AppContext;
class ApplicationRoot;
} // namespace parlevo::core

namespace parlevo::chat {

class ChannelTreeModel;
class InviteOpener;
class MemberListModel;
class MessageStore;
class ReadStateStore;
class ServerEventRouter;
class NavigationStore;
class ServerStore;
class TimelineEventRouter;
class TimelineStore;
class Workspace;

// The chat features' stores and flows for the whole run: it hands the
// application root the signed-in workspace and the invite opener.
class ChatContext : public QObject {
    Q_OBJECT

public:
    static inline const QString kWorkspaceView =
        QStringLiteral("qrc:/qt/qml/Parlevo/Chat/qml/MainView.qml");

    explicit ChatContext(core::AppContext& context, QObject* parent = nullptr);
    ~ChatContext() override;

    // A signed-in workspace over this context's stores (not started).
    std::unique_ptr<Workspace> createWorkspace();
    // Gives the root its workspace factory and invite opener.
    void attach(core::ApplicationRoot& root);

    ServerStore& servers() const { return *m_servers; }
    // The open server's channel sidebar.
    ChannelTreeModel& channelTree() const { return *m_channelTree; }
    // The open server's members.
    MemberListModel& members() const { return *m_members; }
    ReadStateStore& readStates() const { return *m_readStates; }
    NavigationStore& navigation() const { return *m_navigation; }
    InviteOpener& invites() const { return *m_invites; }
    // Channel timelines, and the conversations' timelines beside them.
    MessageStore& messages() const { return *m_messages; }
    TimelineStore& conversationTimelines() const { return *m_conversationTimelines; }

private:
    void showActiveServerInTree();
    void countUnreadMessages();

    core::AppContext& m_context;
    std::unique_ptr<ServerStore> m_servers;
    std::unique_ptr<ChannelTreeModel> m_channelTree;
    std::unique_ptr<MemberListModel> m_members;
    std::unique_ptr<ReadStateStore> m_readStates;
    std::unique_ptr<NavigationStore> m_navigation;
    std::unique_ptr<InviteOpener> m_invites;
    std::unique_ptr<ServerEventRouter> m_serverEvents;
    std::unique_ptr<MessageStore> m_messages;
    std::unique_ptr<TimelineStore> m_conversationTimelines;
    std::unique_ptr<TimelineEventRouter> m_timelineEvents;
    core::ApplicationRoot* m_root = nullptr;
};

} // namespace parlevo::chat
