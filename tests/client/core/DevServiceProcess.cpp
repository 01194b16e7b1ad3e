/*
 * Runs the development service as a child process and talks to it with blocking HTTP calls.
 * start() launches the binary and learns the origin from a line it prints, and call() builds its
 * URLs on that origin, so a start must have succeeded before call(), signUp() or signIn(). The
 * latter two post a fixed kind of body through call() and turn the answer into an Account. The
 * data folder belongs to the object rather than to the process, so a new start after kill() is
 * handed the same folder.
 */
#include "tests/client/core/DevServiceProcess.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>

namespace parlevo::test {

DevServiceProcess::~DevServiceProcess() {
    kill();
}

bool DevServiceProcess::start(quint16 port) {
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments{QStringLiteral("--port"), QString::number(port),
                          QStringLiteral("--data-dir"), m_dir.path()};
    if (m_seedDemo)
        arguments << QStringLiteral("--seed") << QStringLiteral("demo");
    arguments << m_arguments;
    m_process->start(QStringLiteral(PARLEVO_DEVSERVICE_BIN), arguments);
    // The origin is taken from the printed line and not from the argument, because port 0 leaves
    // the choice to the service.
    static const QRegularExpression ready(
        QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QSignalSpy output(m_process.get(), &QProcess::readyReadStandardOutput);
    // Output may come in pieces, so it is gathered here and searched as a whole after each signal.
    QByteArray seen;
    // The 20 seconds apply to each wait, so output that does not match starts the limit afresh. A
    // process that stays silent, or never launches, ends the loop after one wait.
    while (output.wait(20000)) {
        seen += m_process->readAllStandardOutput();
        const auto match = ready.match(QString::fromUtf8(seen));
        if (match.hasMatch()) {
            m_origin = QUrl(match.captured(1));
            return true;
        }
    }
    return false;
}

void DevServiceProcess::kill() {
    // Lets the destructor call this again after an explicit kill, or when nothing was started.
    if (!m_process)
        return;
    m_process->kill();
    // A restart reuses the port, so the old process must have let go of it before the next one
    // tries to listen.
    m_process->waitForFinished(10000);
    m_process.reset();
}

DevServiceProcess::Reply DevServiceProcess::call(const QByteArray& method, const QString& path,
                                                 const QJsonValue& body, const QString& token) {
    QNetworkRequest request(QUrl(m_origin.toString() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // An absent body is sent as no bytes at all. Anything else that is not an array goes through
    // toObject(), so a bare number or string would be sent as {}.
    const QByteArray payload =
        body.isUndefined() || body.isNull()
            ? QByteArray()
            : (body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject()))
                  .toJson(QJsonDocument::Compact);
    // The upload is read while the request runs, so the buffer must live as long as the reply. It
    // becomes the reply's child once there is one.
    auto* buffer = new QBuffer;
    buffer->setData(payload);
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, buffer);
    buffer->setParent(reply);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished would not signal again, and the wait would use up its full
    // time.
    if (!reply->isFinished())
        finished.wait(20000);
    // Deletion waits for the event loop, so the reply can still be read in the return below.
    reply->deleteLater();
    // With no HTTP answer the status reads 0, and a body that is not JSON reads as an empty
    // object.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            [](const QJsonDocument& doc) -> QJsonValue {
                return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
            }(QJsonDocument::fromJson(reply->readAll()))};
}

DevServiceProcess::Account DevServiceProcess::signUp(const QString& username) {
    const QJsonObject body{
        {QStringLiteral("username"), username},
        {QStringLiteral("email"), username + QStringLiteral("@example.test")},
        {QStringLiteral("password"), QStringLiteral("correct horse battery")},
        {QStringLiteral("acceptedLegalDocuments"),
         QJsonArray{QJsonObject{{QStringLiteral("slug"), QStringLiteral("terms-of-service")},
                                {QStringLiteral("version"), QStringLiteral("2026-01-01")}},
                    QJsonObject{{QStringLiteral("slug"), QStringLiteral("privacy-policy")},
                                {QStringLiteral("version"), QStringLiteral("2026-01-01")}}}}};
    return accountFrom(call("POST", QStringLiteral("/api/auth/register"), body));
}

// The password follows from the name in the seeded accounts' pattern, which signUp() does not use,
// so accounts made there cannot sign in here.
DevServiceProcess::Account DevServiceProcess::signIn(const QString& username) {
    const QJsonObject body{{QStringLiteral("identifier"), username},
                           {QStringLiteral("password"), username + QStringLiteral("-demo-pass")}};
    return accountFrom(call("POST", QStringLiteral("/api/auth/login"), body));
}

// Missing fields read as empty strings, so a refused request shows up as an account without id or
// tokens, not as an error.
DevServiceProcess::Account DevServiceProcess::accountFrom(const Reply& reply) {
    const QJsonObject answer = reply.json.toObject();
    const QJsonObject user = answer.value(QStringLiteral("user")).toObject();
    return {user.value(QStringLiteral("id")).toString(),
            answer.value(QStringLiteral("accessToken")).toString(),
            answer.value(QStringLiteral("refreshToken")).toString(), user};
}

} // namespace parlevo::test
