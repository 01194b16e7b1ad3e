/*
 * Checks the application context at two levels. A data table feeds the static test that accepts or
 * refuses a service origin. The other test starts a whole context against a local HTTP server that
 * answers every request with status 400, first confirming a signed-out start and the addresses
 * derived from the origin. It then switches the language and runs a handoff, in that order,
 * because the toast must carry the text of the language in force when the handoff fails.
 */
#include "client/core/AppContext.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ApiClient.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/HandoffExchange.h"
#include "client/core/session/SessionStore.h"
#include "client/core/settings/SettingsStore.h"
#include "tests/client/core/TestHttpServer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace parlevo;
using core::AppContext;

class TestAppContext : public QObject {
    Q_OBJECT

private slots:
    // Of these rows, plain http passes for loopback hosts alone, and loopback does not excuse
    // another scheme. An origin is scheme, host and port: a path or user info gets even an https
    // address refused.
    void acceptsOnlySafeOrigins_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://api.parlevo.app" << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:5080" << true;
        QTest::newRow("localhost http") << "http://localhost:5080" << true;
        QTest::newRow("ipv6 loopback") << "http://[::1]:5080" << true;
        QTest::newRow("remote http") << "http://api.parlevo.app" << false;
        QTest::newRow("with path") << "https://api.parlevo.app/api" << false;
        QTest::newRow("with credentials") << "https://me:pw@api.parlevo.app" << false;
        QTest::newRow("other scheme") << "ftp://127.0.0.1" << false;
    }

    void acceptsOnlySafeOrigins() {
        QFETCH(QString, origin);
        QFETCH(bool, accepted);
        QCOMPARE(AppContext::isAcceptableServiceOrigin(QUrl(origin)), accepted);
    }

    void failedHandoffBecomesAToastInTheInterfaceLanguage() {
        // The folder and the server are declared before the context, so both are destroyed after
        // it.
        QTemporaryDir folder;
        test::TestHttpServer server;
        // The catalogue below has no entry for this code, so the toast is expected to show the
        // text of app.handoff.failed.
        server.setHandler([](const test::RecordedRequest&) {
            return test::CannedResponse{400, R"({"code":"auth.unknown_reason"})"};
        });
        AppContext::Options options;
        options.serviceOrigin = server.origin();
        options.settingsPath = folder.filePath(QStringLiteral("settings.json"));
        options.credentials = std::make_unique<core::FileCredentialStore>(
            folder.filePath(QStringLiteral("session.json")));
        options.catalogue = core::MessageCatalogue(
            {{"app.handoff.failed", "Desktop session handoff could not be completed"}},
            {{"app.handoff.failed", "Masaüstü oturum aktarımı tamamlanamadı"}});
        // The options own the credential store through a unique_ptr, so they can only be moved in
        // and are spent afterwards.
        AppContext context(std::move(options));
        QCoro::waitFor(context.start());
        QVERIFY(!context.session().isAuthenticated());
        QCOMPARE(context.apiClient().restBase(), QUrl(server.origin().toString() + "/api"));
        QCOMPARE(context.apiClient().hubUrl(), QUrl(server.origin().toString() + "/hubs/chat"));

        context.settings().setLocalePreference(QStringLiteral("tr"));
        QCoro::waitFor(context.handoff().take(QStringLiteral("abc"), std::nullopt));

        const auto& toasts = context.toasts().toasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().type, u"error");
        QCOMPARE(toasts.first().message, u"Masaüstü oturum aktarımı tamamlanamadı");
    }
};

QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_core_appcontext.moc"
