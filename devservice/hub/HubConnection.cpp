/*
 * Runs one client's side of the hub over a WebSocket. Incoming text is buffered, cut into records
 * and parsed; the first record has to be the handshake, and later ones are dispatched by type,
 * with invocations passed to the handler given at construction. Two timers run alongside: one
 * sends pings once the handshake is done, the other closes a client that stays silent. However the
 * connection ends, markClosed stops both timers and announces the end once.
 */
#include "devservice/hub/HubConnection.h"

#include "devservice/hub/HubProtocol.h"

#include <QJsonDocument>
#include <QWebSocket>

namespace devservice {

HubConnection::HubConnection(std::unique_ptr<QWebSocket> socket, QString userId,
                             MethodHandler handler, QObject* parent)
    : QObject(parent)
    , m_socket(std::move(socket))
    , m_userId(std::move(userId))
    , m_handler(std::move(handler)) {
    m_socket->setMaxAllowedIncomingMessageSize(maxBufferBytes);
    m_keepAlive.setInterval(keepAliveMs);
    m_timeout.setInterval(clientTimeoutMs);
    m_timeout.setSingleShot(true);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { send(hubprotocol::ping()); });
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        closeWithError(
            QStringLiteral("Server timeout elapsed without receiving a message from the client."));
    });
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &HubConnection::onText);
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this,
            [this] { closeWithError(QStringLiteral("Only the JSON hub protocol is supported.")); });
    connect(m_socket.get(), &QWebSocket::disconnected, this, &HubConnection::markClosed);
    // Started before the handshake, so a client that connects and says nothing is also closed
    // after 30 s.
    m_timeout.start();
}

// The timers are declared after the socket and so are destroyed before it. A disconnected signal
// from the dying socket would otherwise run markClosed on timers that are already gone.
HubConnection::~HubConnection() {
    if (m_socket)
        m_socket->disconnect(this);
}

void HubConnection::markClosed() {
    m_keepAlive.stop();
    m_timeout.stop();
    // An abort in send can get here through the disconnected signal and then again by the direct
    // call; the flag keeps closed from being emitted twice.
    if (!m_closed) {
        m_closed = true;
        Q_EMIT closed(this);
    }
}

void HubConnection::send(const QString& frame) {
    if (m_closed)
        return;
    m_socket->sendTextMessage(frame);
    // A peer that stopped reading would have every later event kept for it.
    // A close handshake would only queue behind the rest, so the connection
    // goes at once, and its queue with it.
    if (m_socket->bytesToWrite() > maxQueuedOutputBytes) {
        qCWarning(lcHub) << "dropped a hub connection that stopped reading";
        m_socket->abort();
        markClosed();
    }
}

void HubConnection::closeWithError(const QString& error) {
    if (m_closed)
        return;
    // Before the handshake the client expects a handshake response, not a Close record, so the
    // socket is closed without one.
    if (m_handshakeDone)
        send(hubprotocol::close(error));
    m_socket->close(QWebSocketProtocol::CloseCodeNormal);
}

void HubConnection::onText(const QString& text) {
    // Any text counts as a sign of life, which is why the Ping case further down has nothing to
    // do.
    m_timeout.start();
    m_buffer.append(text.toUtf8());
    // Measured before records are taken out, so complete records count too: 262144 bytes pass, one
    // more closes the connection.
    if (m_buffer.size() > maxBufferBytes) {
        closeWithError(QStringLiteral("Message too large."));
        return;
    }
    for (const auto& record : hubprotocol::takeRecords(m_buffer)) {
        // Handling a record can end the connection, for instance when its reply overfills the
        // output queue; the records after it are then dropped.
        if (m_closed)
            return;
        handleRecord(record);
    }
}

void HubConnection::handleRecord(const QByteArray& record) {
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(record, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        if (!m_handshakeDone)
            send(hubprotocol::handshakeResponse(QStringLiteral("Handshake was not valid JSON.")));
        closeWithError(QStringLiteral("Invalid message."));
        return;
    }
    const auto message = doc.object();
    if (!m_handshakeDone) {
        // A missing or non-numeric version reads as -1 and is refused like any version other than
        // 1.
        if (message.value("protocol").toString() != QLatin1String("json") ||
            message.value("version").toInt(-1) != 1) {
            m_socket->sendTextMessage(QString::fromUtf8(hubprotocol::handshakeResponse(
                QStringLiteral("Requested protocol is not supported by this server."))));
            m_socket->close(QWebSocketProtocol::CloseCodeNormal);
            return;
        }
        m_handshakeDone = true;
        send(hubprotocol::handshakeResponse());
        // Pings start only now, so none can arrive ahead of the handshake response.
        m_keepAlive.start();
        return;
    }
    switch (message.value("type").toInt()) {
    case hubprotocol::Invocation:
        handleInvocation(message);
        break;
    case hubprotocol::Ping:
        break;
    case hubprotocol::Close:
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
        break;
    case hubprotocol::StreamInvocation:
        send(hubprotocol::completionError(message.value("invocationId").toString(),
                                          QStringLiteral("Streaming is not supported.")));
        break;
    case hubprotocol::CancelInvocation:
    case hubprotocol::Completion:
    case hubprotocol::StreamItem:
        break;
    default:
        closeWithError(QStringLiteral("Unknown message type."));
    }
}

void HubConnection::handleInvocation(const QJsonObject& message) {
    const auto idValue = message.value("invocationId");
    const QString id = idValue.toString();
    // Without a non-empty string id the client expects no answer, so both results and failures of
    // the call stay unreported.
    const bool wantsCompletion = idValue.isString() && !id.isEmpty();
    const auto target = message.value("target");
    const auto arguments = message.value("arguments");
    // Arguments may be left out, which reaches the handler as an empty array; any other non-array
    // value is refused.
    if (!target.isString() || !(arguments.isArray() || arguments.isUndefined())) {
        if (wantsCompletion)
            send(hubprotocol::completionError(id, QStringLiteral("Invalid invocation.")));
        return;
    }
    try {
        const QJsonValue result = m_handler(*this, target.toString(), arguments.toArray());
        if (wantsCompletion)
            send(hubprotocol::completion(id, result));
    } catch (const HubMethodError& failure) {
        if (wantsCompletion)
            send(hubprotocol::completionError(id, failure.message));
    } catch (const std::exception&) {
        // An exception must never unwind into Qt's signal delivery.
        if (wantsCompletion)
            send(hubprotocol::completionError(
                id, QStringLiteral("An unexpected error occurred invoking the method.")));
    }
}

} // namespace devservice
