/*
 * Admits WebSocket clients to the hub, tracks which groups they are in and fans events out to
 * them. A client may first negotiate for a one-time token; acceptPending then checks the upgrade,
 * creates the connection, joins it to its user's group and announces presence. m_connections owns
 * the connections, while m_groups holds bare pointers to them, so a connection has to leave its
 * groups before it is released. deliver works out the targets from those groups and applies
 * revocations last.
 */
#include "devservice/hub/HubServer.h"

#include "devservice/auth/SecretFile.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/http/HttpServer.h"
#include "devservice/http/ServiceError.h"
#include "devservice/hub/HubConnection.h"
#include "devservice/hub/HubMethods.h"
#include "devservice/hub/HubProtocol.h"
#include "devservice/routes/Broadcasts.h"

#include <QAbstractHttpServer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>

namespace devservice {

Q_LOGGING_CATEGORY(lcHub, "parlevo.devservice.hub")

namespace {
constexpr int negotiationSeconds = 120;
// Past this many remembered typing notices the lapsed ones are forgotten.
constexpr qsizetype typingEntriesKept = 1024;
} // namespace

HubServer::HubServer(ServiceContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context) {
    m_clock.start();
}

// Cuts the closed signal first, so that connections going down with the server cannot call
// onClosed on an object being destroyed.
HubServer::~HubServer() {
    for (const auto& connection : std::as_const(m_connections))
        connection->disconnect(this);
}

void HubServer::registerRoutes(Router& router) {
    router.post("/hubs/chat/negotiate", [this](const ApiRequest& request) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Lapsed tokens are cleared whenever someone negotiates, so no timer is needed. One may
        // linger until then, which is why authorizeUpgrade checks the expiry itself.
        m_negotiations.removeIf([&now](const auto& it) { return it.value().expires < now; });
        const QString token = randomToken(24);
        m_negotiations.insert(token, {request.userId, now.addSecs(negotiationSeconds)});
        return ApiResponse::json(
            QJsonObject{{"negotiateVersion", 1},
                        {"connectionId", newId()},
                        {"connectionToken", token},
                        {"availableTransports",
                         QJsonArray{QJsonObject{{"transport", "WebSockets"},
                                                {"transferFormats", QJsonArray{"Text"}}}}}});
    });
}

void HubServer::attach(QAbstractHttpServer& http) {
    connect(&http, &QAbstractHttpServer::newWebSocketConnection, this,
            [this, &http] { acceptPending(http); });
}

// Returns the caller's identity, or nothing if the upgrade is refused. With consume false the
// negotiated token is checked but left usable, so a caller can test an upgrade before the
// accepting call spends the token.
std::optional<Jwt::Identity>
HubServer::authorizeUpgrade(const QUrl& url, const QString& authorizationHeader, bool consume) {
    if (url.path() != QLatin1String("/hubs/chat"))
        return std::nullopt;
    const QUrlQuery query(url);
    QString authorization = authorizationHeader;
    // Browsers cannot set headers on WebSockets, so the token may come in the query.
    if (authorization.isEmpty() && query.hasQueryItem(QStringLiteral("access_token")))
        authorization = QStringLiteral("Bearer ") +
                        query.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    const auto identity = HttpServer::bearerIdentity(m_context, authorization);
    if (identity.userId.isEmpty())
        return std::nullopt;
    // A negotiated connection must present its own, unused, fresh token.
    const QString connectionToken = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    // No id means the client skipped negotiation; its bearer identity is then enough.
    if (connectionToken.isEmpty())
        return identity;
    const auto it = m_negotiations.constFind(connectionToken);
    // The token has to belong to the same user as the bearer identity, so one user's negotiation
    // cannot be used by another.
    if (it == m_negotiations.constEnd() || it->userId != identity.userId ||
        it->expires < QDateTime::currentDateTimeUtc())
        return std::nullopt;
    if (consume)
        m_negotiations.erase(it);
    return identity;
}

void HubServer::acceptPending(QAbstractHttpServer& http) {
    while (http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = http.nextPendingWebSocketConnection();
        if (!socket)
            continue;
        const auto identity = authorizeUpgrade(
            socket->requestUrl(), QString::fromLatin1(socket->request().rawHeader("Authorization")),
            true);
        if (!identity) {
            // The socket has to outlive this scope for the close frame to be sent, so it is
            // released from the unique_ptr and deletes itself once disconnected.
            QWebSocket* raw = socket.release();
            connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
            raw->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Unauthorized"));
            continue;
        }
        const QString& userId = identity->userId;
        auto connection = std::make_shared<HubConnection>(
            std::move(socket), userId,
            [this](HubConnection& c, const QString& target, const QJsonArray& args) {
                return invokeHubMethod(*this, c, target, args);
            });
        // Queued because closed can be emitted from inside send, while deliver is looping over
        // connections or the connection's own code is still running. Removing it at once could
        // destroy it under that code.
        connect(connection.get(), &HubConnection::closed, this, &HubServer::onClosed,
                Qt::QueuedConnection);
        // Connections from the same sign-in share a presence key. Without a session id each gets a
        // key of its own and so counts separately.
        connection->sessionKey = identity->sessionId.isEmpty()
                                     ? QStringLiteral("connection:") + newId()
                                     : identity->sessionId;
        m_connections.insert(connection.get(), connection);
        // revoke finds a user's connections through this group, so it has to be joined for access
        // to be withdrawn later.
        join(*connection, groups::user(userId));
        m_context.presence.connected(userId, connection->sessionKey);
        announcePresence(userId);
        Q_EMIT connectionOpened();
    }
}

void HubServer::onClosed(HubConnection* connection) {
    // Holds the connection alive to the end of this function, although it has already left the
    // table.
    const auto keep = m_connections.take(connection);
    if (!keep)
        return;
    // Edits m_groups directly instead of calling leave, which would remove entries from the very
    // map this loop walks.
    for (auto it = connection->groups.cbegin(); it != connection->groups.cend(); ++it) {
        auto group = m_groups.find(it.key());
        if (group != m_groups.end()) {
            group->remove(connection);
            if (group->isEmpty())
                m_groups.erase(group);
        }
    }
    m_context.presence.disconnected(connection->userId(), connection->sessionKey);
    announcePresence(connection->userId());
    Q_EMIT connectionClosed();
}

// Failures are logged, not passed on, since the callers are admitting or removing a connection and
// have to finish. Discarding the queue keeps half-posted events from going out with a later batch.
void HubServer::announcePresence(const QString& userId) {
    // Outside any request: the queue holds nothing else, and the events go
    // out at once.
    try {
        broadcast::presence(m_context, userId);
        deliver(m_context.events.take());
    } catch (const std::exception& error) {
        m_context.events.discard();
        qCWarning(lcHub) << "presence not announced:" << error.what();
    }
}

// Limits how often one user's typing is relayed per channel or conversation. A refused notice
// leaves the stored time alone, so a client that keeps sending is still relayed once per interval
// instead of being silenced for good.
bool HubServer::admitTyping(const QString& userId, const QString& channelId) {
    const qint64 now = m_clock.elapsed();
    const QString key = userId + QLatin1Char('/') + channelId;
    // A notice up to typingEarlinessMs short of the full interval is let through, so a client
    // repeating on schedule is not refused over slight jitter.
    if (const auto it = m_typingRelayed.constFind(key);
        it != m_typingRelayed.constEnd() && now - *it < typingIntervalMs - typingEarlinessMs)
        return false;
    if (m_typingRelayed.size() >= typingEntriesKept)
        m_typingRelayed.removeIf(
            [now](const auto& entry) { return now - entry.value() >= typingIntervalMs; });
    m_typingRelayed.insert(key, now);
    return true;
}

// Membership is recorded on both sides: the connection knows its groups and their scopes, and the
// group knows its connections. leave, revoke and onClosed rely on the two agreeing.
void HubServer::join(HubConnection& connection, const QString& group, const QString& scope) {
    connection.groups.insert(group, scope);
    m_groups[group].insert(&connection);
}

void HubServer::leave(HubConnection& connection, const QString& group) {
    connection.groups.remove(group);
    auto it = m_groups.find(group);
    if (it != m_groups.end()) {
        it->remove(&connection);
        if (it->isEmpty())
            m_groups.erase(it);
    }
}

void HubServer::revoke(const GroupRevocation& revocation) {
    // value() gives a copy of the set, so leave can shrink or erase the group in m_groups without
    // disturbing this loop.
    for (auto* connection : m_groups.value(groups::user(revocation.userId))) {
        // Names are gathered first because leave edits connection->groups, which the inner loop is
        // iterating.
        QStringList drop;
        for (auto it = connection->groups.cbegin(); it != connection->groups.cend(); ++it) {
            if (it.value() == revocation.scope)
                drop.append(it.key());
        }
        for (const auto& group : drop)
            leave(*connection, group);
    }
}

// Remembers only positive answers. A user who was refused is looked up again at the next event, so
// newly granted access takes effect without clearing anything.
bool HubServer::canView(QSet<QString>& viewers, const QString& channelId, const QString& userId) {
    if (viewers.contains(userId))
        return true;
    try {
        m_context.access.channel(channelId, userId);
    } catch (const ServiceError&) {
        return false;
    }
    viewers.insert(userId);
    return true;
}

void HubServer::deliver(const HubBatch& batch) {
    static const QSet<QString> structural = {
        QStringLiteral("ChannelLayoutChanged"), QStringLiteral("ServerRolesChanged"),
        QStringLiteral("ServerMembersChanged"), QStringLiteral("ServerRemoved")};
    // The whole batch is scanned before anything is sent, so an event early in it is not filtered
    // by access that a later one reports as changed. Cached permissions would otherwise outlive
    // the access they stand for.
    bool structureChanged = !batch.revocations.isEmpty();
    for (const auto& event : batch.events)
        structureChanged = structureChanged || structural.contains(event.target);
    if (structureChanged)
        m_canView.clear();
    for (const auto& event : batch.events) {
        // A set, so a connection in both the server and the channel group of a typing notice gets
        // one frame.
        QSet<HubConnection*> targets;
        for (const auto& group : event.groups)
            targets.unite(m_groups.value(group));
        if (targets.isEmpty())
            continue;
        // Encoded once, sent to every target; a reader's own wording once
        // per reader.
        const QString frame =
            QString::fromUtf8(hubprotocol::invocation(event.target, QJsonArray{event.payload}));
        QHash<QString, QString> readerFrames;
        const bool limited = !event.visibleChannelId.isEmpty();
        // The pointer stays good through the loop, because canView adds to this set but not to the
        // m_canView table that holds it.
        QSet<QString>* viewers = limited ? &m_canView[event.visibleChannelId] : nullptr;
        for (auto* connection : std::as_const(targets)) {
            const QString& userId = connection->userId();
            // An unset excludeUserId is empty and matches nobody, since authorizeUpgrade refuses
            // an empty user id.
            if (userId == event.excludeUserId)
                continue;
            if (!event.recipientUserId.isEmpty() && userId != event.recipientUserId)
                continue;
            if (limited && !canView(*viewers, event.visibleChannelId, userId))
                continue;
            const auto own = event.readerPayloads.constFind(userId);
            if (own == event.readerPayloads.constEnd()) {
                connection->send(frame);
                continue;
            }
            auto encoded = readerFrames.find(userId);
            if (encoded == readerFrames.end())
                encoded = readerFrames.insert(userId, QString::fromUtf8(hubprotocol::invocation(
                                                          event.target, QJsonArray{*own})));
            connection->send(*encoded);
        }
    }
    // Done after sending, so users losing access are still in the groups when the batch's own
    // events go out and can be told of the change.
    for (const auto& revocation : batch.revocations)
        revoke(revocation);
}

} // namespace devservice
