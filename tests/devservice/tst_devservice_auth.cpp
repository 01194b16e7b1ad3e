/*
 * Checks over real HTTP how the service signs people up, logs them in and recognises them
 * afterwards, along with the profile, note and legal document calls. The tests share one service,
 * started once, so each signs up users under names of its own. Where HTTP alone cannot easily
 * produce a case, such as a forged token or a handoff code, the test makes it through the
 * service's context and then sends it in like a client. Refusals are checked by status or code,
 * and for registration also by an unchanged database.
 */
#include "ServiceHarness.h"
#include "devservice/auth/Jwt.h"
#include "devservice/auth/Sessions.h"
#include "devservice/core/ServiceContext.h"

#include <QJsonArray>
#include <QTest>

class TestAuth : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;

private Q_SLOTS:
    void initTestCase() { QVERIFY(h.start()); }

    // Runs one account through its token's life. The logins in between open sessions of their own
    // and leave the first refresh token untouched, so it can still be exchanged afterwards.
    void registerLoginRefreshRotation() {
        const auto account = h.signUp("rotation.user");
        QVERIFY(!account.accessToken.isEmpty());
        QCOMPARE(h.call("GET", "/api/users/me", {}, account.accessToken)
                     .object()
                     .value("username")
                     .toString(),
                 QString("rotation.user"));

        // The same account answers to its username and to its email address, and the address
        // matches whatever the case of its letters.
        for (const QString identifier : {"rotation.user", "ROTATION.user@example.test"}) {
            const auto login = h.call(
                "POST", "/api/auth/login",
                QJsonObject{{"identifier", identifier}, {"password", "correct horse battery"}});
            QCOMPARE(login.status, 200);
            QCOMPARE(login.object().value("user").toObject().value("id").toString(), account.id);
        }

        const auto first =
            h.call("POST", "/api/auth/refresh", QJsonObject{{"token", account.refreshToken}});
        QCOMPARE(first.status, 200);
        const QString next = first.object().value("refreshToken").toString();
        QVERIFY(next != account.refreshToken);

        // The rotated token is refused, and its reuse revokes the newer one too.
        const auto replay =
            h.call("POST", "/api/auth/refresh", QJsonObject{{"token", account.refreshToken}});
        QCOMPARE(replay.status, 401);
        QCOMPARE(replay.code(), QString("auth.refresh_token_invalid"));
        // `next` has not been used before this, so its refusal comes from the replay above. Trying
        // it earlier would rotate it and spoil the proof.
        QCOMPARE(h.call("POST", "/api/auth/refresh", QJsonObject{{"token", next}}).status, 401);
    }

    // Each row holds only the fields that differ from a good registration, so one thing is wrong
    // at a time. `seven77`, for instance, is refused for its seven characters while the name,
    // address and documents stay valid.
    void registrationRefusals_data() {
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("username pattern")
            << QJsonObject{{"username", "alex..smith"}} << 400 << "auth.username_invalid";
        QTest::newRow("username short")
            << QJsonObject{{"username", "al"}} << 400 << "auth.username_invalid";
        QTest::newRow("username upper")
            << QJsonObject{{"username", "Alex"}} << 400 << "auth.username_invalid";
        QTest::newRow("email") << QJsonObject{{"email", "not-an-email"}} << 400
                               << "auth.email_invalid";
        QTest::newRow("password") << QJsonObject{{"password", "seven77"}} << 400
                                  << "auth.password_invalid";
        QTest::newRow("legal missing") << QJsonObject{{"acceptedLegalDocuments", QJsonArray()}}
                                       << 400 << "auth.legal_documents_required";
        QTest::newRow("legal old version")
            << QJsonObject{{"acceptedLegalDocuments",
                            QJsonArray{QJsonObject{{"slug", "terms-of-service"},
                                                   {"version", "2020-01-01"}},
                                       QJsonObject{{"slug", "privacy-policy"},
                                                   {"version", "2026-01-01"}}}}}
            << 400 << "auth.legal_documents_required";
        QTest::newRow("username taken")
            << QJsonObject{{"username", "taken.name"}} << 409 << "auth.username_taken";
        QTest::newRow("email taken")
            << QJsonObject{{"email", "taken.name@example.test"}} << 409 << "auth.email_taken";
        QTest::newRow("wrong type")
            << QJsonObject{{"acceptedLegalDocuments", "yes"}} << 400 << "auth.request_invalid";
    }

    void registrationRefusals() {
        QFETCH(QJsonObject, change);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Static, so the name is signed up once, when the first row runs; the later rows reuse the
        // result, as a second sign-up would find the name taken. It must come before the snapshot
        // below, which a new account would change.
        static const bool seeded = !h.signUp("taken.name").id.isEmpty();
        QVERIFY(seeded);
        QJsonObject body{
            {"username", "fresh.name"},
            {"email", "fresh@example.test"},
            {"password", "long enough"},
            {"acceptedLegalDocuments",
             QJsonArray{QJsonObject{{"slug", "terms-of-service"}, {"version", "2026-01-01"}},
                        QJsonObject{{"slug", "privacy-policy"}, {"version", "2026-01-01"}}}}};
        // insert replaces the value of a key that is already there, so the row's field takes the
        // place of the good one.
        for (auto it = change.begin(); it != change.end(); ++it)
            body.insert(it.key(), it.value());
        const QString before = h.databaseFingerprint();
        const auto reply = h.call("POST", "/api/auth/register", body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        QVERIFY(!reply.object().value("message").toString().isEmpty());
        QCOMPARE(h.databaseFingerprint(), before);
    }

    void loginRefusals() {
        h.signUp("login.user");
        const auto wrong =
            h.call("POST", "/api/auth/login",
                   QJsonObject{{"identifier", "login.user"}, {"password", "not the password"}});
        QCOMPARE(wrong.status, 400);
        QCOMPARE(wrong.code(), QString("auth.invalid_credentials"));
        // An unknown name gets the same code as a wrong password, so the reply does not tell which
        // accounts exist.
        const auto unknown =
            h.call("POST", "/api/auth/login",
                   QJsonObject{{"identifier", "nobody"}, {"password", "whatever1"}});
        QCOMPARE(unknown.code(), QString("auth.invalid_credentials"));
        QCOMPARE(h.call("POST", "/api/auth/login", QJsonObject{{"password", "x"}}).code(),
                 QString("auth.credential_required"));
    }

    void handoffCodeWorksOnce() {
        const auto account = h.signUp("handoff.user");
        auto& ctx = h.service().context();
        QString code;
        {
            // The code is issued inside a transaction and the scope ends it: the exchange below
            // can count on the code only once it has been committed.
            devservice::Transaction tx(ctx.db);
            code = devservice::issueHandoffCode(ctx, account.id);
            tx.commit();
        }
        const auto first =
            h.call("POST", "/api/auth/handoff/exchange", QJsonObject{{"code", code}});
        QCOMPARE(first.status, 200);
        QCOMPARE(first.object().value("user").toObject().value("id").toString(), account.id);
        const auto second =
            h.call("POST", "/api/auth/handoff/exchange", QJsonObject{{"code", code}});
        QCOMPARE(second.code(), QString("auth.handoff_code_invalid"));
        QCOMPARE(h.call("POST", "/api/auth/handoff/exchange", QJsonObject{}).code(),
                 QString("auth.handoff_code_required"));
    }

    void accessTokensAreChecked_data() {
        QTest::addColumn<QString>("token");
        // The token this one was made from, when it is a real user's: that
        // one must work, so that only the change is what gets refused.
        QTest::addColumn<QString>("genuine");
        // A second signer with its own secret. Its token in the first row names a real user, so
        // the signature is the only thing wrong.
        const devservice::Jwt other("another secret of thirty-two bytes!", 900);
        const devservice::Jwt& own = h.service().context().jwt;
        const QString valid = own.issue("someone");
        const auto parts = valid.split('.');
        const QString userId = h.signUp("token.user").id;
        const QString real = own.issue(userId);
        // 32 signature bytes take 43 characters; the last one's two low bits are unused.
        static const QString alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        QString unusedBits = real;
        // Flipping the lowest bit of the last character's value alters only an unused bit: `E` (4)
        // becomes `F` (5), and both stand for the same signature bytes. A decoder that ignores
        // those bits would take the changed text for the genuine token.
        unusedBits.back() = alphabet.at(alphabet.indexOf(real.back()) ^ 1);
        QTest::newRow("other secret") << other.issue(userId) << QString();
        QTest::newRow("expired") << own.issue("x", QDateTime::currentDateTimeUtc().addSecs(-2000))
                                 << QString();
        QTest::newRow("alg none") << QString("eyJhbGciOiJub25lIn0." + parts.at(1) + ".")
                                  << QString();
        QTest::newRow("garbage") << QString("not.a.token") << QString();
        QTest::newRow("unknown user") << valid << QString();
        // Padding adds no signature bytes either. These last three rows insist on one exact
        // spelling for each token.
        QTest::newRow("signature padded") << real + "=" << real;
        QTest::newRow("signature padded twice") << real + "==" << real;
        QTest::newRow("signature unused bits set") << unusedBits << real;
    }

    void accessTokensAreChecked() {
        QFETCH(QString, token);
        QFETCH(QString, genuine);
        // The real token goes first, so the service has already accepted it when the changed one
        // arrives. That one must not pass on the strength of its twin.
        if (!genuine.isEmpty())
            QCOMPARE(h.call("GET", "/api/users/me", {}, genuine).status, 200);
        const auto reply = h.call("GET", "/api/users/me", {}, token);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.code(), QString("auth.authentication_required"));
    }

    // A token accepted once is remembered; it must still lapse at its expiry,
    // and a forged twin of it must still fail.
    void acceptedTokensStillExpire() {
        const devservice::Jwt& own = h.service().context().jwt;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString token = own.issue("someone", now);
        // `now` is passed in, so no waiting is needed. The second call asks about a token already
        // accepted. verify returns the id inside the token without needing an account for it:
        // `someone` has none.
        QCOMPARE(own.verify(token, now), std::optional<QString>("someone"));
        QCOMPARE(own.verify(token, now), std::optional<QString>("someone"));
        // The end is exclusive: with a lifetime of 900 seconds, say, the token is already refused
        // at second 900.
        QCOMPARE(own.verify(token, now.addSecs(own.lifetimeSeconds())), std::nullopt);
        QString forged = token;
        // The signature's first character: every bit of it counts, unlike the last one's.
        QChar& signature = forged[forged.lastIndexOf(QLatin1Char('.')) + 1];
        signature = signature == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QCOMPARE(own.verify(forged, now), std::nullopt);
    }

    void legalCatalogListsRequiredDocuments() {
        const auto docs = h.call("GET", "/api/legal/catalog").object().value("documents").toArray();
        QVERIFY(docs.size() >= 2);
        int required = 0;
        for (const auto& d : docs) {
            const auto doc = d.toObject();
            for (const char* key : {"slug", "version", "title", "summary", "eyebrow", "updatedAt"})
                QVERIFY2(doc.value(key).isString(), key);
            QVERIFY(doc.value("sections").isArray());
            // A bool counts as 0 or 1 here, so this adds up the documents that registration
            // demands.
            required += doc.value("requiredForRegistration").toBool();
        }
        QVERIFY(required >= 1);
    }

    void profileEditsAndNotes() {
        const auto me = h.signUp("profile.user");
        const auto other = h.signUp("profile.other");
        const auto patched = h.call("PATCH", "/api/users/me",
                                    QJsonObject{{"status", "dnd"},
                                                {"displayName", "  Pat  "},
                                                {"allowDirectMessagesFromNonFriends", false}},
                                    me.accessToken);
        QCOMPARE(patched.status, 200);
        QCOMPARE(patched.object().value("status").toString(), QString("dnd"));
        QCOMPARE(patched.object().value("displayName").toString(), QString("Pat"));
        QCOMPARE(patched.object().value("allowDirectMessagesFromNonFriends").toBool(), false);
        QCOMPARE(h.call("PATCH", "/api/users/me", QJsonObject{{"status", "busy"}}, me.accessToken)
                     .code(),
                 QString("users.status_invalid"));

        const QString notePath = "/api/users/" + other.id + "/note";
        QCOMPARE(
            h.call("PUT", notePath, QJsonObject{{"content", QString(512, 'n')}}, me.accessToken)
                .status,
            200);
        QCOMPARE(
            h.call("PUT", notePath, QJsonObject{{"content", QString(513, 'n')}}, me.accessToken)
                .code(),
            QString("users.note_too_long"));
        // Read after the refused 513 characters: the 512 written before must still be there, so a
        // refused note does not overwrite the old one.
        QCOMPARE(h.call("GET", notePath, {}, me.accessToken).object().value("content").toString(),
                 QString(512, 'n'));
        // The note is its writer's alone: anyone else asking about the same
        // user gets none, not the writer's text.
        const auto third = h.signUp("profile.third");
        // `other` is the person the note is about, and still sees none of it. The reply is a
        // normal 200 with empty content and not an error, so it gives no hint that a note exists.
        for (const auto& reader : {other, third}) {
            const auto reply = h.call("GET", notePath, {}, reader.accessToken);
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.object().value("userId").toString(), other.id);
            QVERIFY2(reply.object().value("content").toString().isEmpty(),
                     qPrintable(reader.username));
        }
        QCOMPARE(h.call("GET", "/api/users/" + other.id + "/profile", {}, me.accessToken)
                     .object()
                     .value("isCurrentUser")
                     .toBool(),
                 false);
    }

    void signingSecretIsOwnerOnly() {
        const QFileInfo secret(h.dataDir() + "/signing-secret");
        QVERIFY(secret.exists());
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
        // No bit for group or others may be set; the owner's bits are left out of the test. Mode
        // 0600 passes, while 0640 would fail on ReadGroup.
        QCOMPARE(secret.permissions() & others, QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestAuth)
#include "tst_devservice_auth.moc"
