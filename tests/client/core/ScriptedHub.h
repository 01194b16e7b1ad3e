#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QWebSocketServer>

class QWebSocket;

namespace parlevo::test {

// A hub peer under the test's control on a loopback port: it answers the
// negotiation and the handshake, records every invocation in order and
// completes it (with an error for the targets in `failing`), and sends
// whatever frames the test writes.
class ScriptedHub : public QObject {
    Q_OBJECT

public:
    ScriptedHub();
    ~ScriptedHub() override;

    QUrl origin() const;
    // "Target argument" per invocation, pings left out.
    QStringList calls;
    QSet<QString> failing;
    int handshakes = 0;

    void send(const QByteArray& frame);
    void dropConnections();
    // Refuses new connections until resumed (the port stays taken).
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // Leaves negotiations unanswered.
    bool holdNegotiations = false;

signals:
    void invoked();
    void handshaken();
    void negotiationHeld();

private:
    void onTcp();
    void onText(QWebSocket* socket, const QString& text);

    QTcpServer m_tcp;
    QWebSocketServer m_ws{QStringLiteral("scripted"), QWebSocketServer::NonSecureMode};
    QList<QWebSocket*> m_sockets;
    QHash<QWebSocket*, QByteArray> m_buffers;
    QSet<QWebSocket*> m_handshaken;
    bool m_refusing = false;
};

} // namespace parlevo::test
