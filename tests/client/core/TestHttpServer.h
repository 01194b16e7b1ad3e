#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <utility>

class QTcpSocket;

namespace parlevo::test {

struct RecordedRequest {
    QByteArray method;
    QString path; // decoded path without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
};

struct CannedResponse {
    int status = 200;
    QByteArray body = "{}";
    QList<std::pair<QByteArray, QByteArray>> headers = {}; // besides the usual ones
    bool hold = false;                                     // record the request, never answer it
};

// A small HTTP/1.1 peer on loopback that records every request and answers
// through a handler, keep-alive included, as QNetworkAccessManager expects.
class TestHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<CannedResponse(const RecordedRequest&)>;

    TestHttpServer();
    ~TestHttpServer() override;
    QUrl origin() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int countOf(const QString& path) const { return requestsTo(path).size(); }

signals:
    void requestReceived();

private:
    void serve(QTcpSocket* socket);

    QTcpServer m_server;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// A JSON Web Token whose payload carries `exp` (or no claims at all).
QString makeToken(std::optional<qint64> expiresAt, const QString& marker = QString());

} // namespace parlevo::test
