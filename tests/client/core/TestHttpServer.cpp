/*
 * Serves HTTP on a loopback port with answers chosen by the test's handler, and keeps the requests
 * for later checks. The constructor sends each socket's incoming bytes to serve(), which collects
 * them in m_buffers until a request is complete, records it, asks the handler and writes the
 * answer on the same connection. requestsTo() searches the record. makeToken() stands apart from
 * the server and builds tokens whose expiry a test can choose.
 */
#include "tests/client/core/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace parlevo::test {

QJsonValue RecordedRequest::json() const {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    // Undefined keeps an empty or unreadable body apart from a real {} or [].
    return QJsonValue(QJsonValue::Undefined);
}

TestHttpServer::~TestHttpServer() {
    // The sockets die with the listening server, after this object's members.
    const auto sockets = m_server.findChildren<QTcpSocket*>();
    // Their disconnected signals would otherwise still run the constructor's lambda, which uses
    // m_buffers after it has been destroyed.
    for (QTcpSocket* socket : sockets)
        socket->disconnect(this);
}

TestHttpServer::TestHttpServer() {
    // Port 0 takes any free port, so several servers can run side by side in one test.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QUrl TestHttpServer::origin() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

QList<RecordedRequest> TestHttpServer::requestsTo(const QString& path) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void TestHttpServer::serve(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may hold part of a request or several in a row, so the loop goes on until no
    // complete request is left.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        RecordedRequest request;
        request.method = requestLine.value(0);
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        // The first character is replaced by a slash: "/api/servers" stays as it is, and an empty
        // path becomes "/".
        request.path = QStringLiteral("/") + target.path().mid(1);
        request.query = QUrlQuery(target.query(QUrl::FullyEncoded));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon or without a name are skipped. When a name repeats, the last
            // value wins.
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(),
                                       line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // With the head ending at 50 and a length of 10, 64 bytes are needed, the 4 being the
        // blank line. Returning leaves the buffer whole, so the head is parsed again when more
        // arrives and nothing is recorded twice.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        // Recorded before the handler runs, so a handler that counts requests already sees this
        // one.
        m_requests.append(request);
        const CannedResponse response = m_handler ? m_handler(request) : CannedResponse{};
        // The connection stays open and the client keeps waiting, but the signal still tells the
        // test that the request came.
        if (response.hold) {
            emit requestReceived();
            continue;
        }
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + " Canned\r\n";
        answer += "Content-Type: application/json\r\n";
        for (const auto& [name, value] : response.headers)
            answer += name + ": " + value + "\r\n";
        answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        answer += "Connection: keep-alive\r\n\r\n" + response.body;
        socket->write(answer);
        emit requestReceived();
    }
}

QString makeToken(std::optional<qint64> expiresAt, const QString& marker) {
    // The marker makes two tokens with the same expiry differ, and it is there even when no expiry
    // is given.
    QJsonObject claims{{QStringLiteral("sub"), marker}};
    if (expiresAt)
        claims.insert(QStringLiteral("exp"), double(*expiresAt));
    const auto encode = [](const QByteArray& data) {
        return QString::fromLatin1(
            data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // Three base64url parts joined by dots, as in a JSON Web Token. The signature is a fixed text,
    // so the result suits code that reads a token without verifying it.
    return encode(R"({"alg":"HS256","typ":"JWT"})") + u'.' +
           encode(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + u'.' +
           encode("signature");
}

} // namespace parlevo::test
