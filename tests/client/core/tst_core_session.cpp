/*
 * Checks how a signed-in session is restored, obtained, changed and ended, and where its
 * credentials are kept. Some tests build the storage and session objects by hand around a
 * temporary file. Others use ApiHarness, whose canned server answers the requests and records them
 * for later checks. Asynchronous calls are driven to completion with QCoro::waitFor, so the
 * statements after one see its finished effect. Handlers, callbacks and expected log messages have
 * to be in place before the call that triggers them.
 */
#include "client/core/api/ApiError.h"
#include "client/core/api/AuthApi.h"
#include "client/core/api/LegalDocument.h"
#include "client/core/session/FallbackCredentialStore.h"
#include "client/core/session/HandoffExchange.h"
#include "client/core/session/KeychainCredentialStore.h"
#include "tests/client/core/ApiHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace parlevo;
using namespace parlevo::test;

namespace {

// A platform credential store that is not there, as on a machine without a
// Secret Service.
class UnreachableStore final : public core::CredentialStore {
public:
    QCoro::Task<core::CredentialRead> read() override {
        // Unavailable is the status that makes FallbackCredentialStore turn to its second store,
        // which the fallback test below relies on.
        co_return core::CredentialRead{core::CredentialStatus::Unavailable, {}};
    }
    QCoro::Task<core::CredentialStatus> write(QByteArray) override {
        co_return core::CredentialStatus::Unavailable;
    }
    QCoro::Task<core::CredentialStatus> remove() override {
        co_return core::CredentialStatus::Unavailable;
    }
};

// QCoro::waitFor cannot carry an exception out, so failures are caught here.
QCoro::Task<std::optional<core::ApiError>> failureOf(QCoro::Task<core::AuthResponse> task) {
    // The task is a by-value parameter, so the coroutine frame owns it for as long as the await is
    // suspended. The response itself is dropped, because callers want to know just whether an
    // ApiError came out.
    try {
        co_await task;
    } catch (const core::ApiError& error) {
        co_return error;
    }
    // An empty result means the call succeeded. Exceptions of other types are not turned into a
    // value here.
    co_return std::nullopt;
}

// Serves two levels of encoding: the whole record as written to disk, and the user object that is
// embedded in that record as text.
QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// QTest runs the private slots in order of declaration, and a slot whose name ends in _data fills
// the table for the slot it is named after. Fixtures are local to a slot, so tests don't pass
// sessions or files to each other. The exception is the session bus address, which one test puts
// into the environment of the whole process.
class TestSession : public QObject {
    Q_OBJECT

private slots:
    void restoreFromStorage_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("allowDirectMessages");
        // The stored record holds the user as a JSON string, not as a nested object, so it is
        // serialised here before it goes into the row. It leaves out status and the direct message
        // setting to bring out their defaults.
        const QString user =
            QString::fromUtf8(compact({{QStringLiteral("id"), QStringLiteral("u1")},
                                       {"username", "ada"},
                                       {"isPlatformAdmin", true}}));
        // With neither field stored, the restored user is expected to be "offline" and to accept
        // direct messages from non-friends.
        QTest::newRow("complete") << QJsonObject{{"accessToken", "a"},
                                                 {"refreshToken", "r"},
                                                 {"user", user}}
                                  << true << "offline" << true;
        // A refresh token does not stand in for the access token: with a user but no access token,
        // nothing is restored.
        QTest::newRow("user without token")
            << QJsonObject{{"refreshToken", "r"}, {"user", user}} << false << "" << false;
        QTest::newRow("token without user")
            << QJsonObject{{"accessToken", "a"}, {"refreshToken", "r"}} << false << "" << false;
        // Two spaces are a non-empty string, yet must count as no token at all.
        QTest::newRow("blank token")
            << QJsonObject{{"accessToken", "  "}, {"user", user}} << false << "" << false;
        QTest::newRow("user not json")
            << QJsonObject{{"accessToken", "a"}, {"user", "{not json"}} << false << "" << false;
        // The user text parses as JSON here, unlike in the row above, but a user without an id is
        // still refused.
        QTest::newRow("user without id")
            << QJsonObject{{"accessToken", "a"},
                           {"user", QString::fromUtf8(compact({{"username", "ada"}}))}}
            << false << "" << false;
        // Stored values take precedence over the defaults of the first row. The record has no
        // refresh token either, which shows that an access token and a valid user are enough to
        // restore a session.
        QTest::newRow("stored fields win")
            << QJsonObject{{"accessToken", "a"},
                           {"user", QString::fromUtf8(
                                        compact({{"id", "u2"},
                                                 {"status", "dnd"},
                                                 {"allowDirectMessagesFromNonFriends", false}}))}}
            << true << "dnd" << false;
    }

    void restoreFromStorage() {
        QFETCH(QJsonObject, record);
        QFETCH(bool, signedIn);
        QFETCH(QString, status);
        QFETCH(bool, allowDirectMessages);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("session.json"));
        {
            // The inner block ends the life of the file object, which flushes and closes it before
            // the store reads the same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(compact(record));
        }
        // These three are declared before the session built from them, so they are destroyed after
        // it.
        core::StoredSession storage(std::make_unique<core::FileCredentialStore>(path));
        core::WindowSessionStorage windowStorage;
        core::LogoutSequence logoutSequence;
        core::SessionStore session(storage, windowStorage, logoutSequence);

        QCoro::waitFor(session.initFromStorage());

        QCOMPARE(session.isAuthenticated(), signedIn);
        // Token and user stand or fall together: a rejected record must not leave a user behind on
        // a session that is not authenticated.
        QCOMPARE(session.user().has_value(), signedIn);
        if (signedIn) {
            QCOMPARE(core::presenceName(session.user()->status), status);
            QCOMPARE(session.user()->allowDirectMessagesFromNonFriends, allowDirectMessages);
            QVERIFY(!session.user()->avatarUrl);
        }
    }

    void registrationBody_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("sentUsername");
        QTest::addColumn<QJsonValue>("sentDisplayName");
        // QJsonObject::value gives Undefined for a missing key, so this row demands that the
        // display name is left out of the body, not sent as an empty string or null.
        QTest::newRow("spaces only") << "ada"
                                     << "   "
                                     << "ada" << QJsonValue(QJsonValue::Undefined);
        // The two names are treated differently: "Ada.L" is sent in lower case as "ada.l", while "
        // Ada L " loses its outer spaces but keeps its capitals.
        QTest::newRow("trimmed") << "Ada.L"
                                 << "  Ada L "
                                 << "ada.l" << QJsonValue("Ada L");
        QTest::newRow("empty") << "ADA"
                               << ""
                               << "ada" << QJsonValue(QJsonValue::Undefined);
    }

    void registrationBody() {
        QFETCH(QString, username);
        QFETCH(QString, displayName);
        QFETCH(QString, sentUsername);
        QFETCH(QJsonValue, sentDisplayName);
        const QJsonObject body = core::RegistrationDraft{
            username,
            displayName,
            QStringLiteral("a@b.c"),
            QStringLiteral("pw"),
            {{QStringLiteral("terms"),
              QStringLiteral("2")}}}.toJson();
        QCOMPARE(body.value(u"username").toString(), sentUsername);
        QCOMPARE(body.value(u"displayName"), sentDisplayName);
        // The braced pair "terms", "2" has to come out as one object with the keys slug and
        // version, inside an array.
        QCOMPARE(body.value(u"acceptedLegalDocuments"),
                 QJsonValue(QJsonArray{QJsonObject{{"slug", "terms"}, {"version", "2"}}}));
    }

    void onlyRequiredLegalDocumentsAreOffered() {
        // Here documents is an object instead of an array, which makes the whole catalog invalid.
        // Bad entries inside a proper array are merely skipped, as the next input shows.
        QVERIFY(!core::LegalCatalog::fromJson(core::ApiClient::parseBody(R"({"documents":{}})")));
        const std::optional<core::LegalCatalog> catalog =
            core::LegalCatalog::fromJson(core::ApiClient::parseBody(R"({"documents":[
            {"slug":"terms","version":"3","title":"Terms","requiredForRegistration":true,
             "sections":[{"title":"Use","paragraphs":["p1",2],"bullets":["b1"]}]},
            {"slug":"cookies","version":"1","requiredForRegistration":false},
            {"slug":"","version":"1","requiredForRegistration":true},
            "junk"]})"));
        QVERIFY(catalog);
        // Of four entries, terms and cookies survive. The one with the empty slug and the bare
        // string "junk" are dropped. Cookies has no title and no sections, so neither is needed
        // for an entry to count.
        QCOMPARE(catalog->documents.size(), 2);
        const QList<core::LegalDocument> documents = catalog->requiredForRegistration();
        // The filter on requiredForRegistration then removes cookies and leaves terms alone.
        QCOMPARE(documents.size(), 1);
        QCOMPARE(documents[0].slug, u"terms");
        QCOMPARE(documents[0].version, u"3");
        QCOMPARE(documents[0].sections.size(), 1);
        // The paragraphs were "p1" and the number 2. The number is dropped without costing the
        // section or the document.
        QCOMPARE(documents[0].sections[0].paragraphs, QStringList{QStringLiteral("p1")});
        QCOMPARE(documents[0].sections[0].bullets, QStringList{QStringLiteral("b1")});
    }

    void handoffIsTakenOnceAndRetriedAfterFailure() {
        ApiHarness h;
        int exchanges = 0;
        // The count goes up for the exchange path alone, so a request to another address gets a
        // 404 and cannot pass for an exchange. The first exchange fails and later ones succeed.
        h.server.setHandler([&](const RecordedRequest& request) -> CannedResponse {
            if (request.path != u"/api/auth/handoff/exchange")
                return {404, "{}"};
            if (++exchanges == 1)
                return {400, R"({"code":"auth.handoff_code_invalid","message":"no"})"};
            return {200, ApiHarness::authBody(QStringLiteral("a2"), QStringLiteral("r2"))};
        });
        core::AuthApi authApi(h.client);
        QStringList failures;
        QStringList invites;
        // Both callbacks write into the lists above by reference, so the lists are declared first
        // and outlive the handoff.
        core::HandoffExchange handoff(
            authApi, h.session, [&](const QString& invite) { invites.append(invite); },
            [&](const core::ApiError& error) { failures.append(error.code); });

        // The refusal arrives through the failure callback, not as an exception from take, which
        // waitFor could not carry out.
        QCoro::waitFor(handoff.take(QStringLiteral(" code-1 "), QStringLiteral("inv")));
        QCOMPARE(failures, QStringList{QStringLiteral("auth.handoff_code_invalid")});
        QVERIFY(!h.session.isAuthenticated());

        // The failed code was not marked as used, so this second take sends exchange number 2 and
        // signs in. The third take repeats a code that has now succeeded, and the fourth has a
        // blank code: neither sends a request.
        QCoro::waitFor(handoff.take(QStringLiteral("code-1"), QStringLiteral("inv")));
        QCoro::waitFor(handoff.take(QStringLiteral("code-1"), QStringLiteral("inv")));
        QCoro::waitFor(handoff.take(QStringLiteral("  "), std::nullopt));

        QCOMPARE(exchanges, 2);
        // Index 1 is the retry, since index 0 is the exchange that was refused.
        QCOMPARE(h.server.requests()[1].json().toObject().value(u"code").toString(), u"code-1");
        QVERIFY(h.session.isAuthenticated());
        QCOMPARE(h.storage.accessToken(), u"a2");
        // The same invite went in with three takes but comes out once, from the take that signed
        // in. Neither the failure nor the repeat passes it on.
        QCOMPARE(invites, QStringList{QStringLiteral("inv")});
    }

    void signInAnswersAreChecked() {
        ApiHarness h;
        h.server.setHandler([](const RecordedRequest&) {
            // Status 200 with a user and an access token, but no refresh token: the answer has to
            // be refused for its content.
            return CannedResponse{200, R"({"user":{"id":"u1"},"accessToken":"a"})"};
        });
        core::AuthApi authApi(h.client);
        const std::optional<core::ApiError> error =
            QCoro::waitFor(failureOf(authApi.login({QStringLiteral("ada"), QStringLiteral("pw")})));
        // The optional is tested first, so the short-circuit keeps the two dereferences from
        // running on an empty one. The empty body goes with an error raised by the client itself,
        // not read from an error answer.
        const bool rejected = error && error->code == u"client.invalid_response" && !error->body;
        QVERIFY(rejected);
        // The user name travels under the key identifier, not username.
        QCOMPARE(h.server.requests()[0].json().toObject(),
                 (QJsonObject{{"identifier", "ada"}, {"password", "pw"}}));
        QVERIFY(!h.session.isAuthenticated());
    }

    void keychainUnavailableFallsBackToOwnerOnlyFile() {
        QTemporaryDir folder;
        // The credentials folder does not exist yet. The store has to create it on the first
        // write, which is why its permissions are checked below along with those of the file.
        const QString path = folder.filePath(QStringLiteral("credentials/session.json"));
        core::FallbackCredentialStore store(std::make_unique<UnreachableStore>(),
                                            std::make_unique<core::FileCredentialStore>(path));
        // Has to be registered before the first write, which is the one that warns. The test also
        // fails if the message does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("No platform credential store")));
        // A warning that contains the credential fails the test. The pattern covers both writes,
        // because "secret-token-2" contains "secret-token" too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("secret-token")));

        QCOMPARE(QCoro::waitFor(store.write(QByteArray("secret-token"))),
                 core::CredentialStatus::Ok);
        QCOMPARE(QCoro::waitFor(store.write(QByteArray("secret-token-2"))),
                 core::CredentialStatus::Ok); // warned once only
        QVERIFY(store.usingFallback());
        // Permission bits for anyone but the owner. The masks below must come out empty for the
        // file and for its folder.
        constexpr QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions file = QFileInfo(path).permissions();
        const QFileDevice::Permissions parent =
            QFileInfo(QFileInfo(path).absolutePath()).permissions();
        QVERIFY(file.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!(file & others));
        QVERIFY(!(parent & others));
        const core::CredentialRead read = QCoro::waitFor(store.read());
        // The second write replaced the first one completely, with nothing appended or kept.
        QCOMPARE(read.data, QByteArray("secret-token-2"));
        QCOMPARE(QCoro::waitFor(store.remove()), core::CredentialStatus::Ok);
        QVERIFY(!QFile::exists(path));
    }

    // A session bus of this test's own, on which nothing offers a secret
    // service and nothing can be started: the keychain counts as not there,
    // which is what sends the session to the fallback file.
    void keychainWithoutSecretServiceCountsAsUnreachable() {
        QTemporaryDir folder;
        const QString config = folder.filePath(QStringLiteral("bus.conf"));
        {
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // No <servicedir>: nothing can be started on demand either.
            file.write("<busconfig><type>session</type><listen>unix:dir=" +
                       QFile::encodeName(folder.path()) +
                       "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        }
        QProcess bus;
        // --nofork keeps the daemon as the direct child of this process, so that kill reaches it.
        // --print-address makes it report the socket it chose.
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
        QVERIFY2(bus.waitForStarted(), "dbus-daemon is part of the set-up");
        QSignalSpy printed(&bus, &QProcess::readyReadStandardOutput);
        // The buffer is looked at before waiting, which covers output that came in before the spy
        // was connected. Ten seconds without new output make wait return false and end the loop,
        // and the check for an empty address then decides.
        while (!bus.canReadLine() && printed.wait(10000)) {
        }
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        // Read once, at the first use of the session bus in this process.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        core::KeychainCredentialStore keychain(QStringLiteral("ParlevoTest"),
                                               QStringLiteral("probe"));
        // Unavailable is the status the fallback store reacts to, so read and write both have to
        // report it.
        QCOMPARE(QCoro::waitFor(keychain.read()).status, core::CredentialStatus::Unavailable);
        QCOMPARE(QCoro::waitFor(keychain.write("secret")), core::CredentialStatus::Unavailable);
        // The bus has to live until both keychain calls are over. If a check fails earlier, the
        // QProcess destructor ends the daemon, and it does so before the folder with the socket is
        // removed.
        bus.kill();
        bus.waitForFinished();
    }

    void logoutRunsItsStepsInOrder() {
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        h.windowStorage.setValue(core::SessionStore::kVoiceResumeKey, QStringLiteral("{}"));
        QStringList order;
        using Stage = core::LogoutSequence::Stage;
        // The name is captured by value because the returned action runs long after this parameter
        // is gone. The list is captured by reference so that all actions append to the same one.
        const auto record = [&](QString name) {
            return [&order, name] {
                order.append(name);
            };
        };
        // The actions are added in the reverse of the expected order, so the stage has to decide
        // when they run, not the time of adding. This one notes whether the session is already
        // signed out when its turn comes.
        h.logoutSequence.addAction(Stage::SignOut, [&] {
            order.append(h.session.isAuthenticated() ? QStringLiteral("signOut:before")
                                                     : QStringLiteral("signOut:after"));
        });
        h.logoutSequence.addAction(Stage::ResetStores, record(QStringLiteral("stores")));
        // Notes whether the stored token is gone by now: presence must not be reset while the old
        // credentials are still in place.
        h.logoutSequence.addAction(Stage::ResetPresence, [&] {
            order.append(h.storage.accessToken().isEmpty() ? QStringLiteral("presence:cleared")
                                                           : QStringLiteral("presence:early"));
        });
        h.logoutSequence.addAction(Stage::StopHub, record(QStringLiteral("hub")));
        h.logoutSequence.addAction(Stage::LeaveVoice, record(QStringLiteral("voice")));

        QCoro::waitFor(h.session.logout());

        // Voice and hub stop first, and the token is already cleared when presence is reset.
        QCOMPARE(order,
                 (QStringList{"voice", "hub", "presence:cleared", "stores", "signOut:after"}));
        QVERIFY(!h.session.isAuthenticated());
        QVERIFY(h.storage.refreshToken().isEmpty());
        // Logging out deletes the credential file itself instead of leaving an empty record.
        QVERIFY(!QFile::exists(h.credentials->filePath()));
        QVERIFY(!h.windowStorage.value(core::SessionStore::kVoiceResumeKey));
        QVERIFY(h.server.requests().isEmpty()); // the service is not told
    }

    void updateUserMergesAndRewritesTheStoredRecord() {
        ApiHarness h;
        // With nobody signed in there is nothing to merge into, so the update must not create a
        // user out of a lone display name.
        h.session.updateUser({{"displayName", "Nobody"}});
        QVERIFY(!h.session.user());

        h.signIn(makeToken(ApiHarness::now() + 3600));
        // Created after signIn, so that the change caused by signing in is not counted.
        QSignalSpy changes(&h.session, &core::SessionStore::userChanged);
        h.session.updateUser({{"displayName", "Ada L"}, {"status", "idle"}});
        h.session.updateUser({{"displayName", "Ada L"}});

        // Two updates but one signal: the second repeats a display name that is already set and
        // changes nothing.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(h.session.user()->displayName, u"Ada L");
        QCOMPARE(h.session.user()->username, u"ada");
        const QJsonObject stored = QJsonDocument::fromJson(h.storage.userText().toUtf8()).object();
        QCOMPARE(stored.value(u"status").toString(), u"idle");
        // Email was in neither update. It is still in the stored text because the changed fields
        // are merged into the record, not written in its place.
        QCOMPARE(stored.value(u"email").toString(), u"ada@example.com");
    }
};

// Creates a QCoreApplication without a GUI, which gives waitFor the event loop it needs. The moc
// include below is required because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_core_session.moc"
