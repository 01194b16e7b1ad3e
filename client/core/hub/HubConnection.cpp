/*
 * Runs one hub connection from token to teardown with coroutines over QWebSocket. start() and
 * retry() both go through open(), which gets a token, negotiates over HTTP, opens the socket and
 * waits on m_handshake. Text then passes through onText(), handleRecords() and handleRecord(),
 * which settles the handshake, emits events or completes entries of m_pending. When the connection
 * fails, dropTransport() clears the socket state and connectionLost() picks between retrying and
 * closing. After resuming, start(), open() and retry() check that the object still exists and that
 * m_attempt is unchanged, since a stop() or a newer attempt overrules them.
 */
#include "client/core/hub/HubConnection.h"

#include "client/core/Logging.h"
#include "client/core/api/ApiError.h"
#include "client/core/hub/HubProtocol.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>
#include <qcoro/qcoronetworkreply.h>

namespace parlevo::core {
namespace {

// Large enough for any message the service sends (a message with its
// attachments and reactions); a peer that grows the buffer past it is broken.
constexpr qsizetype kMaxBufferBytes = 8 * 1024 * 1024;

// Gives a refusal seen in the handshake or on the socket the same status as an HTTP 401, so
// isAuthorisationFailure() recognises them alike.
ApiError unauthorized() {
    ApiError error = ApiError::local(QStringLiteral("hub.unauthorized"));
    error.status = 401;
    return error;
}

bool mentionsUnauthorized(const QString& text) {
    return text.contains(QLatin1String("Unauthorized"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("401"));
}

// Extends the path already there: /hub with the suffix /negotiate becomes /hub/negotiate.
QUrl withPath(QUrl url, const QString& suffix) {
    url.setPath(url.path() + suffix);
    return url;
}

// One entry must have both the WebSockets transport and the Text format; Text listed under another
// transport does not count. A value that is not an array reads as empty and gives false.
bool offersTextWebSockets(const QJsonValue& transports) {
    for (const QJsonValue& transport : transports.toArray()) {
        const QJsonObject object = transport.toObject();
        if (object.value(QStringLiteral("transport")).toString() != u"WebSockets")
            continue;
        for (const QJsonValue& format : object.value(QStringLiteral("transferFormats")).toArray())
            if (format.toString() == u"Text")
                return true;
    }
    return false;
}

} // namespace

HubConnection::HubConnection(QUrl hubUrl, QNetworkAccessManager& network,
                             TokenProvider tokenProvider, Timings timings, QObject* parent)
    : QObject(parent)
    , m_hubUrl(std::move(hubUrl))
    , m_network(network)
    , m_tokenProvider(std::move(tokenProvider))
    , m_timings(std::move(timings)) {
    m_keepAlive.setInterval(m_timings.keepAliveMs);
    // Single shot because send() restarts it after the handshake; a ping goes through send() too
    // and so arms the next one.
    m_keepAlive.setSingleShot(true);
    m_serverTimeout.setInterval(m_timings.serverTimeoutMs);
    m_serverTimeout.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    m_recordTimer.setSingleShot(true);
    m_recordTimer.setInterval(0);
    connect(&m_recordTimer, &QTimer::timeout, this, &HubConnection::handleRecords);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { send(hubprotocol::ping()); });
    connect(&m_serverTimeout, &QTimer::timeout, this, [this] {
        connectionLost(
            QStringLiteral("Server timeout elapsed without receiving a message from the server."));
    });
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle. No
    // caller could catch an ApiError from it, so retry() handles that itself.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { retry(); });
}

HubConnection::~HubConnection() {
    // Work still waiting on this connection is abandoned rather than failed:
    // failing it would resume callers that may be going away with it.
    ++m_attempt;
    if (m_negotiation) {
        // Signals are cut before the abort, since abort() emits finished() and would resume the
        // waiter in negotiate() during destruction.
        m_negotiation->disconnect();
        m_negotiation->abort();
    }
    dropTransport(false);
}

bool HubConnection::isAuthorisationFailure(const ApiError& error) {
    return error.status == 401;
}

QCoro::Task<> HubConnection::start() {
    if (m_state != State::Disconnected)
        throw ApiError::local(QStringLiteral("hub.not_disconnected"));
    m_state = State::Connecting;
    const quint64 attempt = ++m_attempt;
    QPointer<HubConnection> self(this);
    try {
        co_await open();
    } catch (const ApiError&) {
        // An overtaken attempt leaves m_state alone, because after a stop() it may already belong
        // to a newer start().
        if (self && attempt == m_attempt)
            m_state = State::Disconnected;
        throw;
    }
    if (!self || attempt != m_attempt)
        throw ApiError::local(QStringLiteral("hub.stopped"));
    if (!m_socket || !m_handshakeDone) {
        // Lost again between the handshake and this turn of the event loop.
        m_state = State::Disconnected;
        throw ApiError::network();
    }
    m_state = State::Connected;
}

void HubConnection::stop() {
    ++m_attempt;
    m_retryTimer.stop();
    // Aborted on a later turn: the negotiation's waiter resumes when the reply
    // finishes, and must not run inside this call.
    if (m_negotiation)
        QMetaObject::invokeMethod(m_negotiation.data(), &QNetworkReply::abort,
                                  Qt::QueuedConnection);
    // Must come before the waiters are failed: m_state can still read Connected here, but
    // m_handshakeDone is then false, so invoke() refuses new calls with hub.not_connected.
    dropTransport(true);
    m_handshake.reject(ApiError::local(QStringLiteral("hub.stopped")));
    failPending(ApiError::local(QStringLiteral("hub.stopped")));
    // The state changes before the signal, so slots see Disconnected. A stop() while Connecting
    // emits nothing; start() reports it by throwing hub.stopped.
    const State previous = std::exchange(m_state, State::Disconnected);
    if (previous == State::Connected || previous == State::Reconnecting)
        emit closed();
}

// Parameters are taken by value so that the coroutine owns them while suspended. Ids run "0", "1",
// "2" and go on counting after a reconnect, so a new call does not share an id with one from
// before the loss.
QCoro::Task<QJsonValue> HubConnection::invoke(QString target, QJsonArray arguments) {
    if (m_state != State::Connected || !m_handshakeDone)
        throw ApiError::local(QStringLiteral("hub.not_connected"));
    const QString id = QString::number(m_nextInvocationId++);
    Deferred<QJsonValue> completion;
    // Registered before sending, so the completion finds its entry. The map holds a copy of the
    // Deferred, and settling that copy ends the wait on the local one.
    m_pending.insert(id, completion);
    send(hubprotocol::invocation(id, target, arguments));
    QJsonValue result = co_await completion.wait();
    co_return result;
}

// Keeps the m_attempt set by start() or retry() instead of bumping it. Returning means the
// handshake was accepted, but callers still check m_socket and m_handshakeDone, as the connection
// can drop before they resume.
QCoro::Task<> HubConnection::open() {
    const quint64 attempt = m_attempt;
    QPointer<HubConnection> self(this);
    const QString token = co_await m_tokenProvider();
    if (!self || attempt != m_attempt)
        throw ApiError::local(QStringLiteral("hub.stopped"));
    const QString connectionToken = co_await negotiate(token);
    if (!self || attempt != m_attempt)
        throw ApiError::local(QStringLiteral("hub.stopped"));

    QUrl socketUrl = m_hubUrl;
    socketUrl.setScheme(m_hubUrl.scheme() == u"https" ? QStringLiteral("wss")
                                                      : QStringLiteral("ws"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), connectionToken);
    socketUrl.setQuery(query);
    QNetworkRequest request(socketUrl);
    // Headers travel with the upgrade request, so the token stays out of URLs.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    // Clears the old socket, buffer and records, so nothing from an earlier connection is read as
    // the answer to this handshake.
    dropTransport(false);
    m_handshake = Deferred<void>();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingMessageSize(kMaxBufferBytes);
    connect(m_socket, &QWebSocket::connected, this, [this] {
        // Started before the handshake request, so a server that accepts the socket but stays
        // silent is given up as well, after 30000 ms by default.
        m_serverTimeout.start();
        send(hubprotocol::handshakeRequest());
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &HubConnection::onText);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, [this] {
        connectionLost(QStringLiteral("Binary frames are not part of the JSON protocol."));
    });
    connect(m_socket, &QWebSocket::disconnected, this, &HubConnection::onSocketGone);
    // Waiting on a local copy keeps the wait independent of the member, which a later open()
    // replaces and which dies with the object.
    Deferred<void> handshake = m_handshake;
    m_socket->open(request);
    co_await handshake.wait();
}

QCoro::Task<QString> HubConnection::negotiate(QString token) {
    QUrl url = withPath(m_hubUrl, QStringLiteral("/negotiate"));
    url.setQuery(QStringLiteral("negotiateVersion=1"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Qt would carry the bearer token along a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArray()));
    // Only observes the reply, which the unique_ptr in this coroutine owns. The QPointer turns
    // null on deletion, so stop() and the destructor skip a reply that is gone.
    m_negotiation = reply.get();
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->readAll();
    // Without a status no HTTP answer arrived, for example because the host was unreachable; that
    // counts as a network error and not as a refusal.
    if (!status.isValid())
        throw ApiError::network();
    if (status.toInt() == 401)
        throw unauthorized();
    if (status.toInt() < 200 || status.toInt() > 299)
        throw ApiError::fromResponse(status.toInt(), body);

    // A body that is not a JSON object becomes an empty one, so negotiateVersion reads as 0 and
    // the check below rejects it.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QJsonValue connectionToken = answer.value(QStringLiteral("connectionToken"));
    // A redirect to another service or an answer without WebSockets is not
    // something this client can follow.
    if (answer.contains(QStringLiteral("error")) || answer.contains(QStringLiteral("url")) ||
        answer.value(QStringLiteral("negotiateVersion")).toInt(0) < 1 ||
        !connectionToken.isString() || connectionToken.toString().isEmpty() ||
        !offersTextWebSockets(answer.value(QStringLiteral("availableTransports"))))
        throw ApiError::local(QStringLiteral("hub.negotiation_failed"));
    QString result = connectionToken.toString();
    co_return result;
}

void HubConnection::onText(const QString& text) {
    m_serverTimeout.start();
    m_buffer.append(text.toUtf8());
    // Measured before records are taken out, so what was left over counts along with the new text.
    // The limit is 8388608 bytes; one more ends the connection.
    if (m_buffer.size() > kMaxBufferBytes) {
        connectionLost(QStringLiteral("A message exceeded the size limit."));
        return;
    }
    m_records.append(hubprotocol::takeRecords(m_buffer));
    handleRecords();
}

void HubConnection::handleRecords() {
    QElapsedTimer slice;
    slice.start();
    QPointer<HubConnection> self(this);
    for (bool first = true; !m_records.isEmpty(); first = false) {
        // The first record is exempt from the time check, so each call makes progress even with a
        // slice of 0 ms. With the default, once 6 ms have passed the rest waits for m_recordTimer.
        if (!first && slice.elapsed() >= m_timings.recordSliceMs) {
            m_recordTimer.start();
            return;
        }
        // Taken before it is handled: a handler may run an event loop that
        // handles the next ones.
        const QByteArray record = m_records.takeFirst();
        handleRecord(record);
        // A handler may have deleted the connection; one that stopped the
        // transport dropped the rest.
        if (!self)
            return;
    }
}

void HubConnection::handleRecord(const QByteArray& record) {
    if (!m_handshakeDone) {
        bool valid = false;
        const std::optional<QString> error = hubprotocol::handshakeError(record, &valid);
        if (error) {
            qCWarning(lcHub).noquote() << "[signalr] Handshake refused:" << *error;
            Deferred<void> handshake = m_handshake;
            dropTransport(false);
            handshake.reject(mentionsUnauthorized(*error)
                                 ? unauthorized()
                                 : ApiError::local(QStringLiteral("hub.handshake_failed")));
            return;
        }
        // Set before the handshake resolves, because start() and retry() read it on resuming and
        // would otherwise take the connection for lost. Further records of the same batch are then
        // parsed as messages.
        m_handshakeDone = true;
        m_keepAlive.start();
        m_handshake.resolve();
        return;
    }
    const hubprotocol::Message message = hubprotocol::parse(record);
    if (const auto* event = std::get_if<hubprotocol::EventMessage>(&message)) {
        emit eventReceived(event->target, event->arguments);
    } else if (const auto* completion = std::get_if<hubprotocol::CompletionMessage>(&message)) {
        // take() removes the entry, so a second completion with the same id no longer reaches the
        // caller.
        auto pending = m_pending.take(completion->invocationId);
        if (pending.settled())
            return; // not ours: completions of unknown invocations are ignored
        if (completion->error) {
            ApiError error = ApiError::local(QStringLiteral("hub.invocation_failed"));
            error.message = *completion->error;
            pending.reject(error);
        } else {
            pending.resolve(completion->result);
        }
    } else if (const auto* close = std::get_if<hubprotocol::CloseMessage>(&message)) {
        connectionLost(close->error.isEmpty() ? QStringLiteral("The server closed the connection.")
                                              : close->error,
                       close->allowReconnect);
    } else if (const auto* invalid = std::get_if<hubprotocol::InvalidMessage>(&message)) {
        connectionLost(invalid->reason);
    }
}

void HubConnection::onSocketGone() {
    if (!m_handshakeDone) {
        // Read first, since dropTransport() sets m_socket to null.
        const QString reason = m_socket->closeReason() + u' ' + m_socket->errorString();
        Deferred<void> handshake = m_handshake;
        dropTransport(false);
        handshake.reject(mentionsUnauthorized(reason) ? unauthorized() : ApiError::network());
        return;
    }
    connectionLost(QStringLiteral("The connection was lost."));
}

// Before the handshake a loss only rejects the waiter in open(), leaving start() or retry() to
// decide what follows. Afterwards pending calls fail with hub.connection_lost and are not sent
// again. A connected hub then starts retrying, unless the server forbids it or no delays are
// configured.
void HubConnection::connectionLost(const QString& reason, bool allowReconnect) {
    if (!m_handshakeDone) {
        Deferred<void> handshake = m_handshake;
        dropTransport(false);
        handshake.reject(ApiError::local(QStringLiteral("hub.handshake_failed")));
        return;
    }
    qCWarning(lcHub).noquote() << "[signalr] Connection lost:" << reason;
    dropTransport(false);
    failPending(ApiError::local(QStringLiteral("hub.connection_lost")));
    if (m_state == State::Connected && allowReconnect && !m_timings.reconnectDelaysMs.isEmpty()) {
        m_state = State::Reconnecting;
        m_retryIndex = 0;
        emit reconnecting();
        // A slot of reconnecting() may have called stop(), and no retry may be armed after that.
        if (m_state == State::Reconnecting)
            scheduleRetry();
        return;
    }
    if (m_state == State::Reconnecting)
        return; // a failed attempt: the retry loop decides what comes next
    m_state = State::Disconnected;
    emit closed();
}

// Each call uses up one delay. The defaults give five attempts, after 0, 1000, 3000, 5000 and
// 10000 ms; when the fifth fails, m_retryIndex is 5 and the connection closes.
void HubConnection::scheduleRetry() {
    if (m_retryIndex >= m_timings.reconnectDelaysMs.size()) {
        qCWarning(lcHub) << "[signalr] Reconnection attempts exhausted";
        m_state = State::Disconnected;
        emit closed();
        return;
    }
    m_retryTimer.start(m_timings.reconnectDelaysMs.at(m_retryIndex++));
}

QCoro::Task<> HubConnection::retry() {
    const quint64 attempt = ++m_attempt;
    QPointer<HubConnection> self(this);
    bool opened = true;
    try {
        co_await open();
    } catch (const ApiError&) {
        opened = false;
    }
    if (!self || attempt != m_attempt || m_state != State::Reconnecting)
        co_return;
    // The last two tests catch a connection that opened and was lost before this coroutine
    // resumed; connectionLost() leaves that case to this loop.
    if (!opened || !m_socket || !m_handshakeDone) {
        scheduleRetry();
        co_return;
    }
    m_state = State::Connected;
    emit reconnected();
}

void HubConnection::dropTransport(bool graceful) {
    m_keepAlive.stop();
    m_serverTimeout.stop();
    m_buffer.clear();
    m_records.clear();
    m_recordTimer.stop();
    if (!m_socket)
        return;
    QWebSocket* const socket = std::exchange(m_socket, nullptr);
    // Must precede close() and abort(), whose disconnected() signal would otherwise lead back into
    // onSocketGone().
    socket->disconnect(this);
    if (graceful && m_handshakeDone && socket->state() == QAbstractSocket::ConnectedState) {
        socket->sendTextMessage(QString::fromUtf8(hubprotocol::close()));
        socket->close();
    } else {
        socket->abort();
    }
    m_handshakeDone = false;
    // Deferred because this can run inside one of the socket's own signals.
    socket->deleteLater();
}

void HubConnection::failPending(const ApiError& error) {
    // The map is emptied first, so a call registered while the rejections run is not failed with
    // the old ones.
    const auto pending = std::exchange(m_pending, {});
    for (auto completion : pending)
        completion.reject(error);
}

void HubConnection::send(const QByteArray& frame) {
    if (!m_socket)
        return;
    m_socket->sendTextMessage(QString::fromUtf8(frame));
    // Skipped for the handshake request, so no ping can go out before the server has accepted the
    // handshake.
    if (m_handshakeDone)
        m_keepAlive.start();
}

} // namespace parlevo::core
