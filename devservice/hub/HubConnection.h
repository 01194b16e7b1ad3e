#pragma once

#include <QHash>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class QWebSocket;

namespace devservice {

Q_DECLARE_LOGGING_CATEGORY(lcHub)

// A hub method failed; the text goes back in the completion's `error`.
struct HubMethodError {
    QString message;
};

// One client connection speaking the JSON hub protocol: the handshake,
// framing, invocations with completions, keep-alive pings every 15 s and a
// 30 s timeout when the client goes silent.
class HubConnection : public QObject {
    Q_OBJECT

public:
    using MethodHandler =
        std::function<QJsonValue(HubConnection&, const QString&, const QJsonArray&)>;

    static constexpr int keepAliveMs = 15000;
    static constexpr int clientTimeoutMs = 30000;
    static constexpr qsizetype maxBufferBytes = 256 * 1024;
    // Output queued for a peer that is not reading. A client that keeps up
    // never comes near it; past it the connection is dropped.
    static constexpr qint64 maxQueuedOutputBytes = 4 * 1024 * 1024;

    HubConnection(std::unique_ptr<QWebSocket> socket, QString userId, MethodHandler handler,
                  QObject* parent = nullptr);
    ~HubConnection() override;

    const QString& userId() const { return m_userId; }
    void send(const QByteArray& frame) { send(QString::fromUtf8(frame)); }
    void send(const QString& frame);
    void closeWithError(const QString& error);

    // Groups this connection is in, each with its scope: channel groups
    // remember their server so that losing the server also drops them.
    QHash<QString, QString> groups;
    // The sign-in this connection belongs to, for presence: its token's
    // session, or a key of its own when the token has none.
    QString sessionKey;

Q_SIGNALS:
    void closed(devservice::HubConnection* connection);

private:
    void onText(const QString& text);
    void handleRecord(const QByteArray& record);
    void handleInvocation(const QJsonObject& message);
    void markClosed();

    std::unique_ptr<QWebSocket> m_socket;
    QString m_userId;
    MethodHandler m_handler;
    QByteArray m_buffer;
    bool m_handshakeDone = false;
    bool m_closed = false;
    QTimer m_keepAlive;
    QTimer m_timeout;
};

} // namespace devservice
