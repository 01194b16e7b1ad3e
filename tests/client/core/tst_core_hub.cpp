/*
 * Drives the realtime hub client against a development service running as a separate process. One
 * service, one account, one server and one text channel are set up once and shared. Most tests
 * then build a fresh client, start the hub directly or by asking to join a group, and read the
 * result from the client's store. Hub events and status changes arrive through the event loop, so
 * they are polled with QTRY macros rather than read once. Messages are posted over HTTP and
 * awaited on the hub, which shows that a group membership really holds on the service. A test that
 * kills the shared service has to restart it for those that follow.
 */
#include "client/core/AppContext.h"
#include "client/core/hub/HubLatencyIndicator.h"
#include "client/core/session/TokenExpiry.h"
#include "tests/client/core/DevServiceProcess.h"
#include "tests/client/core/HubHarness.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace parlevo;
using Status = core::RealtimeStore::HubConnectionStatus;

// Lets the status travel in a test data column. The macro has to stand at global scope, outside
// the class.
Q_DECLARE_METATYPE(Status)

// The hub client against the real development service: start, groups,
// events, the refused-token rule, and losing and regaining the service.
class TestHub : public QObject {
    Q_OBJECT

private:
    // Shared by the tests in this class; the token lifetime test starts a process of its own
    // instead.
    test::DevServiceProcess service;
    test::DevServiceProcess::Account alice;
    QString serverId;
    QString channelId;
    // Numbers the accounts made by startOutcomes, so every row signs up under a new name:
    // starter1, starter2 and so on.
    int accounts = 0;

    // Posts as alice over HTTP, not through the hub, and returns the new message's id for matching
    // against the received event. An answer without an id gives an empty string.
    QString postMessage(const QString& content) {
        return service
            .call("POST", QStringLiteral("/api/channels/%1/messages").arg(channelId),
                  QJsonObject{{QStringLiteral("content"), content}}, alice.accessToken)
            .json.toObject()
            .value(QStringLiteral("id"))
            .toString();
    }

    // section() with 0 and 1 keeps the first two dot-separated parts, so "a.b.c" becomes "a.b"
    // followed by the replacement signature.
    static QString forged(const QString& token) {
        // Same claims and expiry, a signature the service never made.
        return token.section(u'.', 0, 1) + QStringLiteral(".AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    }

    // Builds a token whose only claim is its expiry: at second 1000 it would say 1050. It is still
    // unexpired when the hub starts, yet near enough to its end to be refreshed first. The claims
    // use URL-safe base64 without padding, as the token format requires.
    static QString expiringIn50Seconds() {
        const QByteArray claims =
            QJsonDocument(
                QJsonObject{{QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() + 50}})
                .toJson(QJsonDocument::Compact)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(claims) +
               QStringLiteral(".AAAA");
    }

private Q_SLOTS:
    // A stopped hub fails its pending calls on the next turn of the event
    // loop; that turn comes before the test's client goes, as it would in
    // the running application, so no waiting call outlives it.
    void cleanup() { QCoreApplication::sendPostedEvents(); }

    // Runs once before the other tests. Each QVERIFY stops the setup at the first missing piece,
    // since the later requests need the token and ids from the earlier ones.
    void initTestCase() {
        QVERIFY(service.start());
        alice = service.signUp(QStringLiteral("alice"));
        QVERIFY(!alice.id.isEmpty());
        serverId = service
                       .call("POST", QStringLiteral("/api/servers"),
                             QJsonObject{{QStringLiteral("name"), QStringLiteral("Hub")}},
                             alice.accessToken)
                       .json.toObject()
                       .value(QStringLiteral("id"))
                       .toString();
        QVERIFY(!serverId.isEmpty());
        const QJsonArray channels =
            service
                .call("GET", QStringLiteral("/api/servers/%1/channels").arg(serverId), {},
                      alice.accessToken)
                .json.toArray();
        // The server's channels are expected to include a text channel without one being created
        // here. With several, the last one wins; with none, the id stays empty and the check below
        // fails.
        for (const QJsonValue& channel : channels)
            if (channel.toObject().value(QStringLiteral("type")).toString() == u"text")
                channelId = channel.toObject().value(QStringLiteral("id")).toString();
        QVERIFY(!channelId.isEmpty());
    }

    // Follows one client through a full life: start, join, receive, leave, stop and start again.
    void connectsJoinsAndReceivesEvents() {
        test::HubHarness client(service.origin());
        client.signIn(alice);
        QVERIFY(test::run(client.hub.startSignalR()));
        QCOMPARE(client.store.status(), Status::Connected);
        // Latency is not there the moment the start returns, so it is waited for.
        QTRY_VERIFY(client.store.latencyMs().has_value());

        QVERIFY(test::run(client.hub.joinServer(serverId)));
        QVERIFY(test::run(client.hub.joinChannel(channelId)));
        // Wanting the same channel again asks the hub for nothing.
        QVERIFY(test::run(client.hub.joinChannel(channelId)));
        QCOMPARE(client.hub.joinedServerIds(), QSet<QString>{serverId});
        QCOMPARE(client.hub.joinedChannelId(), std::optional<QString>(channelId));

        const QString id = postMessage(QStringLiteral("hello hub"));
        // The id ties the event to this very message, so an unrelated NewMessage cannot satisfy
        // the wait.
        QTRY_VERIFY(client.received(QStringLiteral("NewMessage"), id));
        QVERIFY(test::run(client.hub.sendTyping(channelId)));

        QVERIFY(test::run(client.hub.leaveChannel(channelId)));
        // Leaving the channel clears only the channel; the server group is still joined when the
        // stop comes.
        QCOMPARE(client.hub.joinedChannelId(), std::nullopt);

        // A stop forgets every group: the next start joins none.
        QVERIFY(test::run(client.hub.stopSignalR()));
        QCOMPARE(client.store.status(), Status::Disconnected);
        QCOMPARE(client.store.latencyMs(), std::nullopt);
        QVERIFY(test::run(client.hub.startSignalR()));
        QCOMPARE(client.store.status(), Status::Connected);
        QVERIFY(client.hub.joinedServerIds().isEmpty());
        QVERIFY(test::run(client.hub.stopSignalR()));
    }

    // An empty access means the account's own token and an empty refresh its own refresh token.
    // The rows separate a start without usable credentials, which ends Disconnected, from a
    // service that cannot be reached, which ends in Error.
    void startOutcomes_data() {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<Status>("status");

        QTest::newRow("valid token") << ""
                                     << "" << true << Status::Connected;
        QTest::newRow("refused token, refresh works") << "forged"
                                                      << "" << true << Status::Connected;
        QTest::newRow("refused token, refresh refused") << "forged"
                                                        << "bad" << true << Status::Disconnected;
        QTest::newRow("token valid for 50 more seconds") << "expiring"
                                                         << "" << true << Status::Connected;
        QTest::newRow("no token") << "none"
                                  << "" << true << Status::Disconnected;
        QTest::newRow("service unreachable") << ""
                                             << "" << false << Status::Error;
    }

    void startOutcomes() {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(bool, reachable);
        QFETCH(Status, status);

        // A fresh account each row: a refresh spends the refresh token.
        const auto account = service.signUp(QStringLiteral("starter%1").arg(++accounts));
        QVERIFY(!account.id.isEmpty());
        // The account is always made on the running service; only the client is pointed at a
        // loopback port where no service is expected to answer.
        test::HubHarness client(reachable ? service.origin()
                                          : QUrl(QStringLiteral("http://127.0.0.1:1")));
        // Kept in a variable because the check after the start compares the token then in storage
        // with this one.
        const QString stored = access == u"forged"     ? forged(account.accessToken)
                               : access == u"expiring" ? expiringIn50Seconds()
                                                       : account.accessToken;
        if (access == u"expiring")
            // Refreshed ahead of the start, so the hub never sees it.
            QTest::failOnWarning(QRegularExpression(QStringLiteral("refused the token")));
        // For "none" the client is never signed in, so it has no token to offer.
        if (access != u"none")
            client.signIn(account, stored,
                          refresh == u"bad" ? QStringLiteral("not-a-refresh-token")
                                            : account.refreshToken);
        // The start has to complete in every row, refused or unreachable ones included, so the
        // outcome is told by the status and not by this result.
        QVERIFY(test::run(client.hub.startSignalR()));
        QCOMPARE(client.store.status(), status);
        // A forged or nearly expired token must have been replaced by the time the hub is
        // connected. With an empty access the stored token was good, and keeping it is fine.
        if (status == Status::Connected)
            QVERIFY(client.storage.accessToken() != stored || access.isEmpty());
        else
            QCOMPARE(client.store.latencyMs(), std::nullopt);
        QVERIFY(test::run(client.hub.stopSignalR()));
    }

    void reconnectsAndRejoinsAfterTheServiceReturns() {
        test::HubHarness client(service.origin());
        client.signIn(alice);
        // No start was called before this. The join returns without waiting for the membership,
        // which is why the next check polls.
        QVERIFY(test::run(client.hub.joinServer(serverId)));
        QVERIFY(test::run(client.hub.joinChannel(channelId)));
        // Without a connection the wishes start the hub, which then joins them.
        QTRY_COMPARE(client.hub.joinedChannelId(), std::optional<QString>(channelId));
        QCOMPARE(client.store.status(), Status::Connected);

        service.kill();
        // A lost connection goes to Connecting, not Disconnected, as long as retries remain.
        QTRY_COMPARE(client.store.status(), Status::Connecting);
        QCOMPARE(client.store.latencyMs(), std::nullopt);
        QVERIFY(service.restart());
        // The longer limit leaves room for the delays between reconnect attempts.
        QTRY_COMPARE_WITH_TIMEOUT(client.store.status(), Status::Connected, 20000);
        QTRY_COMPARE(client.hub.joinedChannelId(), std::optional<QString>(channelId));
        // No join was called after the restart, so the client itself must have asked for both
        // groups again.
        QCOMPARE(client.hub.joinedServerIds(), QSet<QString>{serverId});

        // The client's own lists could be right while the service knows nothing of them; a
        // delivered message proves the channel was joined again on the new connection.
        const QString id = postMessage(QStringLiteral("after the restart"));
        QTRY_VERIFY(client.received(QStringLiteral("NewMessage"), id));
        QVERIFY(test::run(client.hub.stopSignalR()));
    }

    // The user's chosen presence (kept in the signed-in user's record) is
    // what a start publishes, not "online" over it; the own member entries
    // are told the same.
    void publishesThePresenceTheUserChose() {
        const auto account = service.signUp(QStringLiteral("chooser"));
        // The PATCH answers with the user's record, which is then used to sign in, so the session
        // already holds "dnd" when the hub starts.
        const QJsonObject chosen =
            service
                .call("PATCH", QStringLiteral("/api/users/me"),
                      QJsonObject{{QStringLiteral("status"), QStringLiteral("dnd")}},
                      account.accessToken)
                .json.toObject();
        QCOMPARE(chosen.value(u"status").toString(), u"dnd");
        QTemporaryDir folder;
        core::AppContext::Options options;
        options.serviceOrigin = service.origin();
        options.settingsPath = folder.filePath(QStringLiteral("settings.json"));
        options.credentials = std::make_unique<core::FileCredentialStore>(
            folder.filePath(QStringLiteral("session.json")));
        core::AppContext context(std::move(options));
        QCoro::waitFor(context.start());
        context.session().setAuth(*core::AuthResponse::fromJson(
            QJsonObject{{QStringLiteral("user"), chosen},
                        {QStringLiteral("accessToken"), account.accessToken},
                        {QStringLiteral("refreshToken"), account.refreshToken}}));
        // Attached before the start, because the signal is expected while the hub is starting.
        QSignalSpy own(&context.hub(), &core::HubClient::ownMemberStatus);

        QVERIFY(test::run(context.hub().startSignalR()));
        QCOMPARE(context.realtime().status(), Status::Connected);
        // Read back from the service, since a start that published "online" would have overwritten
        // the choice there.
        const QJsonObject me =
            service.call("GET", QStringLiteral("/api/users/me"), {}, account.accessToken)
                .json.toObject();
        QCOMPARE(me.value(u"status").toString(), u"dnd");
        // last() needs at least one emission, so this check has to come first.
        QVERIFY(!own.isEmpty());
        QCOMPARE(own.last(), (QList<QVariant>{account.id, QStringLiteral("dnd")}));
        QVERIFY(test::run(context.hub().stopSignalR()));
    }

    // Tokens that live ten seconds (the least the service allows): once the
    // token the connection was opened with has expired, a reconnect must ask
    // for a fresh one, and the latency shows again on the new connection.
    void reconnectsWithAFreshTokenAfterTheFirstExpired() {
        // A separate process, so the short token life does not touch the tests that use the shared
        // service.
        test::DevServiceProcess shortLived(
            false, {QStringLiteral("--access-token-seconds"), QStringLiteral("10")});
        QVERIFY(shortLived.start());
        const auto account = shortLived.signUp(QStringLiteral("shortlived"));
        QVERIFY(!account.id.isEmpty());
        test::HubHarness client(shortLived.origin());
        client.signIn(account);
        QVERIFY(test::run(client.hub.startSignalR()));
        QCOMPARE(client.store.status(), Status::Connected);
        QTRY_VERIFY(client.store.latencyMs().has_value());

        // Every token handed out so far, the connection's included, expires.
        const QString last = client.storage.accessToken();
        // Read from storage, so it is the token the client holds now. An unreadable expiry becomes
        // 0 and fails the next check instead of making the wait below pass at once.
        const qint64 expiry = core::readTokenExpiry(last).value_or(0);
        QVERIFY(expiry > 0);
        // Strictly greater, because both values are whole seconds: an expiry of 1010 is past at
        // 1011. Fifteen seconds is enough for a ten-second token.
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > expiry, 15000);

        // Attached after the first connection, so it counts only the changes caused by the
        // restart.
        QSignalSpy statuses(&client.store, &core::RealtimeStore::statusChanged);
        QVERIFY(shortLived.restart());
        QTRY_COMPARE_WITH_TIMEOUT(client.store.status(), Status::Connected, 20000);
        QVERIFY(statuses.count() >= 2); // connecting, then connected again
        const QString fresh = client.storage.accessToken();
        // The reconnect has to have replaced the stored token, and the next line checks that the
        // new one is still valid.
        QVERIFY(fresh != last);
        QVERIFY(core::readTokenExpiry(fresh).value_or(0) > QDateTime::currentSecsSinceEpoch());

        QTRY_VERIFY(client.store.latencyMs().has_value());
        const core::HubLatencyIndicator indicator =
            core::HubLatencyIndicator::of(client.store.status(), client.store.latencyMs());
        QCOMPARE(indicator.variant, core::HubLatencyIndicator::Variant::Online);
        // The number of bars is left open, because the measured latency differs from run to run.
        QVERIFY(indicator.bars > 0);
        // The event loop does not run between building the indicator and this comparison, so both
        // use the same latency value.
        QCOMPARE(indicator.tooltip, QStringLiteral("Ping • %1 ms").arg(*client.store.latencyMs()));
        QVERIFY(test::run(client.hub.stopSignalR()));
    }

    void closesWhenRetriesRunOut() {
        core::HubClient::Options options;
        // Five retries without any delay, so they are used up quickly while the service is down.
        options.timings.reconnectDelaysMs = {0, 0, 0, 0, 0};
        test::HubHarness client(service.origin(), options);
        client.signIn(alice);
        // The wish to join starts the hub here too, and gives the client a group that it must
        // forget later.
        QVERIFY(test::run(client.hub.joinServer(serverId)));
        QTRY_COMPARE(client.store.status(), Status::Connected);
        QSignalSpy statuses(&client.store, &core::RealtimeStore::statusChanged);

        service.kill();
        QTRY_COMPARE(client.store.status(), Status::Disconnected);
        // Exactly two changes: the failed attempts in between must not report Connecting again.
        QCOMPARE(statuses.count(), 2); // connecting, then disconnected
        // Once the client gives up, it no longer counts any server as joined.
        QVERIFY(client.hub.joinedServerIds().isEmpty());

        // leaveServer while disconnected sends nothing and is not re-joined.
        QVERIFY(test::run(client.hub.leaveServer(serverId)));
        // Also brings the shared service back after the kill above.
        QVERIFY(service.restart());
        QVERIFY(test::run(client.hub.startSignalR()));
        QCOMPARE(client.store.status(), Status::Connected);
        // The server was left while offline, so the new connection must not join it again.
        QVERIFY(client.hub.joinedServerIds().isEmpty());
        QVERIFY(test::run(client.hub.stopSignalR()));
    }
};

QTEST_GUILESS_MAIN(TestHub)
#include "tst_core_hub.moc"
