/*
 * Drives the login and registration form without a screen, from typed values through validation
 * and HTTP requests to the signed-in session. A harness builds the form over the real API client
 * and points it at an origin: either a service process shared by the whole run, or a canned server
 * inside the test that counts and records requests. Calls on the form change its state at once,
 * while answers arrive through the event loop, so tests create a signal spy, act, check the
 * immediate state and then wait. Tests that expect an answer to be ignored send another request on
 * the same client and look at the form or session once that one has finished.
 */
#include "client/app/login/LoginFieldRules.h"
#include "client/app/login/LoginForm.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ApiClient.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"
#include "client/core/session/WindowSessionStorage.h"
#include "client/core/settings/SettingsFile.h"
#include "client/core/settings/SettingsStore.h"
#include "tests/client/core/ApiHarness.h"
#include "tests/client/core/DevServiceProcess.h"
#include "tests/client/core/TaskOutcome.h"
#include "tests/client/core/TestHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace parlevo;
using core::FieldIssue;
using core::LoginForm;

// Lets fieldRules carry the enum as a data column. The macro specialises a Qt template, so it
// stands outside every namespace and spells the type out in full.
Q_DECLARE_METATYPE(parlevo::core::FieldIssue)

namespace {

// The form over the real request path towards one origin, in English unless
// told otherwise.
struct LoginHarness {
    // The client is built from the network, storage, session and logout sequence, so those members
    // must stay declared above it: C++ initialises members in declaration order, whatever this
    // list says.
    explicit LoginHarness(const QUrl& origin)
        : client(origin, network, storage, session, logoutSequence) {
        // Set before the form exists, so its texts start in English whatever the machine's
        // language is. A test may still switch the language later.
        settings.setLocalePreference(QStringLiteral("en"));
        form = std::make_unique<LoginForm>(api.authApi, api.legalApi, session, localizer);
    }

    // Looks a message up in the language selected at the time of the call, so an expected text
    // must be fetched after any change of language.
    QString text(const char* key) const { return localizer.translate(QString::fromLatin1(key)); }

    // Opens registration and waits for the agreements.
    bool openRegistration() {
        // The spy must exist before the switch. switchMode() raises the loading flag during the
        // call, and wait() then needs one further change, the end of loading. The result is true
        // for a failed catalogue too, since only the flag is examined, and false when the
        // documents are already held, because no loading starts then.
        QSignalSpy loaded(form.get(), &LoginForm::legalLoadingChanged);
        form->switchMode();
        return form->legalLoading() && loaded.wait() && !form->legalLoading();
    }

    void fillRegistration(const QString& username) {
        form->setUsername(username);
        form->setEmail(username + QStringLiteral("@example.test"));
        form->setPassword(QStringLiteral("correct horse battery"));
    }

    // Ticks what the form lists at this moment. Before openRegistration() the list is empty and
    // the call would do nothing.
    void acceptAll() {
        for (const core::LegalDocument& document : form->legalDocuments())
            form->setAccepted(document.slug, true);
    }

    // Declared first because the session and settings files below live in it. Members are
    // destroyed in reverse, so the directory is removed only after the objects that use those
    // files are gone.
    QTemporaryDir folder;
    QNetworkAccessManager network;
    core::StoredSession storage{std::make_unique<core::FileCredentialStore>(
        folder.filePath(QStringLiteral("session.json")))};
    core::WindowSessionStorage windowStorage;
    core::LogoutSequence logoutSequence;
    core::SessionStore session{storage, windowStorage, logoutSequence};
    core::ApiClient client;
    core::ApiCatalogue api{client};
    core::SettingsStore settings{
        std::make_shared<core::SettingsFile>(folder.filePath(QStringLiteral("settings.json")))};
    core::Localizer localizer{core::MessageCatalogue::fromAssets(), settings};
    // Last, so it is destroyed first, while the APIs, session and localizer it was given still
    // exist. The pointer also lets a test drop the form early with reset().
    std::unique_ptr<LoginForm> form;
};

// The version doubles as the last digit of the date, so it must be a single digit from 1 to 9: "7"
// gives "2026-02-07". The title is the slug in capitals, "privacy" becoming "PRIVACY", which lets
// a test tell the documents apart by title.
QJsonObject legalDocument(const QString& slug, const QString& version, bool required) {
    return QJsonObject{{QStringLiteral("slug"), slug},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("title"), slug.toUpper()},
                       {QStringLiteral("summary"), QStringLiteral("About ") + slug},
                       {QStringLiteral("eyebrow"), QStringLiteral("Agreement")},
                       {QStringLiteral("updatedAt"), QStringLiteral("2026-02-0") + version},
                       {QStringLiteral("requiredForRegistration"), required},
                       {QStringLiteral("sections"),
                        QJsonArray{QJsonObject{
                            {QStringLiteral("title"), QStringLiteral("What we keep")},
                            {QStringLiteral("paragraphs"),
                             QJsonArray{QStringLiteral("One."), QStringLiteral("Two.")}},
                            {QStringLiteral("bullets"), QJsonArray{QStringLiteral("A point.")}}}}}};
}

// Two required documents around one that is not.
QByteArray legalCatalogue() {
    // The two required documents have different versions, 3 and 7, so an acceptance that pairs a
    // slug with the wrong version shows up in a comparison.
    const QJsonArray documents{
        legalDocument(QStringLiteral("terms"), QStringLiteral("3"), true),
        legalDocument(QStringLiteral("guidelines"), QStringLiteral("1"), false),
        legalDocument(QStringLiteral("privacy"), QStringLiteral("7"), true)};
    return QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson();
}

// Answers the catalogue and signs in whoever asks.
test::CannedResponse answer(const test::RecordedRequest& request) {
    if (request.path == u"/api/legal/catalog")
        return {200, legalCatalogue()};
    if (request.path == u"/api/auth/login" || request.path == u"/api/auth/register")
        return {200, test::ApiHarness::authBody(test::makeToken(test::ApiHarness::now() + 3600),
                                                QStringLiteral("r1"))};
    // Any other path fails visibly instead of passing for a success.
    return {404, "{}"};
}

// Sums both endpoints, so zero means that neither a sign-in nor a registration reached this
// server, whichever mode the form was in.
int authRequests(const test::TestHttpServer& server) {
    return server.countOf(QStringLiteral("/api/auth/login")) +
           server.countOf(QStringLiteral("/api/auth/register"));
}

// Keeps the order of the list, so comparisons against the result check the order of the documents
// as well as their presence.
QStringList slugsOf(const QList<core::LegalDocument>& documents) {
    QStringList slugs;
    for (const core::LegalDocument& document : documents)
        slugs.append(document.slug);
    return slugs;
}

} // namespace

// The service process is a member, so one start serves the whole run and accounts made in one test
// may still exist in the next. Tests that create an account therefore use names of their own, such
// as "new.member" and "wrongpass".
class TestLogin : public QObject {
    Q_OBJECT

    test::DevServiceProcess m_service;

private slots:
    // When this check fails, Qt Test runs none of the test functions, so the others can use the
    // service's origin without checking it again.
    void initTestCase() { QVERIFY(m_service.start()); }

    void fieldRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<FieldIssue>("issue");
        // Fixes the column order in one place: field, value, issue. The field text must be a key
        // of the table in fieldRules().
        const auto row = [](const char* name, const char* field, const QString& value,
                            FieldIssue issue) {
            QTest::newRow(name) << QString::fromLatin1(field) << value << issue;
        };
        row("username plain", "username", "alex.smith", FieldIssue::None);
        row("username separators", "username", "alex_smith-01", FieldIssue::None);
        row("username double dot", "username", "alex..smith", FieldIssue::Malformed);
        row("username leading dot", "username", ".alex", FieldIssue::Malformed);
        row("username trailing dash", "username", "alex-", FieldIssue::Malformed);
        row("username blank inside", "username", "alex smith", FieldIssue::Malformed);
        row("username capitals", "username", "Alex", FieldIssue::Malformed);
        row("username empty", "username", "", FieldIssue::Missing);
        // The next four rows stand on both sides of each limit: 2 characters are too short, 3 and
        // 32 pass, 33 are too long.
        row("username 2", "username", "al", FieldIssue::TooShort);
        row("username 3", "username", "ale", FieldIssue::None);
        row("username 32", "username", QString(32, u'a'), FieldIssue::None);
        row("username 33", "username", QString(33, u'a'), FieldIssue::TooLong);
        // An empty display name is valid, unlike an empty username, because the field is optional.
        // Its upper limit is 64 characters.
        row("display name empty", "displayName", "", FieldIssue::None);
        row("display name 64", "displayName", QString(64, u'x'), FieldIssue::None);
        row("display name 65", "displayName", QString(65, u'x'), FieldIssue::TooLong);
        row("email plain", "email", "alex@example.com", FieldIssue::None);
        row("email tagged", "email", "Alex.Smith+tag@mail.example.co", FieldIssue::None);
        // Blanks around an address are ignored, while one inside it makes the address malformed.
        // An address of blanks alone counts as missing.
        row("email padded", "email", " alex@example.com ", FieldIssue::None);
        row("email empty", "email", "", FieldIssue::Missing);
        row("email blank", "email", "   ", FieldIssue::Missing);
        row("email no at", "email", "alex", FieldIssue::Malformed);
        row("email no domain", "email", "alex@", FieldIssue::Malformed);
        row("email no local part", "email", "@example.com", FieldIssue::Malformed);
        // The domain needs a dot: "alex@example" is refused although it has text on both sides of
        // the at sign.
        row("email bare host", "email", "alex@example", FieldIssue::Malformed);
        row("email two ats", "email", "alex@@example.com", FieldIssue::Malformed);
        row("email blank inside", "email", "alex smith@example.com", FieldIssue::Malformed);
        row("email empty label", "email", "alex@example..com", FieldIssue::Malformed);
        row("email label dash", "email", "alex@-example.com", FieldIssue::Malformed);
        // The identifier may be a name or an address, so the only demand is that it is not blank.
        // One letter passes here although it would be too short for a username.
        row("identifier name", "identifier", "a", FieldIssue::None);
        row("identifier empty", "identifier", "", FieldIssue::Missing);
        row("identifier blank", "identifier", "  ", FieldIssue::Missing);
        row("password 8", "password", "12345678", FieldIssue::None);
        row("password 7", "password", "1234567", FieldIssue::TooShort);
        row("password empty", "password", "", FieldIssue::Missing);
    }

    void fieldRules() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(FieldIssue, issue);
        // Maps the column's text to the rule function. A key that is not in the table yields a
        // null function pointer, and calling that would crash the test instead of failing it, so a
        // new field needs an entry here too.
        const QHash<QString, FieldIssue (*)(const QString&)> rules{
            {QStringLiteral("username"), &core::usernameIssue},
            {QStringLiteral("displayName"), &core::displayNameIssue},
            {QStringLiteral("email"), &core::emailIssue},
            {QStringLiteral("identifier"), &core::identifierIssue},
            {QStringLiteral("password"), &core::passwordIssue}};
        QCOMPARE(rules.value(field)(value), issue);
    }

    // The signal count shows that comparison happens after lower-casing. "Alex.Smith" is stored as
    // "alex.smith" with one signal, and setting "alex.smith" again changes nothing and emits
    // nothing.
    void usernameIsLowerCasedAsTyped() {
        LoginHarness h(m_service.origin());
        QSignalSpy changed(h.form.get(), &LoginForm::usernameChanged);
        h.form->setUsername(QStringLiteral("Alex.Smith"));
        QCOMPARE(h.form->username(), "alex.smith");
        h.form->setUsername(QStringLiteral("alex.smith"));
        QCOMPARE(changed.count(), 1);
    }

    // Nothing is sent while a field breaks its rule; the marks appear with
    // the attempt and go as each field is put right.
    void fieldRulesStopTheSubmit_data() {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("marked");
        // One character over the display name's limit of 64.
        const QString longName(65, u'x');
        QTest::newRow("sign-in empty")
            << false << QVariantMap{} << QStringList{"identifier", "password"};
        // The length rule for passwords holds at sign-in as well, so 7 characters are stopped
        // before any request.
        QTest::newRow("sign-in short password")
            << false << QVariantMap{{"identifier", "alex"}, {"password", "1234567"}}
            << QStringList{"password"};
        QTest::newRow("register short password") << true
                                                 << QVariantMap{{"username", "alex"},
                                                                {"email", "alex@example.com"},
                                                                {"password", "1234567"}}
                                                 << QStringList{"password"};
        // The 8-character password is just long enough, so two fields remain marked. The username
        // comes first in form order, although "email" sorts before it.
        QTest::newRow("register bad name and address")
            << true << QVariantMap{{"username", "al"}, {"email", "alex@"}, {"password", "12345678"}}
            << QStringList{"username", "email"};
        QTest::newRow("register long display name") << true
                                                    << QVariantMap{{"username", "alex"},
                                                                   {"displayName", longName},
                                                                   {"email", "alex@example.com"},
                                                                   {"password", "12345678"}}
                                                    << QStringList{"displayName"};
    }

    void fieldRulesStopTheSubmit() {
        QFETCH(bool, registering);
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, marked);
        test::TestHttpServer server;
        server.setHandler(answer);
        LoginHarness h(server.origin());
        // Field rules are tested with the agreements already loaded, so a missing catalogue cannot
        // be what stops the submit.
        if (registering)
            QVERIFY(h.openRegistration());
        // Values are set by property name, which lets one loop fill either mode. Fields without an
        // entry keep their empty default.
        for (auto it = values.begin(); it != values.end(); ++it)
            h.form->setProperty(it.key().toLatin1().constData(), it.value());
        // Setting a bad value alone marks nothing; the marks wait for submit().
        QVERIFY(h.form->fieldErrors().isEmpty());

        QSignalSpy rejected(h.form.get(), &LoginForm::fieldRejected);
        h.form->submit();
        // The keys of a QVariantMap come out sorted, so the expected names are sorted in a copy.
        // The original order is kept for the check on the rejected field: for {"username",
        // "email"} the keys read email, username, yet the field reported is the username.
        QStringList sortedMarked = marked;
        sortedMarked.sort();
        QCOMPARE(h.form->fieldErrors().keys(), sortedMarked);
        // One signal per attempt, however many fields are wrong, since a screen can focus one
        // field only.
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(rejected.first().first().toString(), marked.first());
        QVERIFY(!h.form->submitting());
        QVERIFY(h.form->formError().isEmpty());

        // Has a good value for each field that any row marks. A new row marking another field
        // needs an entry here, or the field would be set to an invalid variant.
        const QVariantMap valid{{"username", "alex"},
                                {"displayName", "Alex"},
                                {"email", "alex@example.com"},
                                {"identifier", "alex"},
                                {"password", "12345678"}};
        // Corrects just the marked fields. The marks must go by the setters alone, with no second
        // submit.
        for (const QString& field : std::as_const(marked))
            h.form->setProperty(field.toLatin1().constData(), valid.value(field));
        QVERIFY(h.form->fieldErrors().isEmpty());
        QCOMPARE(authRequests(server), 0);
    }

    void registersWithEveryRequiredDocument() {
        LoginHarness h(m_service.origin());
        QVERIFY(h.openRegistration());
        // These slugs come from the running service, in the order it lists them, and differ from
        // those of the canned catalogue.
        QCOMPARE(slugsOf(h.form->legalDocuments()),
                 QStringList({"terms-of-service", "privacy-policy"}));
        // Capitals in the name and blanks around the display name show what is sent: the session
        // ends up with "new.member" and "New Member".
        h.fillRegistration(QStringLiteral("New.Member"));
        h.form->setDisplayName(QStringLiteral("  New Member  "));
        h.acceptAll();

        QSignalSpy signedIn(&h.session, &core::SessionStore::isAuthenticatedChanged);
        h.form->submit();
        // Checked before the event loop runs, when no answer can have arrived yet.
        QVERIFY(h.form->submitting());
        QVERIFY(signedIn.wait());
        // The user is dereferenced, which is valid only once the session is authenticated, hence
        // the wait before it.
        QCOMPARE(h.session.user()->username, "new.member");
        QCOMPARE(h.session.user()->displayName, "New Member");
        QVERIFY(!h.form->submitting());
        QVERIFY(h.form->formError().isEmpty());
        // A direct call to the service, outside the form, shows that the account can be used with
        // the typed password. The address is given in lower case although the form was filled with
        // capitals in it.
        const QJsonObject credentials{{"identifier", "new.member@example.test"},
                                      {"password", "correct horse battery"}};
        QCOMPARE(m_service.call("POST", QStringLiteral("/api/auth/login"), credentials).status,
                 200);
    }

    void registrationSendsOneAcceptancePerRequiredDocument() {
        test::TestHttpServer server;
        server.setHandler(answer);
        LoginHarness h(server.origin());
        QVERIFY(h.openRegistration());
        QCOMPARE(slugsOf(h.form->legalDocuments()), QStringList({"terms", "privacy"}));
        h.fillRegistration(QStringLiteral("alex"));
        // The catalogue has this document but does not require it, so the form does not list it
        // and the tick must leave no trace in the accepted versions.
        h.form->setAccepted(QStringLiteral("guidelines"), true); // not listed
        h.form->setAccepted(QStringLiteral("privacy"), true);
        // Ticked after privacy and twice over. Neither the order of the ticks nor the repetition
        // may show in the request.
        h.form->setAccepted(QStringLiteral("terms"), true);
        h.form->setAccepted(QStringLiteral("terms"), true);
        QCOMPARE(h.form->acceptedVersionMap(), QVariantMap({{"terms", "3"}, {"privacy", "7"}}));

        QSignalSpy signedIn(&h.session, &core::SessionStore::isAuthenticatedChanged);
        h.form->submit();
        QVERIFY(signedIn.wait());
        const QList<test::RecordedRequest> sent =
            server.requestsTo(QStringLiteral("/api/auth/register"));
        QCOMPARE(sent.size(), 1);
        // An array compares by position, so the acceptances must follow the listed order, terms
        // then privacy, even though privacy was ticked first.
        const QJsonArray accepted{QJsonObject{{"slug", "terms"}, {"version", "3"}},
                                  QJsonObject{{"slug", "privacy"}, {"version", "7"}}};
        const QJsonObject body = sent.first().json().toObject();
        QCOMPARE(body.value(u"acceptedLegalDocuments").toArray(), accepted);
        QCOMPARE(body.value(u"username").toString(), "alex");
        // A display name left empty is omitted from the body, not sent as an empty string.
        QVERIFY(!body.contains(u"displayName"));
    }

    void registrationNeedsEveryTick_data() {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QStringList>("unticked");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("first only") << QStringList{"terms-of-service"} << QStringList{};
        QTest::newRow("second only") << QStringList{"privacy-policy"} << QStringList{};
        // Unticked slugs must be among the ticked ones, because the test expects ticked minus
        // unticked to remain, here 2 - 1 = 1.
        QTest::newRow("ticked then unticked")
            << QStringList{"terms-of-service", "privacy-policy"} << QStringList{"privacy-policy"};
    }

    void registrationNeedsEveryTick() {
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, unticked);
        LoginHarness h(m_service.origin());
        QVERIFY(h.openRegistration());
        h.fillRegistration(QStringLiteral("unticked"));
        for (const QString& slug : std::as_const(ticked))
            h.form->setAccepted(slug, true);
        for (const QString& slug : std::as_const(unticked))
            h.form->setAccepted(slug, false);
        // Confirms the starting point before the submit: 0 or 1 of the two agreements is accepted
        // in each row, so one is still lacking.
        QCOMPARE(h.form->acceptedVersions().size(), ticked.size() - unticked.size());

        h.form->submit();
        // The fields are all valid, so the refusal appears as a message for the whole form and
        // marks no field. It comes during submit() itself, without waiting for the service.
        QCOMPARE(h.form->formError(), h.text("login.error.legalAcceptanceRequired"));
        QVERIFY(!h.form->submitting());
        QVERIFY(h.form->fieldErrors().isEmpty());
    }

    // The service's own wording never reaches the screen, and the catalogue's
    // text follows a change of language.
    void wrongPasswordShowsTheCataloguedText() {
        // The account must exist, so that the wrong password is what the service objects to.
        m_service.signUp(QStringLiteral("wrongpass"));
        LoginHarness h(m_service.origin());
        // Replaces the harness's English before the attempt, so the first message is expected in
        // Turkish.
        h.settings.setLocalePreference(QStringLiteral("tr"));
        h.form->setIdentifier(QStringLiteral("wrongpass"));
        // Long enough to satisfy the length rule. A shorter text would be refused by the form, and
        // the service would not be asked.
        h.form->setPassword(QStringLiteral("not the password"));

        QSignalSpy failed(h.form.get(), &LoginForm::formErrorChanged);
        h.form->submit();
        QVERIFY(failed.wait());
        QCOMPARE(h.form->formError(), "Kullanıcı adı veya şifre hatalı.");
        QVERIFY(!h.form->submitting());
        QVERIFY(!h.session.isAuthenticated());

        h.settings.setLocalePreference(QStringLiteral("en"));
        // The first signal came with the failure, the second with the change of language. No wait
        // is needed, since the text is renewed within the call. This works only while the form
        // keeps what the message was about and not just the translated string.
        QCOMPARE(failed.count(), 2);
        QCOMPARE(h.form->formError(), h.text("errors.api.auth.invalid_credentials"));
    }

    // The rows give the order of preference when returning to sign-in: an identifier already
    // typed, then the address, then the username.
    void switchingToSignInFillsTheIdentifier_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("expected");
        QTest::newRow("address first") << "alex"
                                       << "alex@example.com"
                                       << ""
                                       << "alex@example.com";
        QTest::newRow("name without address") << "alex"
                                              << ""
                                              << ""
                                              << "alex";
        QTest::newRow("typed identifier kept") << "alex"
                                               << "alex@example.com"
                                               << "me"
                                               << "me";
    }

    void switchingToSignInFillsTheIdentifier() {
        QFETCH(QString, username);
        QFETCH(QString, email);
        QFETCH(QString, identifier);
        QFETCH(QString, expected);
        LoginHarness h(m_service.origin());
        // Typed while still in sign-in mode, before the registration is opened, as a user would
        // who changes their mind.
        h.form->setIdentifier(identifier);
        QVERIFY(h.openRegistration());
        h.form->setUsername(username);
        h.form->setEmail(email);
        h.form->switchMode();
        QCOMPARE(h.form->mode(), LoginForm::Mode::Login);
        QCOMPARE(h.form->identifier(), expected);
        // The identifier is filled with a copy; the registration's own fields keep what was typed.
        QCOMPARE(h.form->username(), username);
        QCOMPARE(h.form->email(), email);
    }

    // Ticks, messages and the reading dialog belong to one visit of the
    // registration; typed values and the received documents stay.
    void switchingModesKeepsOnlyValuesAndDocuments() {
        LoginHarness h(m_service.origin());
        QVERIFY(h.openRegistration());
        h.fillRegistration(QStringLiteral("switcher"));
        h.form->setDisplayName(QStringLiteral("Switcher"));
        // One of the two agreements is left out on purpose, so that submit() raises the message
        // that the switch must later clear.
        h.form->setAccepted(QStringLiteral("terms-of-service"), true);
        h.form->submit();
        QVERIFY(!h.form->formError().isEmpty());
        // Both agreements are now ticked and a document is open, so the switch has a message,
        // ticks and a dialog to reset at once.
        h.form->setAccepted(QStringLiteral("privacy-policy"), true);
        h.form->openDocument(QStringLiteral("privacy-policy"));
        QCOMPARE(h.form->openDocumentSlug(), "privacy-policy");
        const QVariantList documents = h.form->legalDocumentList();

        h.form->switchMode();
        QVERIFY(h.form->formError().isEmpty());
        QVERIFY(h.form->openDocumentSlug().isEmpty());
        QVERIFY(h.form->acceptedVersions().isEmpty());
        // Calls switchMode() directly, because openRegistration() returns false when no loading
        // starts, and here the documents are already held.
        h.form->switchMode();
        QCOMPARE(h.form->mode(), LoginForm::Mode::Register);
        QVERIFY(!h.form->legalLoading());
        // Compares against the list saved before leaving, so contents and order must both be
        // unchanged.
        QCOMPARE(h.form->legalDocumentList(), documents);
        QVERIFY(h.form->acceptedVersions().isEmpty());
        QCOMPARE(h.form->username(), "switcher");
        QCOMPARE(h.form->displayName(), "Switcher");
        QCOMPARE(h.form->email(), "switcher@example.test");
        QCOMPARE(h.form->password(), "correct horse battery");
    }

    void readingDialogShowsListedDocumentsOnly() {
        test::TestHttpServer server;
        server.setHandler(answer);
        LoginHarness h(server.origin());
        QVERIFY(h.openRegistration());
        // In the catalogue but not required, so not listed. The request to open it is ignored, and
        // no document is shown.
        h.form->openDocument(QStringLiteral("guidelines"));
        QVERIFY(h.form->openDocumentSlug().isEmpty());
        QVERIFY(h.form->readingDocument().isEmpty());

        h.form->openDocument(QStringLiteral("privacy"));
        const QVariantMap document = h.form->readingDocument();
        QCOMPARE(document.value("title").toString(), "PRIVACY");
        QCOMPARE(document.value("eyebrow").toString(), "Agreement");
        QCOMPARE(document.value("updatedAt").toString(), "2026-02-07");
        // value(0) gives an invalid variant for an empty list, so missing sections would fail the
        // comparisons below without reading out of range.
        const QVariantMap section = document.value("sections").toList().value(0).toMap();
        QCOMPARE(section.value("title").toString(), "What we keep");
        QCOMPARE(section.value("paragraphs").toStringList(), QStringList({"One.", "Two."}));
        QCOMPARE(section.value("bullets").toStringList(), QStringList({"A point."}));

        h.form->closeDocument();
        QVERIFY(h.form->readingDocument().isEmpty());
    }

    void catalogueFailureKeepsRegistrationImpossible_data() {
        // The status is the HTTP code the canned server answers with, and the second column is a
        // message key, translated in the test.
        QTest::addColumn<int>("status"); // 0: nothing listens
        QTest::addColumn<QString>("legalError");
        QTest::newRow("closed port") << 0 << "errors.common.network";
        QTest::newRow("service error") << 500 << "login.error.legalUnavailable";
    }

    void catalogueFailureKeepsRegistrationImpossible() {
        QFETCH(int, status);
        QFETCH(QString, legalError);
        test::TestHttpServer server;
        // The status is captured by value, so the handler does not depend on the local variable
        // while it answers requests.
        server.setHandler([status](const test::RecordedRequest&) {
            return test::CannedResponse{status, "{}"};
        });
        QUrl origin = server.origin();
        if (status == 0) {
            // Listening makes the system hand out a free port. The socket closes at the end of
            // this block, before the form is built, which leaves a port number where a connection
            // is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            origin.setPort(closed.serverPort());
        }
        LoginHarness h(origin);
        // True here as well: the helper only checks that loading began and ended, and a failure
        // ends it too.
        QVERIFY(h.openRegistration());
        QCOMPARE(h.form->legalError(), h.localizer.translate(legalError));
        QVERIFY(h.form->legalDocuments().isEmpty());
        h.fillRegistration(QStringLiteral("alex"));

        h.form->submit();
        // Without documents there is nothing to accept, so submit() stops with the retry message
        // even though the fields are valid. legalError tells why loading failed; formError answers
        // this attempt.
        QCOMPARE(h.form->formError(), h.text("login.error.legalLoadingRetry"));
        QVERIFY(!h.form->submitting());
        QCOMPARE(authRequests(server), 0);
    }

    // A catalogue that requires nothing is still the service's answer: it is
    // kept, not asked for again at every visit of the registration.
    void catalogueWithoutRequiredDocumentsIsKept() {
        test::TestHttpServer server;
        // The return type is written out because both returns are braced lists, from which a
        // lambda cannot deduce one.
        server.setHandler([](const test::RecordedRequest& request) -> test::CannedResponse {
            if (request.path != u"/api/legal/catalog")
                return {404, "{}"};
            const QJsonArray documents{
                legalDocument(QStringLiteral("guidelines"), QStringLiteral("1"), false)};
            return {200,
                    QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson()};
        });
        LoginHarness h(server.origin());
        QVERIFY(h.openRegistration());
        // An empty list together with an empty error separates "nothing required" from a catalogue
        // that could not be loaded.
        QVERIFY(h.form->legalDocuments().isEmpty());
        QVERIFY(h.form->legalError().isEmpty());

        // Leaves the registration and comes back. If the form took an empty list for "not loaded
        // yet", it would start loading again and the count would reach 2.
        h.form->switchMode();
        h.form->switchMode();
        QCOMPARE(h.form->mode(), LoginForm::Mode::Register);
        QVERIFY(!h.form->legalLoading());
        QCOMPARE(server.countOf(QStringLiteral("/api/legal/catalog")), 1);
    }

    void submitWhileLoadingAgreementsAsksToRetry() {
        test::TestHttpServer server;
        server.setHandler(answer);
        LoginHarness h(server.origin());
        // The fields can be filled in sign-in mode. Being valid, they leave the unfinished loading
        // as the reason for the refusal.
        h.fillRegistration(QStringLiteral("alex"));
        h.form->switchMode();
        QVERIFY(h.form->legalLoading());
        // The event loop has not run since the switch, so the catalogue's answer cannot have
        // arrived.
        h.form->submit();
        QCOMPARE(h.form->formError(), h.text("login.error.legalLoadingRetry"));
        QVERIFY(!h.form->submitting());
    }

    void catalogueAnswerAfterLeavingRegistrationIsDropped() {
        test::TestHttpServer server;
        server.setHandler(answer);
        LoginHarness h(server.origin());
        QSignalSpy documents(h.form.get(), &LoginForm::legalDocumentsChanged);
        QSignalSpy received(&server, &test::TestHttpServer::requestReceived);
        // In and out again before the event loop runs. The request of the first visit is already
        // on its way, yet the form no longer counts as loading.
        h.form->switchMode();
        h.form->switchMode();
        QVERIFY(!h.form->legalLoading());
        QVERIFY(received.wait());
        // The answer, already written, lands before this second request's.
        QCOMPARE(test::outcomeOf(h.api.legalApi.getCatalog()).kind, test::TaskOutcome::Value);
        // One request from the abandoned visit and one made directly by the test. The form
        // received neither answer, so its documents did not change.
        QCOMPARE(server.countOf(QStringLiteral("/api/legal/catalog")), 2);
        QCOMPARE(documents.count(), 0);
        QVERIFY(!h.form->legalLoading());

        // The dropped answer was not kept either, so this visit has to load again, and its own
        // answer brings the one change.
        QVERIFY(h.openRegistration());
        QCOMPARE(documents.count(), 1);
    }

    void secondSubmitWhileSubmittingSendsNothing() {
        test::TestHttpServer server;
        server.setHandler(answer);
        LoginHarness h(server.origin());
        // The capital stays: an identifier is sent as typed, unlike a username, which is
        // lower-cased.
        h.form->setIdentifier(QStringLiteral("Ada"));
        h.form->setPassword(QStringLiteral("correct horse"));
        QSignalSpy submitting(h.form.get(), &LoginForm::submittingChanged);
        QSignalSpy signedIn(&h.session, &core::SessionStore::isAuthenticatedChanged);

        h.form->submit();
        h.form->submit();
        // Ignored while a request runs, so the mode cannot change under an answer that is still to
        // come.
        h.form->switchMode();
        QCOMPARE(h.form->mode(), LoginForm::Mode::Login);
        QVERIFY(signedIn.wait());
        QCOMPARE(server.countOf(QStringLiteral("/api/auth/login")), 1);
        const QJsonObject body = server.requests().first().json().toObject();
        QCOMPARE(body, QJsonObject({{"identifier", "Ada"}, {"password", "correct horse"}}));
        // Once to true and once back to false. The second submit() added no change of its own.
        QCOMPARE(submitting.count(), 2);
        QVERIFY(!h.form->submitting());
    }

    // The screen may go while a request runs; its answer then changes
    // nothing, the session included.
    void answerAfterTheFormIsGoneIsIgnored_data() {
        QTest::addColumn<bool>("registering");
        // The flag picks which request is left running: the catalogue when registering, the
        // sign-in otherwise.
        QTest::newRow("agreements") << true;
        QTest::newRow("sign-in") << false;
    }

    void answerAfterTheFormIsGoneIsIgnored() {
        QFETCH(bool, registering);
        test::TestHttpServer server;
        server.setHandler(answer);
        LoginHarness h(server.origin());
        h.form->setIdentifier(QStringLiteral("ada"));
        h.form->setPassword(QStringLiteral("correct horse"));
        if (registering)
            h.form->switchMode();
        else
            h.form->submit();
        // Makes sure a request is really under way; otherwise the rest would pass without testing
        // anything.
        QVERIFY(h.form->legalLoading() || h.form->submitting());
        QSignalSpy received(&server, &test::TestHttpServer::requestReceived);
        QVERIFY(received.wait());
        // Destroyed after the server has received the request but before the test handles its
        // answer, so the answer finds no form to report to.
        h.form.reset();

        // Running one more request to its end gives the earlier answer time to land. A callback
        // still pointing at the form would be triggered here.
        QCOMPARE(test::outcomeOf(h.api.legalApi.getCatalog()).kind, test::TaskOutcome::Value);
        QVERIFY(!h.session.isAuthenticated());
    }
};

// Supplies main() together with the application object whose event loop the waits above run on.
QTEST_MAIN(TestLogin)
#include "tst_app_login.moc"
