#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace parlevo::core {
class AppContext;
class ApplicationRoot;
} // namespace parlevo::core

namespace parlevo::chat {

class ChannelTreeModel;
class ConversationEventRouter;
class ConversationStore;
class DesktopTrayLink;
class NotificationEventRouter;
class NotificationStore;
class InviteCards;
class InviteOpener;
class MemberListModel;
class MessageStore;
class ReadStateStore;
class ServerEventRouter;
class NavigationStore;
class OwnPresence;
class PresencePreferenceStore;
class ServerStore;
class SocialEventRouter;
class SocialStore;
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

    struct Options {
        // Where the presence choice is kept; none means the user's config
        // folder.
        std::optional<QString> presencePreferencePath;
    };

    ChatContext(core::AppContext& context, Options options, QObject* parent = nullptr);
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
    // Friends, requests, blocks and the user search.
    SocialStore& social() const { return *m_social; }
    // The user's own presence, and the choice it is made from.
    OwnPresence& presence() const { return *m_presence; }
    PresencePreferenceStore& presencePreference() const { return *m_presencePreference; }
    // The conversation list and the friends workspace's selection.
    ConversationStore& conversations() const { return *m_conversations; }
    InviteCards& inviteCards() const { return *m_inviteCards; }
    NotificationStore& notifications() const { return *m_notifications; }

private:
    void showActiveServerInTree();
    void countUnreadMessages();
    void followNotifications();
    // The workspace the invite flows open servers in.
    Workspace* currentWorkspace() const;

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
    std::unique_ptr<PresencePreferenceStore> m_presencePreference;
    std::unique_ptr<SocialStore> m_social;
    std::unique_ptr<OwnPresence> m_presence;
    std::unique_ptr<ConversationStore> m_conversations;
    std::unique_ptr<InviteCards> m_inviteCards;
    std::unique_ptr<SocialEventRouter> m_socialEvents;
    std::unique_ptr<ConversationEventRouter> m_conversationEvents;
    std::unique_ptr<NotificationStore> m_notifications;
    std::unique_ptr<NotificationEventRouter> m_notificationEvents;
    std::unique_ptr<DesktopTrayLink> m_tray;
    std::function<void()> m_clearNotificationTarget;
    core::ApplicationRoot* m_root = nullptr;
    // The last workspace made here, for flows run without an application
    // root.
    QPointer<Workspace> m_lastWorkspace;
};

} // namespace parlevo::chat
