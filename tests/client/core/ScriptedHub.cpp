/*
 * Plays the server side of a SignalR hub, with plain HTTP and WebSocket sharing one port. The TCP
 * handler peeks at the first request of a connection and either answers it or passes the socket to
 * m_ws, whose connections feed their text to onText(). There the first record of a socket counts
 * as the handshake and later ones as messages. m_sockets, m_buffers and m_handshaken hold the
 * state of each connection until it disconnects, and the signals tell a test how far the client
 * has come.
 */
#include "tests/client/core/ScriptedHub.h"

#include "common/signalr/SignalrFraming.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QWebSocket>

namespace parlevo::test {

ScriptedHub::ScriptedHub() {
    // Port 0 lets the system pick a free port, which origin() reads back.
    m_tcp.listen(QHostAddress::LocalHost, 0);
    connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_tcp.nextPendingConnection()) {
            // The connection is accepted and then reset, so the listener keeps its port and
            // origin() stays valid while refusing.
            if (m_refusing) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Peeked, so that an upgrade request is still unread when the
                // WebSocket server takes the socket over.
                const QByteArray head = socket->peek(socket->bytesAvailable());
                // Until the blank line is there the head is incomplete. Nothing has been consumed,
                // so the next readyRead sees it from the start.
                if (!head.contains("\r\n\r\n"))
                    return;
                // The decision is made once per connection. If this handler stayed connected,
                // further data would run it again and could answer twice or interfere with the
                // WebSocket server.
                socket->disconnect(this);
                if (head.toLower().contains("upgrade: websocket")) {
                    m_ws.handleConnection(socket);
                    return;
                }
                const bool negotiation = head.startsWith("POST /hubs/chat/negotiate");
                // The socket stays open without an answer. Clearing the flag later does not
                // release it, because its handler is already disconnected; the client has to
                // negotiate again.
                if (negotiation && holdNegotiations) {
                    emit negotiationHeld();
                    return;
                }
                // WebSockets with text is the one transport on offer, so the client has nothing to
                // fall back to. Requests other than a negotiation get an empty object.
                const QByteArray body =
                    negotiation
                        ? QJsonDocument(
                              QJsonObject{
                                  {QStringLiteral("negotiateVersion"), 1},
                                  {QStringLiteral("connectionId"), QStringLiteral("c")},
                                  {QStringLiteral("connectionToken"), QStringLiteral("t")},
                                  {QStringLiteral("availableTransports"),
                                   QJsonArray{QJsonObject{
                                       {QStringLiteral("transport"), QStringLiteral("WebSockets")},
                                       {QStringLiteral("transferFormats"),
                                        QJsonArray{QStringLiteral("Text")}}}}}})
                              .toJson(QJsonDocument::Compact)
                        : QByteArray("{}");
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                              "Connection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                // Pending bytes are still written before the socket closes, so the answer gets out
                // first.
                socket->disconnectFromHost();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            });
        }
    });
    connect(&m_ws, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = m_ws.nextPendingConnection()) {
            m_sockets.append(socket);
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, socket](const QString& text) { onText(socket, text); });
            // Every trace of the socket has to go: a later socket could get the same address and
            // would then pass as already handshaken, with old text in its buffer.
            connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                m_sockets.removeAll(socket);
                m_buffers.remove(socket);
                m_handshaken.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

ScriptedHub::~ScriptedHub() {
    // Disconnecting first keeps the deletion from running the handler above, which would change
    // m_sockets during this loop.
    for (QWebSocket* socket : std::as_const(m_sockets)) {
        socket->disconnect(this);
        delete socket;
    }
}

QUrl ScriptedHub::origin() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_tcp.serverPort()));
}

// The frame goes out as given to every open socket, handshaken or not, so the caller must include
// the record separator.
void ScriptedHub::send(const QByteArray& frame) {
    for (QWebSocket* socket : std::as_const(m_sockets))
        socket->sendTextMessage(QString::fromUtf8(frame));
}

void ScriptedHub::dropConnections() {
    // Works on a copy, since abort() can emit disconnected at once and the handler then removes
    // the socket from m_sockets.
    const auto sockets = m_sockets;
    for (QWebSocket* socket : sockets)
        socket->abort();
}

void ScriptedHub::onText(QWebSocket* socket, const QString& text) {
    // The buffer is kept per socket between messages, so text that takeRecords() leaves in it is
    // joined by what arrives next.
    QByteArray& buffer = m_buffers[socket];
    buffer.append(text.toUtf8());
    for (const QByteArray& record : signalr::takeRecords(buffer)) {
        const QJsonObject message = QJsonDocument::fromJson(record).object();
        // The first record is accepted as the handshake whatever it says. An empty object is the
        // protocol's answer for success.
        if (!m_handshaken.contains(socket)) {
            m_handshaken.insert(socket);
            ++handshakes;
            socket->sendTextMessage(QString::fromUtf8(signalr::frame({})));
            emit handshaken();
            continue;
        }
        // In the SignalR protocol type 1 is an invocation and type 3 its completion. Other
        // messages, such as keep-alive pings, get no answer.
        if (message.value(QStringLiteral("type")).toInt() != 1)
            continue;
        const QString target = message.value(QStringLiteral("target")).toString();
        const QString id = message.value(QStringLiteral("invocationId")).toString();
        QJsonObject completion{{QStringLiteral("type"), 3}, {QStringLiteral("invocationId"), id}};
        if (failing.contains(target))
            completion.insert(QStringLiteral("error"), QStringLiteral("refused"));
        else
            completion.insert(QStringLiteral("result"), QJsonValue::Null);
        // An invocation of the method named Ping is completed like the others but neither recorded
        // nor signalled, so its timing cannot disturb a test's expectations.
        if (target != u"Ping") {
            const QJsonArray arguments = message.value(QStringLiteral("arguments")).toArray();
            // A target "Join" called with "c1" is recorded as "Join c1". With no argument, or a
            // first one that is not text, trimming leaves just "Join".
            calls.append(
                (target + u' ' + (arguments.isEmpty() ? QString() : arguments.at(0).toString()))
                    .trimmed());
        }
        socket->sendTextMessage(QString::fromUtf8(signalr::frame(completion)));
        // Comes after the recording, so a test woken by the signal finds the call in the list.
        if (target != u"Ping")
            emit invoked();
    }
}

} // namespace parlevo::test
