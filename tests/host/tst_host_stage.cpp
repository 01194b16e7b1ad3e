#include "client/app/login/LoginForm.h"
#include "client/app/shell/ApplicationRoot.h"
#include "client/chat/Workspace.h"
#include "client/core/AppContext.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/session/LogoutSequence.h"
#include "host/ClientModules.h"
#include "host/HostApplication.h"
#include "host/HostDesktop.h"
#include "host/MainWindow.h"
#include "host/platform/linux/SingleInstance.h"
#include "tests/client/core/DevServiceProcess.h"
#include "tests/host/IsolatedHost.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace parlevo;
using namespace parlevo::host;

namespace {

constexpr int kWaitMs = 20000;

// The screens on show: items whose QML type is `typeName`, visible ones only.
int shownScreens(QQuickItem* root, const char* typeName) {
    int count = 0;
    const auto items = root->findChildren<QQuickItem*>();
    for (QQuickItem* item : items) {
        // QML types carry a generated suffix in their class name, such as LoginScreen_QMLTYPE_7,
        // hence the prefix match. isVisible() takes the item's ancestors into account but not the
        // window, so this works although the window starts hidden.
        if (item->isVisible() && QByteArray(item->metaObject()->className()).startsWith(typeName)) {
            ++count;
        }
    }
    return count;
}

} // namespace

// The window's stage follows the session: sign-in screen, the workspace
// once signed in, the sign-in screen again after signing out.
class TestStage : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase() { test::isolateHost(m_folder); }

    void theStageFollowsTheSession() {
        test::DevServiceProcess service(true);
        QVERIFY(service.start());
        // Built after the service and so destroyed before it; the service outlives its client.
        HostApplication host(
            {"parlevo", "--hidden", "--service-origin", service.origin().toString()});
        QCOMPARE(host.start(), std::nullopt);
        core::ApplicationRoot& root = *host.root();
        QQuickItem* content = host.mainWindow()->view().rootObject();
        QVERIFY(content);

        QTRY_COMPARE_WITH_TIMEOUT(root.stage(), QStringLiteral("login"), kWaitMs);
        // The stage name can change before the QML screen follows, so both are polled.
        QTRY_COMPARE(shownScreens(content, "LoginScreen"), 1);
        QCOMPARE(shownScreens(content, "MainView"), 0);

        auto* form = qobject_cast<core::LoginForm*>(root.loginForm());
        QVERIFY(form);
        form->setIdentifier(QStringLiteral("ada"));
        form->setPassword(QStringLiteral("ada-demo-pass"));
        form->submit();
        QTRY_COMPARE_WITH_TIMEOUT(root.stage(), QStringLiteral("main"), kWaitMs);
        auto* workspace = qobject_cast<chat::Workspace*>(root.workspace());
        QVERIFY(workspace);
        // The workspace object exists while its data is still loading, so the main screen is
        // looked for after that.
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isLoading(), kWaitMs);
        QTRY_COMPARE(shownScreens(content, "MainView"), 1);
        QCOMPARE(shownScreens(content, "LoginScreen"), 0);
        // The form belongs to the sign-in stage, so the pointer taken above must not be used from
        // here on.
        QCOMPARE(root.loginForm(), nullptr);

        QTRY_COMPARE_WITH_TIMEOUT(host.client()->realtime().status(),
                                  core::RealtimeStore::HubConnectionStatus::Connected, kWaitMs);
        // The session went to the test's own file, not the machine's keychain.
        const QString credentials = test::isolatedCredentialsFile(m_folder);
        QVERIFY(QFileInfo::exists(credentials));

        // waitFor runs a nested event loop until the logout coroutine is done, so the network
        // replies it needs can arrive.
        QCoro::waitFor(host.client()->logoutSequence().logout());
        QTRY_COMPARE_WITH_TIMEOUT(root.stage(), QStringLiteral("login"), kWaitMs);
        QTRY_VERIFY(!QFileInfo::exists(credentials));
        QTRY_COMPARE(shownScreens(content, "LoginScreen"), 1);
        QCOMPARE(shownScreens(content, "MainView"), 0);
        QCOMPARE(root.workspace(), nullptr);
    }

    // A new account: registration with the agreements accepted lands in the
    // workspace, live.
    void registrationLandsInTheWorkspace() {
        test::DevServiceProcess service;
        QVERIFY(service.start());
        HostApplication host(
            {"parlevo", "--hidden", "--service-origin", service.origin().toString()});
        QCOMPARE(host.start(), std::nullopt);
        core::ApplicationRoot& root = *host.root();
        QTRY_COMPARE_WITH_TIMEOUT(root.stage(), QStringLiteral("login"), kWaitMs);
        auto* form = qobject_cast<core::LoginForm*>(root.loginForm());
        QVERIFY(form);

        form->switchMode();
        QVERIFY(form->registering());
        // An empty list would let the loop below accept nothing, so both the end of loading and at
        // least one document are awaited.
        QTRY_VERIFY_WITH_TIMEOUT(!form->legalLoading() && !form->legalDocumentList().isEmpty(),
                                 kWaitMs);
        for (const QVariant& document : form->legalDocumentList())
            form->setAccepted(document.toMap().value("slug").toString(), true);
        form->setUsername(QStringLiteral("newcomer"));
        form->setDisplayName(QStringLiteral("New Comer"));
        form->setEmail(QStringLiteral("newcomer@example.test"));
        form->setPassword(QStringLiteral("correct horse battery"));
        form->submit();

        QTRY_COMPARE_WITH_TIMEOUT(root.stage(), QStringLiteral("main"), kWaitMs);
        auto* workspace = qobject_cast<chat::Workspace*>(root.workspace());
        QVERIFY(workspace);
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isLoading(), kWaitMs);
        // The workspace shows the display name given above, not the username newcomer.
        QCOMPARE(workspace->userName(), QStringLiteral("New Comer"));
        QTRY_COMPARE_WITH_TIMEOUT(host.client()->realtime().status(),
                                  core::RealtimeStore::HubConnectionStatus::Connected, kWaitMs);
    }

    // An invite link the app was launched with waits for a sign-in, then
    // joins; one handed over by a later launch joins at once.
    void inviteLinksJoinOnceSignedIn() {
        // Signed out: an earlier case's session stays behind in the file.
        QFile::remove(test::isolatedCredentialsFile(m_folder));
        test::DevServiceProcess service(true);
        QVERIFY(service.start());
        const auto ada = service.signIn(QStringLiteral("ada"));
        const auto inviteTo = [&](const QString& name) {
            const QString serverId =
                service.call("POST", "/api/servers", QJsonObject{{"name", name}}, ada.accessToken)
                    .json.toObject()
                    .value("id")
                    .toString();
            return service
                .call("POST", "/api/servers/" + serverId + "/invites",
                      QJsonObject{{"expiresInHours", 24}, {"isUnlimited", false}}, ada.accessToken)
                .json.toObject()
                .value("code")
                .toString();
        };
        const QString launched = inviteTo(QStringLiteral("Launched"));
        const QString handed = inviteTo(QStringLiteral("Handed"));
        QVERIFY(!launched.isEmpty() && !handed.isEmpty());

        HostApplication host({"parlevo", "--service-origin", service.origin().toString(),
                              "parlevo://invite/" + launched});
        QCOMPARE(host.start(), std::nullopt);
        core::ApplicationRoot& root = *host.root();
        QTRY_COMPARE_WITH_TIMEOUT(root.stage(), QStringLiteral("login"), kWaitMs);
        QCOMPARE(root.pendingInviteCode(), std::optional<QString>(launched));
        auto* form = qobject_cast<core::LoginForm*>(root.loginForm());
        QVERIFY(form);
        form->setIdentifier(QStringLiteral("grace"));
        form->setPassword(QStringLiteral("grace-demo-pass"));
        form->submit();
        QTRY_COMPARE_WITH_TIMEOUT(root.stage(), QStringLiteral("main"), kWaitMs);
        auto* workspace = qobject_cast<chat::Workspace*>(root.workspace());
        QVERIFY(workspace);
        QTRY_COMPARE_WITH_TIMEOUT(workspace->activeServerName(), QStringLiteral("Launched"),
                                  kWaitMs);

        host.desktop()->receiveHandOff({"parlevo://invite/" + handed});
        QTRY_COMPARE_WITH_TIMEOUT(workspace->activeServerName(), QStringLiteral("Handed"), kWaitMs);
    }
};

QTEST_MAIN(TestStage)
#include "tst_host_stage.moc"
