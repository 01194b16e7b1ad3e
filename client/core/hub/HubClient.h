#pragma once

#include "client/core/async/SingleFlight.h"
#include "client/core/hub/HubConnection.h"
#include "client/core/hub/HubControl.h"

#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace parlevo::core {

class ApiClient;
class RealtimeStore;
class StoredSession;

// The client's one live hub connection while signed in: its lifecycle, the
// groups the screens want and the groups the connection is in, the latency
// pings, presence publishing and typing notices. Work in flight refers back
// to it, so it lives as long as the app context that owns it.
class HubClient : public QObject, public HubControl {
    Q_OBJECT

public:
    struct Options {
        HubConnection::Timings timings;
        int pingIntervalMs = 20000;
        // The stored presence preference; "online" when not given.
        std::function<QString()> presencePreference;
    };

    HubClient(ApiClient& api, QNetworkAccessManager& network, StoredSession& storage,
              RealtimeStore& store, Options options, QObject* parent = nullptr);
    HubClient(ApiClient& api, QNetworkAccessManager& network, StoredSession& storage,
              RealtimeStore& store, QObject* parent = nullptr);
    ~HubClient() override;

    QCoro::Task<> startSignalR();
    QCoro::Task<> stopSignalR() override;
    // An empty token asks for one valid for at least 30 seconds.
    QCoro::Task<> restartSignalR(QString accessToken) override;
    QCoro::Task<> restartSignalR() { return restartSignalR(QString()); }

    QCoro::Task<> joinServer(QString serverId);
    QCoro::Task<> leaveServer(QString serverId);
    QCoro::Task<> joinChannel(QString channelId);
    QCoro::Task<> leaveChannel(QString channelId);
    QCoro::Task<> joinConversation(QString conversationId);
    QCoro::Task<> leaveConversation(QString conversationId);

    QCoro::Task<> sendTyping(QString channelId);
    QCoro::Task<> sendConversationTyping(QString conversationId);

    // Where the presence to publish comes from from now on (the option's
    // source until then).
    void setPresencePreference(std::function<QString()> preference);

    bool isConnected() const;
    QSet<QString> joinedServerIds() const { return m_joinedServerIds; }
    std::optional<QString> joinedChannelId() const { return m_joinedChannelId; }
    std::optional<QString> joinedConversationId() const { return m_joinedConversationId; }

signals:
    // Every event of the current connection, in arrival order.
    void eventReceived(const QString& name, const QJsonArray& arguments);
    // The member status the signed-in user shows in server member lists.
    void ownMemberStatus(const QString& userId, const QString& status);

private:
    QCoro::Task<> runStart();
    QCoro::Task<> openAndSettle(quint64 generation);
    QCoro::Task<> syncHubGroups();
    QCoro::Task<> invoke(QString method, QJsonArray arguments);
    QCoro::Task<> pingHub(quint64 loop);
    QCoro::Task<> publishPresence();
    QCoro::Task<> onReconnected(quint64 generation);
    // Publishes presence and joins the wanted groups; false when joining
    // failed on the connection that is still current.
    QCoro::Task<bool> announceAndJoin(quint64 generation);
    void markGroupsFailed();
    QCoro::Task<QString> accessTokenForHub();
    QCoro::Task<> wishApplied();
    void startPingLoop();
    void cancelPingLoop();
    void tearDown();
    void clearJoined();
    void setOwnMemberStatus(const QString& status);
    QString presencePreference() const;
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

    ApiClient& m_api;
    QNetworkAccessManager& m_network;
    StoredSession& m_storage;
    RealtimeStore& m_store;
    Options m_options;

    std::unique_ptr<HubConnection> m_connection;
    // Bumped whenever the connection is replaced or dropped, so that work
    // begun for an older one stops touching the state.
    quint64 m_generation = 0;
    SingleFlight<void> m_start;
    QTimer m_pingTimer;
    quint64 m_pingLoop = 0;

    QSet<QString> m_desiredServerIds;
    std::optional<QString> m_desiredChannelId;
    std::optional<QString> m_desiredConversationId;
    QSet<QString> m_joinedServerIds;
    std::optional<QString> m_joinedChannelId;
    std::optional<QString> m_joinedConversationId;
};

} // namespace parlevo::core
