/*
 * Starts a service, signs up a user with a server, and runs a Node script against it, passing the
 * origin, the access token and a text channel's id as arguments. The script's exit code and the
 * lines it prints decide the result.
 */
#include "ServiceHarness.h"

#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Hub conformance against the official SignalR JavaScript client under Node.
class TestSignalR : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void officialClientTalksToTheHub() {
        const QString node = QStandardPaths::findExecutable("node");
        const QString script = QStringLiteral(PARLEVO_SIGNALR_DIR) + "/conformance.mjs";
        if (node.isEmpty() || !QFileInfo::exists(QStringLiteral(PARLEVO_SIGNALR_DIR) +
                                                 "/node_modules/@microsoft/signalr"))
            QSKIP(
                "Node or @microsoft/signalr is not installed (npm ci in tests/devservice/signalr)");

        ServiceHarness h;
        QVERIFY(h.start());
        const auto user = h.signUp("signalr.user");
        const auto server =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Conformance"}}, user.accessToken);
        // Should several channels be of type text, the last one listed is used.
        QString channelId;
        for (const auto& c :
             h.call("GET", "/api/servers/" + server.object().value("id").toString() + "/channels",
                    {}, user.accessToken)
                 .json.toArray()) {
            if (c.toObject().value("type").toString() == "text")
                channelId = c.toObject().value("id").toString();
        }

        QProcess client;
        client.setWorkingDirectory(PARLEVO_SIGNALR_DIR);
        // Error output joins the normal output, so a script that fails shows its messages in the
        // QVERIFY2 text below.
        client.setProcessChannelMode(QProcess::MergedChannels);
        // The spy must exist before the process starts, and waiting on it keeps the event loop
        // running.
        QSignalSpy finished(&client, &QProcess::finished);
        client.start(node, {script, h.origin().toString(QUrl::StripTrailingSlash), user.accessToken,
                            channelId});
        QVERIFY(finished.wait(60000));
        const QStringList lines =
            QString::fromUtf8(client.readAll()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(client.exitCode() == 0, qPrintable(lines.join(" | ")));
        // Only the first and last lines have a fixed place; the three between may come in any
        // order.
        QCOMPARE(lines.first(), QString("refused"));
        QVERIFY(lines.contains("joined"));
        QVERIFY(lines.contains("ping"));
        QVERIFY(lines.contains("foreign-refused"));
        QCOMPARE(lines.last(), QString("done"));
    }
};

QTEST_GUILESS_MAIN(TestSignalR)
#include "tst_devservice_signalr.moc"
