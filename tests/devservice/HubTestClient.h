#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include <optional>

// A bare JSON hub protocol peer for tests: connects, shakes hands, invokes
// methods and records every message the service sends.
class HubTestClient : public QObject {
    Q_OBJECT

public:
    explicit HubTestClient(QObject* parent = nullptr);

    // Opens the socket (token in the query) and completes the handshake.
    bool connectTo(const QUrl& origin, const QString& token, const QString& connectionToken = {});
    // Invokes and waits for the completion; returns it.
    QJsonObject invoke(const QString& target, const QJsonArray& arguments = {});
    // Waits for an invocation of `target` from the service; returns its first
    // argument, or nothing when none came: check it before use.
    [[nodiscard]] std::optional<QJsonObject> waitForEvent(const QString& target,
                                                          int timeoutMs = 5000);
    // Round-trips a Ping. The service answers on the same connection after
    // everything it sent before, so once this returns true every event
    // raised by an earlier action has arrived: only then does the absence
    // of one mean anything.
    [[nodiscard]] bool sync();
    // The first arguments of the invocations of `target` received so far.
    QList<QJsonObject> events(const QString& target) const;
    bool hasEvent(const QString& target) const { return !events(target).isEmpty(); }
    void sendRaw(const QString& text) { m_socket.sendTextMessage(text); }
    QWebSocket& socket() { return m_socket; }

    QList<QJsonObject> received;

Q_SIGNALS:
    void messageArrived();

private:
    void onText(const QString& text);

    QWebSocket m_socket;
    QByteArray m_buffer;
    int m_nextId = 0;
};
