#include "client/desktop/DesktopBridge.h"
#include "host/ClientModules.h"
#include "host/CommandRouter.h"
#include "host/HostApplication.h"
#include "host/HostDesktop.h"
#include "host/MainWindow.h"
#include "host/platform/linux/SingleInstance.h"
#include "tests/host/IsolatedHost.h"

#include <QApplication>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace parlevo::host;
using parlevo::desktop::DesktopBridge;
using parlevo::desktop::HostCommandError;

namespace {

QCoro::Task<std::optional<QString>> captureFailure(QCoro::Task<QJsonValue> task) {
    try {
        co_await std::move(task);
    } catch (const HostCommandError& error) {
        co_return error.message;
    }
    co_return std::nullopt;
}

// The host's failure text for a command, or nothing when it succeeded.
std::optional<QString> failureOf(QCoro::Task<QJsonValue> task) {
    return QCoro::waitFor(captureFailure(std::move(task)));
}

} // namespace

// The desktop host over the real main window and command router.
class TestHostDesktop : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase() { parlevo::test::isolateHost(m_folder); }

    void launchLinksComeFromTheArguments() {
        HostApplication host({"parlevo", "parlevo://invite/abc", "--hidden",
                              "PARLEVO://auth?code=x", "https://example.com"});
        QCOMPARE(host.start(), std::nullopt);
        QCOMPARE(host.desktop()->launchUrls(),
                 QStringList({"parlevo://invite/abc", "PARLEVO://auth?code=x"}));
    }

    void withoutAWindowNothingHappens() {
        CommandRouter router;
        HostDesktop desktop(router, {});
        desktop.minimizeWindow();
        desktop.toggleMaximizeWindow();
        desktop.startWindowDrag();
        desktop.closeWindow();
        desktop.requestUserAttention();
        QCOMPARE(desktop.isWindowVisible(), std::nullopt);
        QCOMPARE(desktop.isWindowFocused(), std::nullopt);
        QCOMPARE(desktop.isWindowMinimized(), std::nullopt);
        QCOMPARE(desktop.isWindowMaximized(), std::nullopt);
    }

    void commandsGoThroughTheRouter_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::newRow("unknown") << "delete_everything" << QJsonObject()
                                 << std::optional<QString>("command delete_everything not found");
        QTest::newRow("bad arguments")
            << "open_external_url" << QJsonObject({{"url", 1}})
            << std::optional<QString>(
                   "invalid args `url` for command `open_external_url`: expected a string, got "
                   "number");
        QTest::newRow("handler failure")
            << "open_external_url" << QJsonObject({{"url", "mailto:a@example.com"}})
            << std::optional<QString>("Yalnızca http veya https bağlantıları açılabilir.");
        QTest::newRow("not yet") << "check_for_app_update" << QJsonObject()
                                 << std::optional<QString>("Bu özellik henüz kullanılamıyor.");
        QTest::newRow("success") << "echo" << QJsonObject({{"text", "hi"}})
                                 << std::optional<QString>();
    }
    void commandsGoThroughTheRouter() {
        QFETCH(QString, command);
        QFETCH(QJsonObject, arguments);
        QFETCH(std::optional<QString>, failure);
        HostApplication host({"parlevo", "--hidden"});
        QCOMPARE(host.start(), std::nullopt);
        host.router().add("echo", {{"text", ArgumentType::String}},
                          [](QJsonObject arguments) -> QCoro::Task<CommandOutcome> {
                              co_return CommandOutcome::success(arguments.value("text"));
                          });
        QCOMPARE(failureOf(host.desktop()->invoke(command, arguments)), failure);
        if (!failure) {
            QCOMPARE(QCoro::waitFor(host.desktop()->invoke(command, arguments)), "hi");
        }
    }

    void windowOperations() {
        HostApplication host({"parlevo"});
        QCOMPARE(host.start(), std::nullopt);
        HostDesktop& desktop = *host.desktop();
        QQuickView& view = host.mainWindow()->view();
        QCOMPARE(desktop.window(), &view);
        QCOMPARE(desktop.isWindowVisible(), true);
        QTRY_COMPARE(desktop.isWindowFocused(), true);

        DesktopBridge bridge(&desktop);
        QSignalSpy resized(&desktop, &HostDesktop::windowResized);
        bridge.toggleMaximizeWindow();
        QTRY_COMPARE(desktop.isWindowMaximized(), true);
        QTRY_VERIFY(bridge.windowMaximized());
        QVERIFY(resized.count() > 0);
        bridge.toggleMaximizeWindow();
        QTRY_COMPARE(desktop.isWindowMaximized(), false);
        QTRY_VERIFY(!bridge.windowMaximized());

        desktop.minimizeWindow();
        QCOMPARE(desktop.isWindowMinimized(), true);
        bridge.bringToFront();
        QCOMPARE(desktop.isWindowMinimized(), false);
        QCOMPARE(desktop.isWindowVisible(), true);

        view.hide(); // closing is the tray's (tst_host_tray)
        QCOMPARE(desktop.isWindowVisible(), false);
        desktop.showWindow();
        QCOMPARE(desktop.isWindowVisible(), true);

        desktop.startWindowDrag(); // no window manager here: ignored
        desktop.requestUserAttention();
    }

    void aHandOffBringsTheWindowForward() {
        HostApplication host({"parlevo", "--hidden"});
        QCOMPARE(host.start(), std::nullopt);
        QSignalSpy links(host.desktop(), &HostDesktop::deepLinksReceived);
        host.mainWindow()->view().showMinimized();

        emit host.singleInstance()->handOffReceived({});
        QCOMPARE(links.count(), 0);
        QCOMPARE(host.desktop()->isWindowVisible(), true);
        QCOMPARE(host.desktop()->isWindowMinimized(), false);

        emit host.singleInstance()->handOffReceived({"parlevo://invite/a"});
        QCOMPARE(links.count(), 1);
        QCOMPARE(links[0][0].toStringList(), QStringList{"parlevo://invite/a"});
    }
};

QTEST_MAIN(TestHostDesktop)
#include "tst_host_desktop.moc"
