#pragma once

#include "devservice/auth/Jwt.h"
#include "devservice/hub/HubEvent.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <memory>

class QAbstractHttpServer;

namespace devservice {

class HubConnection;
class Router;
struct ServiceContext;

// The realtime hub at /hubs/chat: negotiation, authenticated WebSocket
// connections, groups, presence and the delivery of queued events.
class HubServer : public QObject {
    Q_OBJECT

public:
    explicit HubServer(ServiceContext& context, QObject* parent = nullptr);
    ~HubServer() override;

    void registerRoutes(Router& router);
    void attach(QAbstractHttpServer& http);
    void deliver(const HubBatch& batch);
    // Whom a WebSocket upgrade to the hub authenticates as, or nothing when
    // it must be refused; `consume` spends its negotiated connection token.
    std::optional<Jwt::Identity> authorizeUpgrade(const QUrl& url,
                                                  const QString& authorizationHeader, bool consume);

    // Clients announce typing at most once per interval; the service relays
    // no more than that per user and channel, however many arrive. A notice
    // that the network brought in a little early still goes out, or the
    // others' typing line would lapse for a moment while someone types on.
    static constexpr qint64 typingIntervalMs = 2000;
    static constexpr qint64 typingEarlinessMs = 250;
    // Whether this typing notice goes out, or falls within the interval of
    // the last one relayed.
    bool admitTyping(const QString& userId, const QString& channelId);

    void join(HubConnection& connection, const QString& group, const QString& scope = {});
    void leave(HubConnection& connection, const QString& group);
    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    ServiceContext& context() { return m_context; }

Q_SIGNALS:
    void connectionOpened();
    void connectionClosed();

private:
    void acceptPending(QAbstractHttpServer& http);
    void onClosed(HubConnection* connection);
    void announcePresence(const QString& userId);
    void revoke(const GroupRevocation& revocation);
    bool canView(QSet<QString>& viewers, const QString& channelId, const QString& userId);

    ServiceContext& m_context;
    QHash<HubConnection*, std::shared_ptr<HubConnection>> m_connections;
    QHash<QString, QSet<HubConnection*>> m_groups;
    struct Negotiation {
        QString userId;
        QDateTime expires;
    };
    QHash<QString, Negotiation> m_negotiations;
    // Users who can see a channel, by channel id; positive answers only.
    // Losing access always comes with a structure event or a revocation,
    // which clears it, so a cached "yes" is never stale.
    QHash<QString, QSet<QString>> m_canView;
    // When each "user/channel" last had a typing notice relayed.
    QHash<QString, qint64> m_typingRelayed;
    QElapsedTimer m_clock;
};

} // namespace devservice
