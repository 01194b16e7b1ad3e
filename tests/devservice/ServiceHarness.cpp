#include "ServiceHarness.h"

#include "devservice/core/ServiceContext.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkReply>
#include <QSignalSpy>

ServiceHarness::ServiceHarness() = default;

ServiceHarness::~ServiceHarness() = default;

bool ServiceHarness::start(const std::function<void(devservice::ServiceOptions&)>& adjust) {
    devservice::ServiceOptions options;
    // Port 0 lets the system pick a free port, so test programs running side by side do not
    // collide.
    options.port = 0;
    // The directory belongs to the harness and not to the service, so data outlives a stop and is
    // there again after a restart.
    options.dataDir = m_dir.path();
    options.fastHashing = true;
    // Runs after the defaults are set, so a test can override any of them.
    if (adjust)
        adjust(options);
    m_service = std::make_unique<devservice::DevService>(options);
    QString error;
    const bool ok = m_service->start(&error);
    if (!ok)
        qWarning() << "service failed to start:" << error;
    return ok;
}

void ServiceHarness::stop() {
    m_service.reset();
}

// Stopping first matters: start builds the new service before it replaces the old one, and both
// would use the same data directory. Options changed through adjust at an earlier start are not
// applied again.
bool ServiceHarness::restart() {
    stop();
    // Drops kept-alive connections, which lead to the service that has just gone.
    m_network.clearConnectionCache();
    return start();
}

ServiceHarness::Reply ServiceHarness::callRaw(const QByteArray& method, const QString& path,
                                              const QByteArray& body, const QString& token) {
    QUrl url = origin();
    // The query is split off by hand because setPath would treat the question mark as part of the
    // path. "/api/items?limit=5" becomes the path "/api/items" and the query "limit=5".
    const auto queryAt = path.indexOf(QLatin1Char('?'));
    url.setPath(queryAt < 0 ? path : path.left(queryAt));
    if (queryAt >= 0)
        url.setQuery(path.mid(queryAt + 1));
    QNetworkRequest request(url);
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waiting for a signal that has already been emitted would use up the whole timeout.
    if (!reply->isFinished())
        finished.wait(15000);
    Reply out;
    // Without an HTTP answer, after a timeout or a failed connection, the attribute is missing and
    // the status is 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    const auto doc = QJsonDocument::fromJson(data);
    // A body that is empty or not JSON becomes an empty object, so callers can look up fields
    // without checking first.
    out.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    reply->deleteLater();
    return out;
}

// Only objects and arrays are sent as a body. Any other value, null included, gives an empty body,
// and callRaw then sets no content type.
ServiceHarness::Reply ServiceHarness::call(const QByteArray& method, const QString& path,
                                           const QJsonValue& body, const QString& token) {
    QByteArray raw;
    if (body.isObject())
        raw = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        raw = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return callRaw(method, path, raw, token);
}

// Registers over HTTP like a real client. The status is not checked: after a refused registration
// the id and both tokens are empty strings while the username is still filled in.
ServiceHarness::Account ServiceHarness::signUp(const QString& username) {
    const QJsonObject body{
        {"username", username},
        {"email", username + "@example.test"},
        {"password", "correct horse battery"},
        {"acceptedLegalDocuments",
         QJsonArray{QJsonObject{{"slug", "terms-of-service"}, {"version", "2026-01-01"}},
                    QJsonObject{{"slug", "privacy-policy"}, {"version", "2026-01-01"}}}}};
    const auto reply = call("POST", "/api/auth/register", body);
    const auto object = reply.object();
    return {object.value("user").toObject().value("id").toString(), username,
            object.value("accessToken").toString(), object.value("refreshToken").toString()};
}

// For requests outside the JSON calls: it takes a complete URL, adds no token and returns the body
// as raw bytes together with the headers.
ServiceHarness::RawReply ServiceHarness::fetch(const QByteArray& method, const QUrl& url,
                                               const QByteArray& body,
                                               const QByteArray& contentType) {
    QNetworkRequest request(url);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(15000);
    RawReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    // Names are stored in lower case because HTTP treats them without regard to case; look them up
    // in lower case.
    for (const auto& [name, value] : reply->rawHeaderPairs())
        out.headers.insert(name.toLower(), value);
    reply->deleteLater();
    return out;
}

ServiceHarness::RawReply ServiceHarness::postForm(const QUrl& url, const QJsonObject& fields,
                                                  const QString& fileName,
                                                  const QByteArray& bytes) {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Each field becomes a part of its own, ahead of the file. Values are read as strings, so a
    // number in the object would be sent as empty text.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"" + it.key().toUtf8() + "\"");
        part.setBody(it.value().toString().toUtf8());
        form->append(part);
    }
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"file\"; filename=\"" + fileName.toUtf8() + "\"");
    // The Content-Type field is used twice: as an ordinary form field above and as the header of
    // the file part.
    const QString type = fields.value("Content-Type").toString();
    if (!type.isEmpty())
        file.setHeader(QNetworkRequest::ContentTypeHeader, type.toUtf8());
    file.setBody(bytes);
    form->append(file);
    QNetworkRequest request(url);
    QNetworkReply* reply = m_network.post(request, form);
    // The form must live until the upload is done, so the reply owns it and deletes it along with
    // itself.
    form->setParent(reply);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(15000);
    RawReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    reply->deleteLater();
    return out;
}

void ServiceHarness::befriend(const Account& a, const Account& b) {
    const auto sent =
        call("POST", "/api/friends/requests", QJsonObject{{"targetUserId", b.id}}, a.accessToken);
    call("POST",
         "/api/friends/requests/" + sent.object().value("friendshipId").toString() + "/accept", {},
         b.accessToken);
}

// Adds the membership directly in the service, without a request or a signed-in user.
void ServiceHarness::addMember(const QString& serverId, const QString& userId) {
    m_service->context().servers.addMember(serverId, userId);
}

// Sums up the database as one string, so a test can compare it before and after an action that
// should change nothing. Every table adds its row count, such as "channels=3"; the tables queried
// further down also add contents. A changed value in any other table does not show as long as the
// number of rows stays the same.
QString ServiceHarness::databaseFingerprint() {
    auto& db = m_service->context().db;
    QStringList parts;
    for (const auto& table : db.select("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                       "name NOT LIKE 'sqlite_%' ORDER BY name")) {
        const QString name = table.first().toString();
        // Table names come from the schema itself, never from input.
        parts.append(name + '=' + db.scalar("SELECT COUNT(*) FROM " + name).toString());
    }
    // In SQL, joining text with NULL gives NULL, and group_concat skips NULL. Without COALESCE,
    // messages that were never edited would drop out of the result.
    parts.append(
        db.scalar("SELECT group_concat(id || content || COALESCE(edited_at, '') || is_deleted) "
                  "FROM messages")
            .toString());
    // Names and positions are included because renaming or reordering leaves the row count as it
    // was.
    parts.append(db.scalar("SELECT group_concat(id || name || position) FROM channels").toString());
    parts.append(db.scalar("SELECT group_concat(id || name || position || permissions) FROM roles")
                     .toString());
    // The pairs reveal a user who moved from one channel to another, which the count alone would
    // miss.
    parts.append(
        db.scalar("SELECT group_concat(user_id || channel_id) FROM voice_participants").toString());
    return parts.join(';');
}
