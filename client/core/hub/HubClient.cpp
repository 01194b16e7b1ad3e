/*
 * Keeps one hub connection in step with what the screens want. Join and leave calls record wishes
 * in the desired fields, and syncHubGroups() turns their difference from the joined fields into
 * hub calls. A start goes through m_start to runStart(), which opens the connection, then to
 * openAndSettle(), which starts the pings, publishes presence and joins the groups; a reconnect
 * does similar work in onReconnected(). Waits are guarded by two counters: tearDown() bumps
 * m_generation, cancelPingLoop() bumps m_pingLoop, and a coroutine that resumes holding an old
 * number gives up. Status and latency go to the store, the user's own member status out as a
 * signal.
 */
#include "client/core/hub/HubClient.h"

#include "client/core/Logging.h"
#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/session/StoredSession.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace parlevo::core {
namespace {

using Status = RealtimeStore::HubConnectionStatus;

} // namespace

HubClient::HubClient(ApiClient& api, QNetworkAccessManager& network, StoredSession& storage,
                     RealtimeStore& store, Options options, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_network(network)
    , m_storage(storage)
    , m_store(store)
    , m_options(std::move(options)) {
    // Single shot, because pingHub() arms it again after the answer. With an interval of 20000 ms
    // and an answer after 300 ms, the next ping leaves about 20.3 s after the last.
    m_pingTimer.setSingleShot(true);
    connect(&m_pingTimer, &QTimer::timeout, this, [this] { pingHub(m_pingLoop); });
}

HubClient::HubClient(ApiClient& api, QNetworkAccessManager& network, StoredSession& storage,
                     RealtimeStore& store, QObject* parent)
    : HubClient(api, network, storage, store, Options{}, parent) {}

HubClient::~HubClient() {
    // Members die in reverse order of declaration, so the ping timer and the joined fields are
    // gone before m_connection is. Its signals must be cut here, or one sent while it is destroyed
    // would run a lambda that uses them.
    if (m_connection)
        m_connection->disconnect(this);
}

// Publishes nothing by itself: the new source is read at the next start or reconnect.
void HubClient::setPresencePreference(std::function<QString()> preference) {
    m_options.presencePreference = std::move(preference);
}

bool HubClient::isConnected() const {
    return m_connection && m_connection->state() == HubConnection::State::Connected;
}

// The token source handed to the connection. Having no token gives an empty string here, not an
// exception.
QCoro::Task<QString> HubClient::accessTokenForHub() {
    const std::optional<QString> token = co_await m_api.getValidAccessToken(false, 60);
    QString result = token.value_or(QString());
    co_return result;
}

QCoro::Task<> HubClient::startSignalR() {
    const QPointer<HubClient> self(this);
    const std::optional<QString> token = co_await m_api.getValidAccessToken(false, 60);
    if (!self)
        co_return;
    // Without a token no connection is tried; wishes already recorded stay for a later start.
    if (!token) {
        m_store.setStatus(Status::Disconnected);
        m_store.setLatency(std::nullopt);
        co_return;
    }
    // An open connection is kept and just brought up to date with the wishes. An ApiError from a
    // group call reaches the caller on this path.
    if (isConnected()) {
        co_await syncHubGroups();
        co_return;
    }
    // A start still running for a connection that was dropped since gives way
    // to a new run once it has unwound.
    if (m_start.inFlight() && m_connection)
        co_await m_start.share([this] { return runStart(); });
    else
        co_await m_start.request([this] { return runStart(); });
}

// An ApiError while connecting or joining ends as a status in the store, not as an exception, so
// whoever awaits the start reads the outcome there.
QCoro::Task<> HubClient::runStart() {
    tearDown();
    // Must be read after tearDown(), which bumps it. From 4, the teardown makes it 5 and this run
    // holds 5; a copy taken earlier would be 4 and the run would give up at its first check.
    const quint64 generation = m_generation;
    auto owned = std::make_unique<HubConnection>(
        m_api.hubUrl(), m_network, [this] { return accessTokenForHub(); }, m_options.timings);
    // A plain pointer, since ownership moves to m_connection below. After a wait it may be used
    // only once isCurrent() has shown that m_connection still holds this connection.
    HubConnection* const connection = owned.get();
    connect(connection, &HubConnection::eventReceived, this, &HubClient::eventReceived);
    // While reconnecting, the user keeps the preferred status instead of going offline; that
    // happens when the connection closes.
    connect(connection, &HubConnection::reconnecting, this, [this] {
        cancelPingLoop();
        m_store.setStatus(Status::Connecting);
        m_store.setLatency(std::nullopt);
        setOwnMemberStatus(presencePreference());
    });
    connect(connection, &HubConnection::reconnected, this, [this] {
        fireAndForget(onReconnected(m_generation), lcHub, "[signalr] rejoining after a reconnect");
    });
    connect(connection, &HubConnection::closed, this, [this] {
        // The desired fields are left alone, so the next start joins the same groups again.
        clearJoined();
        cancelPingLoop();
        m_store.setStatus(Status::Disconnected);
        m_store.setLatency(std::nullopt);
        setOwnMemberStatus(QStringLiteral("offline"));
    });
    // Stored before the first wait: startSignalR() takes a run in flight without m_connection for
    // a dropped one and would ask for another run.
    m_connection = std::move(owned);
    m_store.setStatus(Status::Connecting);

    // Every wait below may outlast this client (it goes with its context).
    const QPointer<HubClient> self(this);
    // Kept outside the handler because a coroutine cannot co_await inside a catch block, and the
    // token refresh below has to wait.
    std::optional<ApiError> failure;
    try {
        co_await connection->start();
    } catch (const ApiError& error) {
        failure = error;
    }
    // The pointer is tested first, since isCurrent() reads a member. A replaced run leaves the
    // status alone, as it now belongs to whatever replaced it.
    if (!self || !isCurrent(generation))
        co_return;
    if (failure && HubConnection::isAuthorisationFailure(*failure)) {
        qCWarning(lcHub) << "[signalr] The hub refused the token; refreshing once";
        const std::optional<AuthResponse> refreshed = co_await m_api.refreshSession(false);
        if (!self || !isCurrent(generation))
            co_return;
        if (!refreshed) {
            m_store.setStatus(Status::Disconnected);
            m_store.setLatency(std::nullopt);
            co_return;
        }
        failure.reset();
        try {
            // The second and last try uses the same connection, so the handlers connected above
            // and the generation still hold.
            co_await connection->start();
        } catch (const ApiError& error) {
            failure = error;
        }
        if (!self || !isCurrent(generation))
            co_return;
        if (failure) {
            // A second refusal means the session cannot be used, shown as Disconnected; another
            // failure, such as a network error, is shown as Error.
            m_store.setStatus(HubConnection::isAuthorisationFailure(*failure) ? Status::Disconnected
                                                                              : Status::Error);
            m_store.setLatency(std::nullopt);
            co_return;
        }
    } else if (failure) {
        qCWarning(lcHub).noquote()
            << "[signalr] The hub could not be reached:"
            << (failure->isNetworkError ? QStringLiteral("network error") : failure->code);
        m_store.setStatus(Status::Error);
        m_store.setLatency(std::nullopt);
        co_return;
    }
    co_await openAndSettle(generation);
}

QCoro::Task<> HubClient::openAndSettle(quint64 generation) {
    m_store.setStatus(Status::Connected);
    startPingLoop();
    // False only while this client still exists.
    const bool joined = co_await announceAndJoin(generation);
    if (!joined)
        markGroupsFailed();
}

QCoro::Task<> HubClient::onReconnected(quint64 generation) {
    const QPointer<HubClient> self(this);
    // Hub groups belong to a single connection, so after a reconnect none are joined. With {a, b}
    // still in both sets, syncHubGroups() would find nothing missing and send no joins.
    clearJoined();
    m_store.setStatus(Status::Connected);
    const bool joined = co_await announceAndJoin(generation);
    if (!self)
        co_return;
    if (!joined) {
        markGroupsFailed();
        co_return;
    }
    // A replaced connection also reports true, so it has to be ruled out here; starting pings for
    // it would cancel the loop of its successor.
    if (!isCurrent(generation))
        co_return;
    startPingLoop();
}

QCoro::Task<bool> HubClient::announceAndJoin(quint64 generation) {
    const QPointer<HubClient> self(this);
    // A failed presence request is swallowed in there, so it does not keep the groups from being
    // joined.
    co_await publishPresence();
    if (!self || !isCurrent(generation))
        co_return true;
    bool synced = true;
    try {
        co_await syncHubGroups();
    } catch (const ApiError&) {
        synced = false;
    }
    // A connection replaced meanwhile (or a client gone) is not this
    // connection's failure to report.
    co_return synced || !self || !isCurrent(generation);
}

// The wishes stay recorded, so a later join call on the open connection tries the missing groups
// again.
void HubClient::markGroupsFailed() {
    qCWarning(lcHub) << "[signalr] Joining the hub groups failed";
    m_store.setStatus(Status::Error);
    m_store.setLatency(std::nullopt);
}

QCoro::Task<> HubClient::stopSignalR() {
    // Forgetting the wishes is what sets a stop apart from a restart, which keeps them and joins
    // the same groups on the new connection.
    m_desiredServerIds.clear();
    m_desiredChannelId.reset();
    m_desiredConversationId.reset();
    tearDown();
    m_store.setStatus(Status::Disconnected);
    m_store.setLatency(std::nullopt);
    setOwnMemberStatus(QStringLiteral("offline"));
    co_return;
}

QCoro::Task<> HubClient::restartSignalR(QString accessToken) {
    if (accessToken.isEmpty()) {
        const QPointer<HubClient> self(this);
        const std::optional<QString> token = co_await m_api.getValidAccessToken(false, 30);
        if (!self)
            co_return;
        if (!token) {
            co_await stopSignalR();
            co_return;
        }
        // Needed before the start: with a connection still open, startSignalR() would just sync
        // the groups and keep it.
        tearDown();
        co_await startSignalR();
        co_return;
    }
    // Asked by a token refresh that waits for this: a start that waited for
    // that same refresh would never finish, so the new start runs on its own.
    tearDown();
    fireAndForget(startSignalR(), lcHub, "[signalr] hub start");
}

void HubClient::tearDown() {
    // Bumped first, because stopping the connection below can resume coroutines that wait on it,
    // and they must find their number outdated. It is bumped without a connection too.
    ++m_generation;
    clearJoined();
    cancelPingLoop();
    m_store.setLatency(std::nullopt);
    if (!m_connection)
        return;
    std::unique_ptr<HubConnection> connection = std::move(m_connection);
    // Cut before stop(), so that the closed handler does not report Disconnected and offline in
    // the middle of a restart.
    connection->disconnect(this);
    if (connection->state() != HubConnection::State::Disconnected)
        connection->stop();
    // Callers resumed by the stop still hold it until their next turn.
    connection.release()->deleteLater();
}

void HubClient::clearJoined() {
    m_joinedServerIds.clear();
    m_joinedChannelId.reset();
    m_joinedConversationId.reset();
}

// Completes when the hub has answered and drops the result. Without an open connection it throws
// an ApiError, which callers must catch or pass on.
QCoro::Task<> HubClient::invoke(QString method, QJsonArray arguments) {
    if (!isConnected())
        throw ApiError::local(QStringLiteral("hub.not_connected"));
    QCoro::Task<QJsonValue> call = m_connection->invoke(method, arguments);
    const QJsonValue result = co_await std::move(call);
    Q_UNUSED(result);
}

// Leaves come before joins, and a joined field changes only after the hub has answered, so a
// failed call is repeated by the next sync. With servers {2, 3} joined and {1, 2} desired, it
// leaves 3 and joins 1. The first failing call ends the sync with its ApiError.
QCoro::Task<> HubClient::syncHubGroups() {
    if (!isConnected())
        co_return;
    const quint64 generation = m_generation;
    if (m_joinedChannelId && m_joinedChannelId != m_desiredChannelId) {
        const QString id = *m_joinedChannelId;
        QCoro::Task<> call = invoke(QStringLiteral("LeaveChannel"), QJsonArray{id});
        co_await std::move(call);
        // After a teardown the joined fields describe another connection, so a late answer must
        // not alter them.
        if (!isCurrent(generation))
            co_return;
        // Another sync may have joined a different channel during the wait; its entry must
        // survive.
        if (m_joinedChannelId == id)
            m_joinedChannelId.reset();
    }
    if (m_joinedConversationId && m_joinedConversationId != m_desiredConversationId) {
        const QString id = *m_joinedConversationId;
        QCoro::Task<> call = invoke(QStringLiteral("LeaveConversation"), QJsonArray{id});
        co_await std::move(call);
        if (!isCurrent(generation))
            co_return;
        if (m_joinedConversationId == id)
            m_joinedConversationId.reset();
    }
    const QSet<QString> unwanted = m_joinedServerIds - m_desiredServerIds;
    // Loops over a local set, so changes to the members during a wait do not disturb the
    // iteration.
    for (const QString& id : unwanted) {
        QCoro::Task<> call = invoke(QStringLiteral("LeaveServer"), QJsonArray{id});
        co_await std::move(call);
        if (!isCurrent(generation))
            co_return;
        m_joinedServerIds.remove(id);
    }
    const QSet<QString> missing = m_desiredServerIds - m_joinedServerIds;
    for (const QString& id : missing) {
        QCoro::Task<> call = invoke(QStringLiteral("JoinServer"), QJsonArray{id});
        co_await std::move(call);
        if (!isCurrent(generation))
            co_return;
        m_joinedServerIds.insert(id);
    }
    if (m_desiredChannelId && m_desiredChannelId != m_joinedChannelId) {
        // A copy, because the wish may change during the wait: m_joinedChannelId must record the
        // channel the hub was told, not the newer wish.
        const QString id = *m_desiredChannelId;
        QCoro::Task<> call = invoke(QStringLiteral("JoinChannel"), QJsonArray{id});
        co_await std::move(call);
        if (!isCurrent(generation))
            co_return;
        m_joinedChannelId = id;
    }
    if (m_desiredConversationId && m_desiredConversationId != m_joinedConversationId) {
        const QString id = *m_desiredConversationId;
        QCoro::Task<> call = invoke(QStringLiteral("JoinConversation"), QJsonArray{id});
        co_await std::move(call);
        if (!isCurrent(generation))
            co_return;
        m_joinedConversationId = id;
    }
}

QCoro::Task<> HubClient::wishApplied() {
    if (m_storage.accessToken().isEmpty())
        co_return;
    // With no live connection the start runs unawaited, so a join call can return before its group
    // is joined. While a connection is still being opened, the sync below returns at once and the
    // running start picks the wish up.
    if (!isConnected() &&
        (!m_connection || m_connection->state() == HubConnection::State::Disconnected)) {
        fireAndForget(startSignalR(), lcHub, "[signalr] hub start");
        co_return;
    }
    co_await syncHubGroups();
}

QCoro::Task<> HubClient::joinServer(QString serverId) {
    if (serverId.isEmpty())
        co_return;
    m_desiredServerIds.insert(serverId);
    co_await wishApplied();
}

QCoro::Task<> HubClient::joinChannel(QString channelId) {
    if (channelId.isEmpty())
        co_return;
    // One channel at a time: this replaces the earlier wish, whereas server wishes add up.
    m_desiredChannelId = channelId;
    co_await wishApplied();
}

QCoro::Task<> HubClient::joinConversation(QString conversationId) {
    if (conversationId.isEmpty())
        co_return;
    m_desiredConversationId = conversationId;
    co_await wishApplied();
}

QCoro::Task<> HubClient::leaveChannel(QString channelId) {
    // If the screen has moved from A to B and joinChannel(B) ran first, a late leaveChannel(A)
    // leaves the wish for B standing.
    if (m_desiredChannelId == channelId)
        m_desiredChannelId.reset();
    if (m_joinedChannelId == channelId)
        co_await syncHubGroups();
}

QCoro::Task<> HubClient::leaveConversation(QString conversationId) {
    if (m_desiredConversationId == conversationId)
        m_desiredConversationId.reset();
    if (m_joinedConversationId == conversationId)
        co_await syncHubGroups();
}

QCoro::Task<> HubClient::leaveServer(QString serverId) {
    m_desiredServerIds.remove(serverId);
    // With no hub to tell, the local record is simply dropped.
    if (!m_connection || m_connection->state() == HubConnection::State::Disconnected) {
        m_joinedServerIds.remove(serverId);
        co_return;
    }
    co_await syncHubGroups();
}

// A notice without a connection is dropped quietly, but a failure of the hub call itself reaches
// the caller.
QCoro::Task<> HubClient::sendTyping(QString channelId) {
    if (!isConnected() || channelId.isEmpty())
        co_return;
    QCoro::Task<> call = invoke(QStringLiteral("StartTyping"), QJsonArray{channelId});
    co_await std::move(call);
}

QCoro::Task<> HubClient::sendConversationTyping(QString conversationId) {
    if (!isConnected() || conversationId.isEmpty())
        co_return;
    QCoro::Task<> call =
        invoke(QStringLiteral("StartConversationTyping"), QJsonArray{conversationId});
    co_await std::move(call);
}

void HubClient::startPingLoop() {
    cancelPingLoop();
    pingHub(m_pingLoop);
}

void HubClient::cancelPingLoop() {
    m_pingTimer.stop();
    // Stopping the timer cannot recall a ping already waiting for its answer. The new number makes
    // that ping neither write a latency nor arm the timer again.
    ++m_pingLoop;
}

QCoro::Task<> HubClient::pingHub(quint64 loop) {
    if (!isConnected()) {
        m_store.setLatency(std::nullopt);
    } else {
        const QPointer<HubClient> self(this);
        QElapsedTimer clock;
        clock.start();
        bool answered = true;
        try {
            QCoro::Task<> call = invoke(QStringLiteral("Ping"), QJsonArray{});
            co_await std::move(call);
        } catch (const ApiError&) {
            // A failed ping clears the latency but does not end the loop.
            answered = false;
        }
        if (!self || loop != m_pingLoop)
            co_return;
        // Nanoseconds become whole milliseconds by rounding: 12600000 ns is 12.6 and shows as 13,
        // 400000 ns shows as 0.
        if (answered)
            m_store.setLatency(
                std::max(0, static_cast<int>(std::lround(clock.nsecsElapsed() / 1e6))));
        else
            m_store.setLatency(std::nullopt);
    }
    if (loop == m_pingLoop)
        m_pingTimer.start(m_options.pingIntervalMs);
}

QCoro::Task<> HubClient::publishPresence() {
    const QPointer<HubClient> self(this);
    // Read once, so that the status sent and the status signalled agree even if the preference
    // changes during the request.
    const QString status = presencePreference();
    try {
        // A refresh on the way must not restart the hub: this runs inside a
        // start or a reconnect of it.
        ApiRequest request = ApiRequest::patch(QStringLiteral("/users/me"),
                                               QJsonObject{{QStringLiteral("status"), status}});
        QCoro::Task<std::optional<HttpResponse>> call =
            m_api.fetchWithAuth(std::move(request), 60, true, false);
        const std::optional<HttpResponse> response = co_await std::move(call);
        Q_UNUSED(response);
    } catch (const ApiError&) {
    }
    // Signalled after a failed request as well, so the member lists here follow the preference.
    if (self)
        setOwnMemberStatus(status);
}

QString HubClient::presencePreference() const {
    static const QStringList known{QStringLiteral("online"), QStringLiteral("idle"),
                                   QStringLiteral("dnd"), QStringLiteral("offline")};
    const QString preference =
        m_options.presencePreference ? m_options.presencePreference() : QString();
    // A missing source, an empty string or an unlisted word such as "away" all become "online".
    return known.contains(preference) ? preference : QStringLiteral("online");
}

void HubClient::setOwnMemberStatus(const QString& status) {
    const QString userId = m_storage.userId();
    // Without a stored user id there is no member to report on, so nothing is emitted.
    if (!userId.isEmpty())
        emit ownMemberStatus(userId, status);
}

} // namespace parlevo::core
