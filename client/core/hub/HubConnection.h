#pragma once

#include "client/core/async/Deferred.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

namespace parlevo::core {

class ApiError;

// One client connection to a SignalR hub with the JSON protocol over
// WebSockets: negotiation, handshake, invocations awaiting their completion,
// keep-alive pings, the server time-out and automatic reconnection. Failures
// are thrown as ApiError; an authorisation failure carries status 401.
class HubConnection : public QObject {
    Q_OBJECT

public:
    enum class State { Disconnected, Connecting, Connected, Reconnecting };

    struct Timings {
        int serverTimeoutMs = 30000;
        int keepAliveMs = 15000;
        QList<int> reconnectDelaysMs{0, 1000, 3000, 5000, 10000};
        // Records that arrive together (a channel in uproar, or what piled
        // up while the GUI thread was busy) are handled for at most this
        // long before the event loop gets a turn, so frames keep coming.
        int recordSliceMs = 6;
    };

    // Asked before every negotiation, so a reconnect carries a fresh token;
    // empty when there is none.
    using TokenProvider = std::function<QCoro::Task<QString>()>;

    HubConnection(QUrl hubUrl, QNetworkAccessManager& network, TokenProvider tokenProvider,
                  Timings timings, QObject* parent = nullptr);
    ~HubConnection() override;

    State state() const { return m_state; }

    // Only from Disconnected.
    QCoro::Task<> start();
    // Ends the connection for good, or ends a start or reconnection in progress.
    void stop();
    QCoro::Task<QJsonValue> invoke(QString target, QJsonArray arguments);

    static bool isAuthorisationFailure(const ApiError& error);

signals:
    void reconnecting();
    void reconnected();
    void closed();
    void eventReceived(const QString& name, const QJsonArray& arguments);

private:
    QCoro::Task<> open();
    QCoro::Task<QString> negotiate(QString token);
    QCoro::Task<> retry();
    void scheduleRetry();
    void onText(const QString& text);
    void handleRecords();
    void onSocketGone();
    void handleRecord(const QByteArray& record);
    void connectionLost(const QString& reason, bool allowReconnect = true);
    void dropTransport(bool graceful);
    void failPending(const ApiError& error);
    void send(const QByteArray& frame);

    QUrl m_hubUrl;
    QNetworkAccessManager& m_network;
    TokenProvider m_tokenProvider;
    Timings m_timings;
    State m_state = State::Disconnected;
    // Bumped by every stop and every new attempt, so that an attempt that
    // resumes after being overtaken gives up.
    quint64 m_attempt = 0;
    QPointer<QNetworkReply> m_negotiation;
    QWebSocket* m_socket = nullptr;
    bool m_handshakeDone = false;
    Deferred<void> m_handshake;
    QByteArray m_buffer;
    // Complete records not handled yet, oldest first.
    QList<QByteArray> m_records;
    QTimer m_recordTimer;
    QHash<QString, Deferred<QJsonValue>> m_pending;
    quint64 m_nextInvocationId = 0;
    qsizetype m_retryIndex = 0;
    QTimer m_keepAlive;
    QTimer m_serverTimeout;
    QTimer m_retryTimer;
};

} // namespace parlevo::core
