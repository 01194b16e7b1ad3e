#pragma once

#include "client/chat/ChannelContent.h"
#include "client/chat/ChatRecords.h"
#include "client/chat/servers/SidebarMenus.h"
#include "client/core/records/NotificationRecords.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <memory>
#include <optional>

namespace parlevo::desktop {
class DesktopBridge;
class ExternalLinkStore;
} // namespace parlevo::desktop

namespace parlevo::core {
class ApiCatalogue;
class HubClient;
class HubEventDispatcher;
class Localizer;
class RealtimeStore;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class AddServerDialog;
class InviteDialog;
class ChannelChat;
class ChannelSidebar;
class ConversationChat;
class ConversationStore;
class InviteCards;
class OwnPresence;
class ProfileCard;
class SocialStore;
class TimelineStore;
class MessageStore;
class QuickOverrideEditor;
class ServerSettings;
class ChannelTreeModel;
class InviteMemberCache;
class LatencyView;
class MemberListModel;
class NotificationCenter;
class NotificationNavigator;
class NotificationStore;
struct NotificationPlace;
class ReadStateStore;
class NavigationStore;
class ServerStore;
class ServerStructureLoader;

// The signed-in workspace: one exists from a sign-in (or a restored
// session) to the sign-out. It loads what the first screen needs, starts
// the live connection, opens the first server, and says which region shows
// what. Destroying it stops the live connection.
class Workspace : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace exists while a user is signed in.")
    Q_MOC_INCLUDE("client/chat/LatencyView.h")
    Q_MOC_INCLUDE("client/chat/chatview/ChannelChat.h")
    Q_MOC_INCLUDE("client/chat/servers/ChannelSidebar.h")
    Q_MOC_INCLUDE("client/chat/roles/QuickOverrideEditor.h")
    Q_MOC_INCLUDE("client/chat/serversettings/ServerSettings.h")
    Q_MOC_INCLUDE("client/chat/servers/ChannelTreeModel.h")
    Q_MOC_INCLUDE("client/chat/servers/MemberListModel.h")
    Q_MOC_INCLUDE("client/chat/social/SocialStore.h")
    Q_MOC_INCLUDE("client/chat/social/OwnPresence.h")
    Q_MOC_INCLUDE("client/chat/social/ProfileCard.h")
    Q_MOC_INCLUDE("client/chat/conversations/ConversationStore.h")
    Q_MOC_INCLUDE("client/chat/conversations/ConversationChat.h")
    Q_MOC_INCLUDE("client/chat/notifications/NotificationCenter.h")
    Q_MOC_INCLUDE("client/chat/servers/AddServerDialog.h")
    Q_MOC_INCLUDE("client/chat/servers/InviteDialog.h")
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QObject* servers READ serversObject CONSTANT)
    Q_PROPERTY(QObject* navigation READ navigationObject CONSTANT)
    Q_PROPERTY(parlevo::chat::ChannelTreeModel* channelTree READ channelTree CONSTANT)
    Q_PROPERTY(parlevo::chat::ChannelSidebar* sidebar READ sidebar CONSTANT)
    Q_PROPERTY(parlevo::chat::ServerSettings* settings READ settings CONSTANT)
    Q_PROPERTY(parlevo::chat::QuickOverrideEditor* quickOverrides READ quickOverrides CONSTANT)
    Q_PROPERTY(parlevo::chat::MemberListModel* members READ members CONSTANT)
    Q_PROPERTY(parlevo::chat::LatencyView* latency READ latency CONSTANT)
    Q_PROPERTY(parlevo::chat::ChannelChat* chat READ chat CONSTANT)
    Q_PROPERTY(parlevo::chat::SocialStore* social READ social CONSTANT)
    Q_PROPERTY(parlevo::chat::OwnPresence* presence READ presence CONSTANT)
    Q_PROPERTY(parlevo::chat::ProfileCard* profile READ profile CONSTANT)
    Q_PROPERTY(parlevo::chat::ConversationStore* conversations READ conversations CONSTANT)
    Q_PROPERTY(parlevo::chat::ConversationChat* conversation READ conversation CONSTANT)
    Q_PROPERTY(
        parlevo::chat::NotificationCenter* notificationCenter READ notificationCenter CONSTANT)
    Q_PROPERTY(parlevo::chat::AddServerDialog* addServer READ addServer CONSTANT)
    Q_PROPERTY(parlevo::chat::InviteDialog* invites READ invites CONSTANT)
    Q_PROPERTY(Region region READ region NOTIFY layoutChanged)
    Q_PROPERTY(Content channelContent READ content NOTIFY layoutChanged)
    Q_PROPERTY(QString activeServerId READ activeServerId NOTIFY layoutChanged)
    Q_PROPERTY(QString activeServerName READ activeServerName NOTIFY layoutChanged)
    Q_PROPERTY(QString activeChannelName READ activeChannelName NOTIFY layoutChanged)
    Q_PROPERTY(QString activeChannelLabel READ activeChannelLabel NOTIFY layoutChanged)
    Q_PROPERTY(QString activeChannelTopic READ activeChannelTopic NOTIFY layoutChanged)
    Q_PROPERTY(QString homeBadge READ homeBadge NOTIFY countsChanged)
    Q_PROPERTY(int conversationCount READ conversationCount NOTIFY countsChanged)
    Q_PROPERTY(QString inboxTitle READ inboxTitle NOTIFY inboxTextsChanged)
    Q_PROPERTY(QString inboxSummary READ inboxSummary NOTIFY inboxTextsChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userChanged)
    Q_PROPERTY(QString userInitial READ userInitial NOTIFY userChanged)

public:
    // Which workspace the centre shows: friends and conversations, an open
    // server, or nothing (no server is open).
    enum class Region { Friends, Server, Empty };
    Q_ENUM(Region)
    // ChannelContent, for QML.
    enum class Content { ScreenShare, VoiceRoom, Chat, Waiting };
    Q_ENUM(Content)

    // What the workspace works with; all of it outlives the workspace.
    struct Services {
        core::ApiCatalogue& api;
        core::HubClient& hub;
        core::HubEventDispatcher& hubEvents;
        core::RealtimeStore& realtime;
        core::SessionStore& session;
        core::Localizer& localizer;
        ServerStore& servers;
        NavigationStore& navigation;
        ChannelTreeModel& channelTree;
        MemberListModel& members;
        ReadStateStore& readStates;
        core::ToastStore& toasts;
        MessageStore& messages;
        desktop::ExternalLinkStore& externalLinks;
        SocialStore& social;
        OwnPresence& presence;
        ConversationStore& conversations;
        TimelineStore& conversationTimelines;
        InviteCards& inviteCards;
        NotificationStore& notifications;
        // Where invite links point.
        QUrl webOrigin;
        // The desktop host: storage uploads and saving attachments.
        desktop::DesktopBridge& desktop;
    };

    explicit Workspace(Services services, QObject* parent = nullptr);
    ~Workspace() override;

    // The start-up load; the view shows the loading screen until it ends.
    QCoro::Task<> start();

    bool isLoading() const { return m_loading; }
    QObject* serversObject() const;
    QObject* navigationObject() const;
    ChannelTreeModel* channelTree() const { return &m_channelTree; }
    // The open server's sidebar actions and rules.
    ChannelSidebar* sidebar() const { return m_sidebar.get(); }
    // The open server's settings and their editors.
    ServerSettings* settings() const { return m_settings.get(); }
    // The permission rules of one category or channel, from its menu.
    QuickOverrideEditor* quickOverrides() const { return m_quickOverrides.get(); }
    MemberListModel* members() const { return &m_members; }
    LatencyView* latency() const { return m_latency.get(); }
    // The chat view of the channel the centre shows.
    ChannelChat* chat() const { return m_chat.get(); }
    SocialStore* social() const { return &m_social; }
    OwnPresence* presence() const { return &m_presence; }
    // The profile dialog.
    ProfileCard* profile() const { return m_profile.get(); }
    ConversationStore* conversations() const { return &m_conversations; }
    // The conversation view of the friends workspace.
    ConversationChat* conversation() const { return m_conversation.get(); }
    NotificationCenter* notificationCenter() const { return m_notificationCenter.get(); }
    // Creating a server or joining one by invite.
    AddServerDialog* addServer() const { return m_addServer.get(); }
    // "Create invite" of the open server.
    InviteDialog* invites() const { return m_invites.get(); }
    ServerStructureLoader& structure() const { return *m_structure; }
    Region region() const;
    ChannelContent channelContent() const;
    Content content() const { return static_cast<Content>(channelContent()); }
    QString activeServerId() const;
    QString activeServerName() const;
    // The channel the centre shows (the active one, else the active text
    // channel): its name, and its own topic (empty when it has none).
    QString activeChannelName() const;
    QString activeChannelTopic() const;
    // The home button's badge: unread notifications and unread channel
    // messages together, "99+" above 99, empty at none.
    QString homeBadge() const;
    int conversationCount() const;
    // In the interface language.
    QString inboxTitle() const;
    QString inboxSummary() const;
    QString userName() const;
    QString userInitial() const;
    QString activeChannelLabel() const;

    // A server the user has just joined: listed (fetched when unknown and no
    // record came with it), opened, joined on the hub, its channels loaded.
    QCoro::Task<> openJoinedServer(QString serverId, std::optional<Server> record);
    QCoro::Task<> selectServer(QString serverId);
    // Where a clicked operating-system notification points.
    void openNotificationTarget(const NotificationPlace& place);

    Q_INVOKABLE void openServer(const QString& serverId);
    // The menu of a server's button in the rail.
    Q_INVOKABLE QList<parlevo::chat::SidebarMenuEntry> railMenu(const QString& serverId) const;
    Q_INVOKABLE void showHome();
    // The friends overview of the home workspace, on the incoming requests
    // or on the friends.
    void showFriendsOverview(bool requests);
    // The user's own profile (the dock's avatar).
    Q_INVOKABLE void openOwnProfile();
    Q_INVOKABLE void openChannel(const QString& channelId);

signals:
    void loadingChanged();
    // The unread notification, message and conversation counts.
    void countsChanged();
    // The inbox texts: with the conversation count or the language.
    void inboxTextsChanged();
    void layoutChanged();
    void userChanged();
    // The home workspace is to show its friends overview.
    void friendsOverviewRequested(bool requests);
    // The start-up load ended, whether or not it got everything.
    void startupEnded();

private:
    QCoro::Task<std::optional<QList<Server>>> loadServers();
    QCoro::Task<core::NotificationCenterSnapshot> loadNotificationSnapshot();
    const Channel* shownChannel() const;
    // The text channel whose chat the centre shows, if any.
    std::optional<QString> chatChannelId() const;
    void setLoading(bool loading);

    core::ApiCatalogue& m_api;
    core::HubClient& m_hub;
    core::SessionStore& m_session;
    core::Localizer& m_localizer;
    ServerStore& m_servers;
    NavigationStore& m_navigation;
    ChannelTreeModel& m_channelTree;
    MemberListModel& m_members;
    ReadStateStore& m_readStates;
    SocialStore& m_social;
    OwnPresence& m_presence;
    ConversationStore& m_conversations;
    std::unique_ptr<LatencyView> m_latency;
    std::unique_ptr<ServerStructureLoader> m_structure;
    std::unique_ptr<InviteMemberCache> m_inviteMembers;
    // After the structure loader, which it reloads through.
    std::unique_ptr<ChannelSidebar> m_sidebar;
    std::unique_ptr<ServerSettings> m_settings;
    std::unique_ptr<QuickOverrideEditor> m_quickOverrides;
    std::unique_ptr<ChannelChat> m_chat;
    std::unique_ptr<ConversationChat> m_conversation;
    std::unique_ptr<ProfileCard> m_profile;
    NotificationStore& m_notifications;
    std::unique_ptr<NotificationNavigator> m_notificationNavigator;
    std::unique_ptr<NotificationCenter> m_notificationCenter;
    std::unique_ptr<AddServerDialog> m_addServer;
    std::unique_ptr<InviteDialog> m_invites;
    bool m_loading = true;
    // While start() runs.
    bool m_starting = false;
};

} // namespace parlevo::chat
