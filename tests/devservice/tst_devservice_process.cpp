#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

// The real executable: start-up output, a client killed mid-request, a
// hard kill and restart that keeps committed data, the hand-off command and
// the seed options.
class TestProcess : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    QNetworkAccessManager network;

    struct Running {
        std::unique_ptr<QProcess> process;
        QUrl origin;
        // What it printed up to the address.
        QString output;
    };

    Running launch(const QStringList& extra = {}, const QString& dataDir = {}) {
        Running r;
        r.process = std::make_unique<QProcess>();
        r.process->start(
            PARLEVO_DEVSERVICE_BIN,
            QStringList{"--port", "0", "--data-dir", dataDir.isEmpty() ? dir.path() : dataDir} +
                extra);
        QSignalSpy output(r.process.get(), &QProcess::readyReadStandardOutput);
        static const QRegularExpression ready("listening on (http://127\\.0\\.0\\.1:\\d+)");
        QByteArray seen;
        while (output.wait(30000)) {
            seen += r.process->readAllStandardOutput();
            const auto match = ready.match(QString::fromUtf8(seen));
            if (match.hasMatch()) {
                r.origin = QUrl(match.captured(1));
                break;
            }
        }
        r.output = QString::fromUtf8(seen);
        return r;
    }

    std::pair<int, QJsonObject> post(const QUrl& origin, const QString& path,
                                     const QJsonObject& body) {
        QUrl url = origin;
        url.setPath(path);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(20000);
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    static QJsonObject registration(const QString& username) {
        return {{"username", username},
                {"email", username + "@example.test"},
                {"password", "durable password"},
                {"acceptedLegalDocuments",
                 QJsonArray{QJsonObject{{"slug", "terms-of-service"}, {"version", "2026-01-01"}},
                            QJsonObject{{"slug", "privacy-policy"}, {"version", "2026-01-01"}}}}};
    }

    static void stop(Running& r) {
        r.process->kill();
        r.process->waitForFinished(10000);
    }

private Q_SLOTS:
    void survivesKilledClientsAndRestarts() {
        auto first = launch();
        QVERIFY(first.origin.isValid());
        QCOMPARE(post(first.origin, "/api/auth/register", registration("durable")).first, 201);

        // A client that dies half-way through its request leaves the service serving.
        QTcpSocket dying;
        dying.connectToHost(first.origin.host(), first.origin.port());
        QVERIFY(dying.waitForConnected(5000));
        dying.write(
            "POST /api/auth/register HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "Content-Length: 400\r\n\r\n{\"username\": \"half");
        QVERIFY(dying.waitForBytesWritten(5000));
        dying.abort();
        const QJsonObject login{{"identifier", "durable"}, {"password", "durable password"}};
        QCOMPARE(post(first.origin, "/api/auth/login", login).first, 200);

        // A hard kill loses nothing that was committed.
        stop(first);
        auto second = launch();
        QVERIFY(second.origin.isValid());
        QCOMPARE(post(second.origin, "/api/auth/login", login).first, 200);
        stop(second);
    }

    void issuesHandoffCodes() {
        auto first = launch();
        QVERIFY(first.origin.isValid());
        QCOMPARE(post(first.origin, "/api/auth/register", registration("handoff.user")).first, 201);
        stop(first);

        QProcess command;
        command.start(PARLEVO_DEVSERVICE_BIN,
                      {"--data-dir", dir.path(), "--issue-handoff", "handoff.user"});
        QVERIFY(command.waitForFinished(20000));
        QCOMPARE(command.exitCode(), 0);
        const QString code = QString::fromUtf8(command.readAllStandardOutput()).trimmed();
        QVERIFY(code.size() >= 24);

        auto running = launch();
        QVERIFY(running.origin.isValid());
        const auto exchanged =
            post(running.origin, "/api/auth/handoff/exchange", QJsonObject{{"code", code}});
        QCOMPARE(exchanged.first, 200);
        QCOMPARE(exchanged.second.value("user").toObject().value("username").toString(),
                 QString("handoff.user"));
        stop(running);

        QProcess unknown;
        unknown.start(PARLEVO_DEVSERVICE_BIN,
                      {"--data-dir", dir.path(), "--issue-handoff", "nobody"});
        QVERIFY(unknown.waitForFinished(20000));
        QVERIFY(unknown.exitCode() != 0);
    }

    // Both data sets at once print every account they made, and each
    // signs in with the password printed beside it.
    void seedsTheChosenDataSets() {
        QTemporaryDir seeded;
        auto running = launch({"--seed", "demo", "--seed", "large"}, seeded.path());
        QVERIFY2(running.origin.isValid(), qPrintable(running.output));
        static const QRegularExpression account("demo account: (\\S+) / (\\S+)");
        QStringList names;
        for (auto it = account.globalMatch(running.output); it.hasNext();) {
            const auto match = it.next();
            names.append(match.captured(1));
            QCOMPARE(post(running.origin, "/api/auth/login",
                          QJsonObject{{"identifier", match.captured(1)},
                                      {"password", match.captured(2)}})
                         .first,
                     200);
        }
        QCOMPARE(names.size(), 6);
        QVERIFY(names.contains("large"));
        QVERIFY(running.output.contains("large data set ready in"));
        stop(running);

        QProcess unknown;
        unknown.start(PARLEVO_DEVSERVICE_BIN, {"--data-dir", seeded.path(), "--seed", "huge"});
        QVERIFY(unknown.waitForFinished(20000));
        QCOMPARE(unknown.exitCode(), 2);
        QVERIFY(unknown.readAllStandardError().contains("--seed"));
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_devservice_process.moc"
