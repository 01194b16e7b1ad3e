#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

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
    // Waits for an invocation of `target` from the service; returns its first argument.
    std::optional<QJsonObject> waitForEvent(const QString& target, int timeoutMs = 5000);
    bool hasEvent(const QString& target) const;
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
