#pragma once

#include "client/chat/ChannelContent.h"
#include "client/chat/ChatRecords.h"
#include "client/core/SingleFlight.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <qcoro/qcorotask.h>

#include <map>
#include <optional>

namespace parlevo::core {
class AppContext;
}

namespace parlevo::chat {

class NavigationStore;
class ServerStore;

// The signed-in workspace: one exists from a sign-in (or a restored
// session) to the sign-out. It loads what the first screen needs, starts
// the live connection, opens the first server, and says which region shows
// what. Destroying it stops the live connection.
class Workspace : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(QObject* servers READ serversObject CONSTANT)
    Q_PROPERTY(QObject* navigation READ navigationObject CONSTANT)
    Q_PROPERTY(QString region READ region NOTIFY layoutChanged)
    Q_PROPERTY(QString channelContent READ channelContentText NOTIFY layoutChanged)
    Q_PROPERTY(QString activeServerName READ activeServerName NOTIFY layoutChanged)
    Q_PROPERTY(QString activeChannelName READ activeChannelName NOTIFY layoutChanged)
    Q_PROPERTY(QString activeChannelLabel READ activeChannelLabel NOTIFY layoutChanged)
    Q_PROPERTY(QString activeChannelTopic READ activeChannelTopic NOTIFY layoutChanged)
    Q_PROPERTY(int unreadNotificationCount READ unreadNotificationCount NOTIFY countsChanged)
    Q_PROPERTY(QString unreadNotificationBadge READ unreadNotificationBadge NOTIFY countsChanged)
    Q_PROPERTY(int conversationCount READ conversationCount NOTIFY countsChanged)
    Q_PROPERTY(QVariantList channels READ channelList NOTIFY layoutChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userChanged)
    Q_PROPERTY(QString userInitial READ userInitial NOTIFY userChanged)
    Q_PROPERTY(int latencyBars READ latencyBars NOTIFY latencyChanged)
    Q_PROPERTY(QString latencyVariant READ latencyVariant NOTIFY latencyChanged)
    Q_PROPERTY(QString latencyTooltip READ latencyTooltip NOTIFY latencyChanged)

public:
    Workspace(core::AppContext& context, ServerStore& servers, NavigationStore& navigation,
              QObject* parent = nullptr);
    ~Workspace() override;

    // The start-up load; the view shows the loading screen until it ends.
    QCoro::Task<> start();

    bool isLoading() const { return m_loading; }
    QObject* serversObject() const;
    QObject* navigationObject() const;
    // "friends", "server" (a server is open) or "empty" (none is).
    QString region() const;
    ChannelContent channelContent() const;
    QString channelContentText() const { return channelContentName(channelContent()); }
    QString activeServerName() const;
    // The channel the centre shows (the active one, else the active text
    // channel): its name, and its own topic (empty when it has none).
    QString activeChannelName() const;
    QString activeChannelTopic() const;
    int unreadNotificationCount() const { return m_unreadNotificationCount; }
    QString unreadNotificationBadge() const;
    int conversationCount() const { return static_cast<int>(m_conversations.size()); }
    const QJsonArray& conversations() const { return m_conversations; }
    // The open server's channels in the service's order: id, name, type
    // ("text" or "voice") and whether it is the one shown.
    QVariantList channelList() const;
    QString userName() const;
    QString userInitial() const;
    QString activeChannelLabel() const;
    int latencyBars() const;
    QString latencyVariant() const;
    QString latencyTooltip() const;

    // A server the user has just joined: listed (fetched when unknown and no
    // record came with it), opened, joined on the hub, its channels loaded.
    QCoro::Task<> openJoinedServer(QString serverId, std::optional<Server> record);
    QCoro::Task<> selectServer(QString serverId);
    // The channels of the server, stored; throws ApiError.
    QCoro::Task<QList<Channel>> loadServerStructure(QString serverId);
    QCoro::Task<> refreshServerStructure(QString serverId);

    Q_INVOKABLE void openServer(const QString& serverId);
    Q_INVOKABLE void showHome();
    Q_INVOKABLE void openChannel(const QString& channelId);

signals:
    void loadingChanged();
    // The unread notification and conversation counts.
    void countsChanged();
    void layoutChanged();
    void userChanged();
    void latencyChanged();

private:
    QCoro::Task<std::optional<QList<Server>>> loadServers();
    QCoro::Task<int> loadNotificationSnapshot();
    QCoro::Task<QJsonValue> loadFriendsOverview();
    QCoro::Task<QJsonArray> loadConversations();
    void applyHubEvent(const QString& name, const QJsonObject& payload);
    void refreshQueuedStructures();
    static QCoro::Task<> refreshStructureQuietly(QPointer<Workspace> self, QString serverId);
    void cacheInviteMembers();
    const Channel* shownChannel() const;
    void setLoading(bool loading);

    core::AppContext& m_context;
    ServerStore& m_servers;
    NavigationStore& m_navigation;
    bool m_loading = true;
    int m_unreadNotificationCount = 0;
    QJsonValue m_friendsOverview;
    QJsonArray m_conversations;
    // Server id -> the list generation its member fetch runs for.
    QHash<QString, quint64> m_memberCacheRequested;
    // A burst of structure events costs one fetch per server: the servers
    // named during one event-loop turn are fetched once; events during that
    // fetch make it run once more, so the last event is always seen.
    QSet<QString> m_structureQueued;
    std::map<QString, core::SingleFlight<void>> m_structureRefreshes;
    quint64 m_serverListGeneration = 0;
};

} // namespace parlevo::chat
