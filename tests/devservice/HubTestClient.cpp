/*
 * Plays the client side of the SignalR JSON protocol over a web socket. Incoming text is split
 * into records that are appended to one list, with a signal after each; the waiting methods search
 * that list and use the signal to know when to look again. Nothing here removes messages from the
 * list, so searches also see old ones. The handshake in connectTo has to succeed before anything
 * is invoked.
 */
#include "HubTestClient.h"

#include "common/signalr/SignalrFraming.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

HubTestClient::HubTestClient(QObject* parent)
    : QObject(parent) {
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &HubTestClient::onText);
}

void HubTestClient::onText(const QString& text) {
    // Collected in a member because one socket message need not match one record.
    m_buffer.append(text.toUtf8());
    for (const QByteArray& record : parlevo::signalr::takeRecords(m_buffer)) {
        received.append(QJsonDocument::fromJson(record).object());
        // Emitted after the append, so a waiter that wakes up finds the message in the list.
        Q_EMIT messageArrived();
    }
}

bool HubTestClient::connectTo(const QUrl& origin, const QString& token,
                              const QString& connectionToken) {
    QUrl url = origin;
    url.setScheme("ws");
    url.setPath("/hubs/chat");
    QUrlQuery query;
    if (!connectionToken.isEmpty())
        query.addQueryItem("id", connectionToken);
    query.addQueryItem("access_token", token);
    url.setQuery(query);
    // The spies exist before the socket opens, so no outcome can slip past them.
    QSignalSpy connected(&m_socket, &QWebSocket::connected);
    QSignalSpy disconnected(&m_socket, &QWebSocket::disconnected);
    QSignalSpy failed(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
    m_socket.open(url);
    if (!QTest::qWaitFor([&] { return !connected.isEmpty() || !failed.isEmpty(); }, 5000) ||
        connected.isEmpty())
        return false;
    m_socket.sendTextMessage(
        QString::fromUtf8(parlevo::signalr::frame({{"protocol", "json"}, {"version", 1}})));
    // The service answers the handshake with "{}", or drops a refused peer.
    if (!QTest::qWaitFor([&] { return !received.isEmpty() || !disconnected.isEmpty(); }, 5000))
        return false;
    // Success is an empty object as the first message; a refusal carries an error field and so is
    // not empty. The received list must be empty when connectTo is called.
    return !received.isEmpty() && received.first().isEmpty() && disconnected.isEmpty();
}

// Sends an invocation (type 1) and looks for the completion (type 3) with the same id, so events
// arriving in between are not mistaken for the answer. Returns an empty object if none comes.
QJsonObject HubTestClient::invoke(const QString& target, const QJsonArray& arguments) {
    const QString id = QString::number(++m_nextId);
    const QJsonObject message{
        {"type", 1}, {"invocationId", id}, {"target", target}, {"arguments", arguments}};
    m_socket.sendTextMessage(QString::fromUtf8(parlevo::signalr::frame(message)));
    QJsonObject completion;
    const auto find = [&] {
        for (const auto& m : std::as_const(received)) {
            if (m.value("type").toInt() == 3 && m.value("invocationId").toString() == id) {
                completion = m;
                return true;
            }
        }
        return false;
    };
    QSignalSpy arrived(this, &HubTestClient::messageArrived);
    // The list is searched before each wait. The five seconds start again with every message, so
    // other traffic can stretch the total.
    while (!find()) {
        if (!arrived.wait(5000))
            break;
    }
    return completion;
}

bool HubTestClient::sync() {
    const auto completion = invoke(QStringLiteral("Ping"));
    // A timeout gives an empty object, whose type reads as 0, so it counts as failure just like an
    // error reply.
    return completion.value("type").toInt() == 3 && !completion.contains("error");
}

QList<QJsonObject> HubTestClient::events(const QString& target) const {
    QList<QJsonObject> out;
    for (const auto& m : received) {
        // An invocation without arguments, or whose first one is not an object, is listed as an
        // empty object.
        if (m.value("type").toInt() == 1 && m.value("target").toString() == target)
            out.append(m.value("arguments").toArray().at(0).toObject());
    }
    return out;
}

std::optional<QJsonObject> HubTestClient::waitForEvent(const QString& target, int timeoutMs) {
    QSignalSpy arrived(this, &HubTestClient::messageArrived);
    // Messages already received count too, so an event that came before the call is found at once
    // and a repeated call returns the same one. The timeout runs anew after each message of any
    // kind.
    for (;;) {
        for (const auto& m : std::as_const(received)) {
            if (m.value("type").toInt() == 1 && m.value("target").toString() == target)
                return m.value("arguments").toArray().at(0).toObject();
        }
        if (!arrived.wait(timeoutMs))
            return std::nullopt;
    }
}
