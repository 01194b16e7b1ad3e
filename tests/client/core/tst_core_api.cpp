/*
 * Tests how the API client sends requests, refreshes tokens, reads answers and ends sessions, with
 * real HTTP traffic to a local server. A typical test builds an ApiHarness, signs in with a token
 * of chosen expiry, sets a handler and sends a request. outcomeOf() waits for the end at once,
 * while capture() leaves the request pending so that something else can overtake it. The checks
 * then compare the outcome with the requests the server recorded and with what is left in session
 * and storage. Paths are passed without the /api prefix that the recorded ones carry.
 */
#include "client/core/hub/HubConnection.h"
#include "client/core/records/ServerRecords.h"
#include "client/core/session/TokenExpiry.h"
#include "tests/client/core/ApiHarness.h"
#include "tests/client/core/TaskOutcome.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace parlevo;
using namespace parlevo::test;
using core::ApiRequest;

namespace {

ApiRequest get(const QString& path) {
    return ApiRequest{"GET", path};
}

// Answers the refresh with a fresh pair and everything else with the given
// statuses in turn (the last one repeats).
TestHttpServer::Handler serviceWith(QList<int> statuses, QString newAccess, int refreshStatus = 200,
                                    QByteArray errorBody = "{}") {
    // Shared because a std::function may be copied and all copies must draw from one queue. A list
    // captured by value would also be const inside this lambda.
    auto remaining = std::make_shared<QList<int>>(std::move(statuses));
    return [=](const RecordedRequest& request) -> CannedResponse {
        // Checked first, so a refresh does not use up a status. With {401, 200} the first attempt
        // gets 401, the refresh its own answer and the retry 200.
        if (request.path == u"/api/auth/refresh") {
            if (refreshStatus != 200)
                return {refreshStatus, R"({"code":"auth.refresh_token_invalid"})"};
            return {200, ApiHarness::authBody(newAccess, QStringLiteral("refresh-2"))};
        }
        // The last status stays in the list and repeats, so the list must hold at least one.
        const int status = remaining->size() > 1 ? remaining->takeFirst() : remaining->first();
        return {status, status >= 400 ? errorBody : QByteArray(R"({"ok":true})")};
    };
}

// The token is taken by value, so the coroutine owns its copy for as long as it lives.
QCoro::Task<QString> tokenTask(QString token) {
    co_return token;
}

// True when the connection started; a failure is the outcome under test here.
QCoro::Task<bool> started(core::HubConnection* connection) {
    try {
        co_await connection->start();
        co_return true;
    } catch (const core::ApiError&) {
        co_return false;
    }
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies them. The class holds no state, so the tests do not depend on their order.
class TestApi : public QObject {
    Q_OBJECT

private slots:
    void concurrentRequestsShareOneRefresh() {
        ApiHarness h;
        const QString fresh = makeToken(ApiHarness::now() + 3600, QStringLiteral("fresh"));
        // Thirty seconds of life are few enough for the client to refresh before sending: the
        // handler below never answers 401, yet one refresh is expected.
        h.signIn(makeToken(ApiHarness::now() + 30));
        h.server.setHandler(serviceWith({200}, fresh));

        // All ten are started before any is awaited, so they overlap. Awaiting each one as it is
        // made would let the first finish its refresh alone and show nothing about sharing.
        std::vector<QCoro::Task<TaskOutcome>> calls;
        for (int i = 0; i < 10; ++i)
            calls.push_back(capture(h.client.send(get(QStringLiteral("/servers")))));
        for (auto& call : calls)
            QCOMPARE(QCoro::waitFor(call).kind, TaskOutcome::Value);

        QCOMPARE(h.server.countOf(QStringLiteral("/api/auth/refresh")), 1);
        const RecordedRequest refresh = h.server.requestsTo(QStringLiteral("/api/auth/refresh"))[0];
        // The refresh token travels in the body, and the expiring access token must not go along
        // in a header.
        QVERIFY(refresh.header("authorization").isEmpty());
        QCOMPARE(refresh.json().toObject().value(u"token").toString(), u"refresh-1");
        const auto requests = h.server.requestsTo(QStringLiteral("/api/servers"));
        QCOMPARE(requests.size(), 10);
        // Every request waited for the refresh, so none went out with the old token.
        for (const RecordedRequest& request : requests)
            QCOMPARE(request.header("authorization"), "Bearer " + fresh.toUtf8());
        // The answer replaces both tokens. Keeping the old refresh token would leave the next
        // refresh with a stale one.
        QCOMPARE(h.storage.accessToken(), fresh);
        QCOMPARE(h.storage.refreshToken(), u"refresh-2");
    }

    void unauthorizedIsRefreshedAndRetriedOnce_data() {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<int>("expectedAttempts");
        // The statuses are for the first attempt and the retry. {401, 200} ends in a value and
        // {401, 401} in a failure, both after two attempts, so a second 401 must not start another
        // round.
        QTest::newRow("retry succeeds") << QList<int>{401, 200} << int(TaskOutcome::Value) << 2;
        QTest::newRow("second 401 fails") << QList<int>{401, 401} << int(TaskOutcome::Failed) << 2;
    }

    void unauthorizedIsRefreshedAndRetriedOnce() {
        QFETCH(QList<int>, statuses);
        QFETCH(int, expectedKind);
        QFETCH(int, expectedAttempts);
        ApiHarness h;
        const QString fresh = makeToken(ApiHarness::now() + 3600, QStringLiteral("fresh"));
        h.signIn(makeToken(std::nullopt)); // no expiry: sent as it is until a 401
        h.server.setHandler(serviceWith(statuses, fresh));

        const TaskOutcome outcome = outcomeOf(h.client.send(get(QStringLiteral("/servers"))));

        QCOMPARE(int(outcome.kind), expectedKind);
        // The failing row must report the retry's own 401.
        if (outcome.error)
            QCOMPARE(outcome.error->status, 401);
        const auto attempts = h.server.requestsTo(QStringLiteral("/api/servers"));
        QCOMPARE(attempts.size(), expectedAttempts);
        // A retry that repeated the old token would only meet the same refusal.
        QCOMPARE(attempts.last().header("authorization"), "Bearer " + fresh.toUtf8());
        QCOMPARE(h.server.countOf(QStringLiteral("/api/auth/refresh")), 1);
        // The refresh itself worked, so even a second 401 is an ordinary failure and leaves the
        // session in place.
        QVERIFY(h.session.isAuthenticated());
        // The refresh asked the hub to restart, handing it the fresh token.
        QCOMPARE(h.realtime.restartTokens, QStringList{fresh});
    }

    void failedRefreshSignsOut() {
        ApiHarness h;
        // With an hour left there is no reason to refresh early, so it is the 401 that starts the
        // refresh.
        h.signIn(makeToken(ApiHarness::now() + 3600));
        h.windowStorage.setValue(core::SessionStore::kVoiceResumeKey, QStringLiteral("{}"));
        // The credentials are written asynchronously. Without the flush the file might not exist
        // yet, and the later check that it is gone would prove nothing.
        QCoro::waitFor(h.storage.flush());
        QVERIFY(QFile::exists(h.credentials->filePath()));
        // Both the request and the refresh are answered with 401, so there is no way left to keep
        // the session.
        h.server.setHandler(serviceWith({401}, QString(), 401));

        const TaskOutcome outcome = outcomeOf(h.client.send(get(QStringLiteral("/servers"))));

        // Ended and not Failed, so a caller can tell the end of the session from an error of its
        // own request.
        QCOMPARE(outcome.kind, TaskOutcome::Ended);
        QVERIFY(!h.session.isAuthenticated());
        QVERIFY(!h.session.user());
        QVERIFY(h.storage.accessToken().isEmpty());
        QVERIFY(h.storage.refreshToken().isEmpty());
        QVERIFY(h.storage.userText().isEmpty());
        // There is no flush before this check, so the file must be gone by the time the request
        // has ended.
        QVERIFY(!QFile::exists(h.credentials->filePath()));
        // What was kept for resuming voice belongs to the session and has to go with it.
        QVERIFY(!h.windowStorage.value(core::SessionStore::kVoiceResumeKey));
        QCOMPARE(h.realtime.stops, 1);
    }

    void refreshOvertakenByLogoutDoesNotSignBackIn() {
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 10));
        // The refresh succeeds, so a client that stored its answer without looking would end up
        // signed in again with the "late" token.
        h.server.setHandler(
            serviceWith({200}, makeToken(ApiHarness::now() + 3600, QStringLiteral("late"))));

        // The coroutine starts running at once, so the refresh is under way before logout()
        // begins.
        QCoro::Task<TaskOutcome> pending = capture(h.client.send(get(QStringLiteral("/servers"))));
        QCoro::waitFor(h.session.logout()); // while the refresh is on the wire
        const TaskOutcome outcome = QCoro::waitFor(pending);

        QCOMPARE(h.server.countOf(QStringLiteral("/api/auth/refresh")), 1);
        // Without a token the request goes out bare, as for anyone signed out.
        QCOMPARE(outcome.kind, TaskOutcome::Value);
        QVERIFY(!h.server.requestsTo(QStringLiteral("/api/servers"))[0].headers.contains(
            "authorization"));
        QVERIFY(!h.session.isAuthenticated());
        // The late answer must reach neither the memory nor the file.
        QVERIFY(h.storage.accessToken().isEmpty());
        QVERIFY(!QFile::exists(h.credentials->filePath()));
    }

    // A hand-off signs another account in while a refresh of the session
    // before is on the wire: the refresh's answer must not replace it, and
    // the request that waited goes on with the new session.
    void refreshOvertakenBySignInKeepsTheNewSession() {
        ApiHarness h;
        // Ten seconds left make the client refresh first, which holds the request back while the
        // other account signs in.
        h.signIn(makeToken(ApiHarness::now() + 10));
        h.server.setHandler(
            serviceWith({200}, makeToken(ApiHarness::now() + 3600, QStringLiteral("late"))));

        QCoro::Task<TaskOutcome> pending = capture(h.client.send(get(QStringLiteral("/servers"))));
        const QString handed = makeToken(ApiHarness::now() + 3600, QStringLiteral("handed"));
        // No event loop runs between starting the request and this call, so the refresh cannot be
        // answered before the new session is in place.
        h.session.setAuth(*core::AuthResponse::fromJson(
            QJsonObject{{QStringLiteral("user"), ApiHarness::userJson(QStringLiteral("u2"))},
                        {QStringLiteral("accessToken"), handed},
                        {QStringLiteral("refreshToken"), QStringLiteral("refresh-u2")}}));
        const TaskOutcome outcome = QCoro::waitFor(pending);

        QCOMPARE(h.server.countOf(QStringLiteral("/api/auth/refresh")), 1);
        QCOMPARE(outcome.kind, TaskOutcome::Value);
        // The waiting request picks up the token that is current when it is sent, not the one its
        // refresh brought.
        QCOMPARE(h.server.requestsTo(QStringLiteral("/api/servers"))[0].header("authorization"),
                 "Bearer " + handed.toUtf8());
        QCOMPARE(h.storage.accessToken(), handed);
        QCOMPARE(h.storage.refreshToken(), u"refresh-u2");
        QCOMPARE(h.storage.userId(), u"u2");
        QCOMPARE(h.session.user()->id, u"u2");
        // A dropped refresh must not restart the hub either, as that would hand it the wrong
        // account's token.
        QVERIFY(h.realtime.restartTokens.isEmpty());
        // The file is checked as well as the memory, since a late token written there would
        // otherwise go unnoticed. The flush makes sure the writing is done.
        QCoro::waitFor(h.storage.flush());
        QFile stored(h.credentials->filePath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll().contains(handed.toUtf8()));
    }

    // A client that goes away while requests are on the wire fails them at
    // once: their callers finish, nothing more is sent and nobody is signed
    // out.
    void closingFailsTheRequestsOnTheWire_data() {
        QTest::addColumn<bool>("refreshing");
        QTest::newRow("request") << false;
        QTest::newRow("refresh after a 401") << true;
    }

    void closingFailsTheRequestsOnTheWire() {
        QFETCH(bool, refreshing);
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        // One row holds the request itself. The other answers it with 401 and holds the refresh
        // that follows, so each row leaves a different step unanswered.
        h.server.setHandler([refreshing](const RecordedRequest& request) -> CannedResponse {
            if (refreshing && request.path != u"/api/auth/refresh")
                return {401, "{}"};
            return {200, "{}", {}, true};
        });
        // A client of its own on the harness's session and storage, so that it can be destroyed
        // while they live on to be checked.
        auto client = std::make_unique<core::ApiClient>(h.server.origin(), h.network, h.storage,
                                                        h.session, h.logoutSequence);
        client->setRealtime(&h.realtime);
        QCoro::Task<TaskOutcome> pending = capture(client->send(get(QStringLiteral("/servers"))));
        const QString held =
            refreshing ? QStringLiteral("/api/auth/refresh") : QStringLiteral("/api/servers");
        // Waits until the server has the request, so it is really on the wire when the client goes
        // away.
        QTRY_COMPARE(h.server.countOf(held), 1);
        // One request in the first row, and two in the second: the refused one and the refresh.
        const qsizetype sent = h.server.requests().size();

        client.reset();
        // Finished inside the teardown, not on some later turn.
        QVERIFY(pending.isReady());
        const TaskOutcome outcome = QCoro::waitFor(pending);
        QCOMPARE(outcome.kind, TaskOutcome::Failed);
        // The code of its own tells closing apart from a network failure or an answer of the
        // service.
        QCOMPARE(outcome.error->code, u"client.closed");
        QVERIFY(h.session.isAuthenticated());
        QVERIFY(!h.storage.accessToken().isEmpty());
        QCOMPARE(h.realtime.stops, 0);
        // A failed refresh must not lead to a retry or another request during the teardown.
        QCOMPARE(h.server.requests().size(), sent);
    }

    // The bearer token stays with the service's origin: a redirect to
    // another origin (another port) never carries it.
    void bearerTokenNeverFollowsARedirectToAnotherOrigin_data() {
        QTest::addColumn<bool>("hub");
        QTest::newRow("request") << false;
        QTest::newRow("hub negotiation") << true;
    }

    void bearerTokenNeverFollowsARedirectToAnotherOrigin() {
        QFETCH(bool, hub);
        ApiHarness h;
        TestHttpServer elsewhere;
        const QString token = makeToken(ApiHarness::now() + 3600, QStringLiteral("secret"));
        h.signIn(token);
        // Every request is sent on to the same path on the other server. Status 307 keeps the
        // method, so a negotiation would arrive there as a POST.
        h.server.setHandler([&elsewhere](const RecordedRequest& request) {
            const QByteArray target = elsewhere.origin().toEncoded() + request.path.toUtf8();
            return CannedResponse{307, "{}", {{"Location", target}}};
        });
        // A working answer, so a redirect that was followed gets recorded here for the last check.
        elsewhere.setHandler([](const RecordedRequest&) { return CannedResponse{200, "{}"}; });

        if (hub) {
            // The hub connection gets its token through a callback and not from the API client, so
            // it needs a row of its own.
            core::HubConnection connection(h.client.hubUrl(), h.network,
                                           [token] { return tokenTask(token); }, {});
            QVERIFY(!QCoro::waitFor(started(&connection)));
        } else {
            QCOMPARE(outcomeOf(h.client.send(get(QStringLiteral("/servers")))).kind,
                     TaskOutcome::Failed);
        }

        // The redirect must not cause another attempt at the first server.
        QCOMPARE(h.server.requests().size(), 1);
        // Shows that the token was sent in the first place, without which the next check would say
        // nothing.
        QCOMPARE(h.server.requests()[0].header("authorization"), "Bearer " + token.toUtf8());
        // This allows a redirect to be followed without the token, and also passes when nothing
        // arrived.
        for (const RecordedRequest& request : elsewhere.requests())
            QVERIFY2(request.header("authorization").isEmpty(), qPrintable(request.path));
    }

    void unauthorizedRefreshIsNotRefreshed() {
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        h.server.setHandler(serviceWith({200}, QString(), 401));

        // The refresh is sent here as an ordinary request. Answering its 401 with another refresh
        // would repeat the same refusal.
        ApiRequest refresh{"POST", QStringLiteral("/auth/refresh")};
        refresh.withBody(QJsonObject{{QStringLiteral("token"), QStringLiteral("refresh-1")}});
        const TaskOutcome outcome = outcomeOf(h.client.send(refresh));

        QCOMPARE(outcome.kind, TaskOutcome::Failed);
        QCOMPARE(outcome.error->status, 401);
        QCOMPARE(outcome.error->code, u"auth.refresh_token_invalid");
        QCOMPARE(h.server.countOf(QStringLiteral("/api/auth/refresh")), 1);
        // The caller gets the refusal and the session stays, unlike in failedRefreshSignsOut(),
        // where the client started the refresh itself.
        QVERIFY(h.session.isAuthenticated());
    }

    void platformWideRestrictionSignsOut_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("signsOut");
        // Status and code are the same in all rows, so the wording of the message alone decides
        // whether the session ends.
        QTest::newRow("english") << "Account suspended platform-wide by staff" << true;
        QTest::newRow("turkish") << "Hesabın platform genelinde kısıtlandı." << true;
        QTest::newRow("other") << "Missing permission" << false;
    }

    void platformWideRestrictionSignsOut() {
        QFETCH(QString, message);
        QFETCH(bool, signsOut);
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        const QByteArray body = QJsonDocument(QJsonObject{
                                                  {QStringLiteral("code"), QStringLiteral("x.y")},
                                                  {QStringLiteral("message"), message},
                                              })
                                    .toJson();
        h.server.setHandler(serviceWith({403}, QString(), 200, body));

        const TaskOutcome outcome = outcomeOf(h.client.send(get(QStringLiteral("/servers"))));

        QCOMPARE(outcome.kind, signsOut ? TaskOutcome::Ended : TaskOutcome::Failed);
        QCOMPARE(h.session.isAuthenticated(), !signsOut);
        QCOMPARE(h.storage.accessToken().isEmpty(), signsOut);
        QCOMPARE(h.realtime.stops, signsOut ? 1 : 0);
        // An ended session carries no error, so these fields may be read only in the other case.
        if (!signsOut) {
            QCOMPARE(outcome.error->status, 403);
            QCOMPARE(outcome.error->code, u"x.y");
        }
    }

    void noAuthorizationWithoutAccessToken() {
        ApiHarness h;
        // A refresh token alone must not start a refresh: the single request counted below is the
        // call itself.
        h.storage.save(QString(), QStringLiteral("refresh-only"), QString());
        h.server.setHandler(serviceWith({200}, QString()));

        QCOMPARE(outcomeOf(h.client.send(get(QStringLiteral("/legal/catalog")))).kind,
                 TaskOutcome::Value);

        QCOMPARE(h.server.requests().size(), 1);
        QVERIFY(!h.server.requests()[0].headers.contains("authorization"));
    }

    void requestHeadersAndBodies() {
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600, QStringLiteral("t")));
        // An array shows that the result may be any JSON value and not just an object.
        h.server.setHandler([](const RecordedRequest&) { return CannedResponse{200, "[1,2]"}; });

        // A DELETE with a body is sent as a custom request with its content, which the checks
        // below confirm.
        ApiRequest remove{"DELETE", QStringLiteral("/channels/c1/messages/m1/reactions/me")};
        remove.withBody(QJsonObject{{QStringLiteral("unicodeEmoji"), QStringLiteral("👍")}});
        const TaskOutcome outcome = outcomeOf(h.client.send(remove));
        // valueAs() gives null for any other type, so this also depends on send() yielding a
        // QJsonValue.
        QCOMPARE(*outcome.valueAs<QJsonValue>(), QJsonValue(QJsonArray{1, 2}));
        outcomeOf(h.client.send(get(QStringLiteral("/servers"))));

        const RecordedRequest sent = h.server.requests()[0];
        QCOMPARE(sent.method, "DELETE");
        QCOMPARE(sent.header("content-type"), "application/json");
        QCOMPARE(sent.header("accept"), "application/json, text/plain, */*");
        // The emoji lies outside ASCII, so this also checks the encoding of the body.
        QCOMPARE(sent.json().toObject().value(u"unicodeEmoji").toString(), u"👍");
        QVERIFY(sent.header("cookie").isEmpty());
        // A request without a body must not announce a content type for it.
        const RecordedRequest plain = h.server.requests()[1];
        QVERIFY(!plain.headers.contains("content-type"));
        QVERIFY(plain.body.isEmpty());
    }

    // An answer that does not read as the operation's record fails with the
    // one local error; a list skips its malformed elements but must be one.
    void answersAreReadAsRecords_data() {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("ids");
        // Fills in the columns that all refused rows share: not accepted and no ids.
        const auto refused = [](const char* name, bool list, const QByteArray& answer) {
            QTest::newRow(name) << list << answer << false << QStringList();
        };
        QTest::newRow("record") << false << QByteArray(R"({"id":"s1","name":"Guild"})") << true
                                << QStringList{"s1"};
        refused("record missing its id", false, R"({"name":"Guild"})");
        refused("record id of the wrong type", false, R"({"id":5,"name":"Guild"})");
        refused("record that is a list", false, R"([{"id":"s1","name":"Guild"}])");
        refused("record that is text", false, "Service Unavailable");
        refused("record that is empty", false, "");
        // Four elements go in and two come out: the object without an id and the number 7 are
        // skipped, and the order is kept.
        QTest::newRow("list, malformed elements skipped")
            << true
            << QByteArray(R"([{"id":"s1","name":"A"},{"name":"no id"},7,{"id":"s2","name":"B"}])")
            << true << QStringList{"s1", "s2"};
        // An empty array is a valid answer, while an empty body, as in the last row, is not.
        QTest::newRow("empty list") << true << QByteArray("[]") << true << QStringList();
        refused("list that is an object", true, R"({"id":"s1","name":"A"})");
        refused("list that is empty", true, "");
    }

    void answersAreReadAsRecords() {
        QFETCH(bool, list);
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);
        QFETCH(QStringList, ids);
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        h.server.setHandler([answer](const RecordedRequest&) {
            return CannedResponse{200, answer};
        });

        const ApiRequest request = get(QStringLiteral("/servers"));
        // The two calls give different types, which the outcome holds in a std::any. The reading
        // below must ask for exactly the type of the branch taken here.
        const TaskOutcome outcome = list ? outcomeOf(h.client.sendForList<core::Server>(request))
                                         : outcomeOf(h.client.sendForRecord<core::Server>(request));

        // An answer that cannot be read says nothing about the session, so it must not end it.
        QVERIFY(h.session.isAuthenticated());
        if (!accepted) {
            QCOMPARE(outcome.kind, TaskOutcome::Failed);
            QCOMPARE(outcome.error->code, u"client.invalid_response");
            // The server did answer with 200, but the failure is the client's own, so no status,
            // body or network flag may suggest otherwise.
            QVERIFY(!outcome.error->status);
            QVERIFY(!outcome.error->body);
            QVERIFY(!outcome.error->isNetworkError);
            return;
        }
        QCOMPARE(outcome.kind, TaskOutcome::Value);
        QStringList read;
        if (list) {
            // Reads the whole list type that sendForList() gives. Asking for a single record here
            // would return null.
            for (const core::Server& server : *outcome.valueAs<QList<core::Server>>())
                read.append(server.id);
        } else {
            read.append(outcome.valueAs<core::Server>()->id);
        }
        QCOMPARE(read, ids);
    }

    void networkFailureIsReported() {
        ApiHarness h;
        // Nothing is expected to listen on port 1, so the connection is refused. The rest of the
        // harness is shared with its usual client.
        core::ApiClient unreachable(QUrl(QStringLiteral("http://127.0.0.1:1")), h.network,
                                    h.storage, h.session, h.logoutSequence);
        const TaskOutcome outcome = outcomeOf(unreachable.send(get(QStringLiteral("/servers"))));
        QCOMPARE(outcome.kind, TaskOutcome::Failed);
        QVERIFY(outcome.error->isNetworkError);
        // No HTTP answer came, so there is no status to report.
        QVERIFY(!outcome.error->status);
    }

    void backgroundPathNeverSignsOut() {
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        // The same answers that end the session in failedRefreshSignsOut().
        h.server.setHandler(serviceWith({401}, QString(), 401));

        const auto response =
            QCoro::waitFor(h.client.fetchWithAuth(get(QStringLiteral("/friends"))));

        QVERIFY(response);
        // The refusal comes back as a response with its status instead of being thrown.
        QCOMPARE(response->status, 401);
        // One attempt only, because there is no fresh token to retry with.
        QCOMPARE(h.server.countOf(QStringLiteral("/api/friends")), 1);
        QVERIFY(h.session.isAuthenticated());
        QCOMPARE(h.realtime.stops, 0);
    }

    void readsTheTokenExpiry_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expiry"); // -1: none
        // Encodes a payload the way makeToken() does, for claims which that function cannot
        // produce.
        const auto part = [](const QByteArray& json) {
            return QString::fromLatin1(
                json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        QTest::newRow("exp") << makeToken(1700000000) << qint64(1700000000);
        // "?>?" encodes to url-safe characters that plain base64 rejects.
        QTest::newRow("url-safe alphabet")
            << "h." + part(R"({"n":"?>?","exp":42})") + ".s" << qint64(42);
        QTest::newRow("no exp") << makeToken(std::nullopt) << qint64(-1);
        // The expiry must be a number, so text counts as none at all.
        QTest::newRow("text exp") << "h." + part(R"({"exp":"soon"})") + ".s" << qint64(-1);
        QTest::newRow("not json") << "h." + part("exp") + ".s" << qint64(-1);
        // Without dots there is no payload to look into, and that must give no expiry rather than
        // a failure.
        QTest::newRow("one segment") << "opaque" << qint64(-1);
        QTest::newRow("bad base64") << "h.!!!.s" << qint64(-1);
    }

    void readsTheTokenExpiry() {
        QFETCH(QString, token);
        QFETCH(qint64, expiry);
        const std::optional<qint64> read = core::readTokenExpiry(token);
        QCOMPARE(read.value_or(-1), expiry);
        // A token without an expiry never counts as expiring, whatever the window.
        QVERIFY(!core::isExpiringWithin(makeToken(std::nullopt), 60, 0));
        // The limit is inclusive. A token ending at 1000 has 60 seconds left at 940 and counts as
        // expiring, and at 939 it has 61 and does not.
        QVERIFY(core::isExpiringWithin(makeToken(1000), 60, 940));
        QVERIFY(!core::isExpiringWithin(makeToken(1000), 60, 939));
    }

    void identifiersStayInsideTheirSegment() {
        ApiHarness h;
        h.server.setHandler([](const RecordedRequest&) { return CannedResponse{}; });
        // The identifiers hold characters that would end a path segment or the path itself if
        // route() put them in unescaped.
        outcomeOf(h.client.send(get(core::route(
            u"/servers/{}/channels/{}", {QStringLiteral("../x?y=1#z"), QStringLiteral("c 1")}))));
        // The server records the decoded path. Finding "?" and "#" in it, with no query, shows
        // that they were escaped on the wire; a bare "?" would have cut the path there.
        QCOMPARE(h.server.requests()[0].path, u"/api/servers/../x?y=1#z/channels/c 1");
        QVERIFY(h.server.requests()[0].query.isEmpty());

        // Escaping cannot help here, since ".." has no reserved characters and a URL reads it as a
        // step up. The request has to fail before it is sent.
        const TaskOutcome refused =
            outcomeOf(h.client.send(get(core::route(u"/servers/{}", {QStringLiteral("..")}))));
        QCOMPARE(refused.kind, TaskOutcome::Failed);
        // Still the one request from before, so the refused one never reached the server.
        QCOMPARE(h.server.requests().size(), 1);
    }
};

// Runs on a QCoreApplication, which supplies the event loop that the sockets and coroutines need
// without requiring a display.
QTEST_GUILESS_MAIN(TestApi)
#include "tst_core_api.moc"
