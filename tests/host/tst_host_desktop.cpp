#include "client/desktop/DesktopBridge.h"
#include "host/ClientModules.h"
#include "host/CommandRouter.h"
#include "host/HostApplication.h"
#include "host/HostDesktop.h"
#include "host/MainWindow.h"
#include "host/platform/linux/SingleInstance.h"
#include "host/platform/linux/XdgAutostart.h"
#include "tests/host/IsolatedHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace parlevo::host;
using parlevo::desktop::DesktopBridge;
using parlevo::desktop::HostCommandError;

namespace {

template <typename T>
QCoro::Task<std::optional<QString>> captureFailure(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (const HostCommandError& error) {
        co_return error.message;
    }
    co_return std::nullopt;
}

// The host's failure text for a command, or nothing when it succeeded.
template <typename T>
std::optional<QString> failureOf(QCoro::Task<T> task) {
    return QCoro::waitFor(captureFailure(std::move(task)));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The desktop host over the real main window and command router.
class TestHostDesktop : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void initTestCase() {
        parlevo::test::isolateHost(m_folder);
        // Never the user's own autostart folder.
        qputenv("XDG_CONFIG_HOME", m_folder.filePath("config").toUtf8());
        QGuiApplication::setDesktopFileName("com.quenmark.parlevo.beta");
    }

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
        // With no window the getters answer nothing rather than false, so a caller can tell "no
        // window" from "not visible".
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
        // The url is a string, so it passes the argument check that stops the row above; the
        // handler itself refuses the scheme, and its text arrives without any prefix.
        QTest::newRow("handler failure")
            << "open_external_url" << QJsonObject({{"url", "mailto:a@example.com"}})
            << std::optional<QString>("Yalnızca http veya https bağlantıları açılabilir.");
        QTest::newRow("not yet") << "check_for_app_update" << QJsonObject()
                                 << std::optional<QString>("Bu özellik henüz kullanılamıyor.");
        // An empty optional marks the row as a success, which also makes the test look at the
        // returned value.
        QTest::newRow("success") << "echo" << QJsonObject({{"text", "hi"}})
                                 << std::optional<QString>();
    }
    void commandsGoThroughTheRouter() {
        QFETCH(QString, command);
        QFETCH(QJsonObject, arguments);
        QFETCH(std::optional<QString>, failure);
        HostApplication host({"parlevo", "--hidden"});
        QCOMPARE(host.start(), std::nullopt);
        // Added after start(), next to the host's own commands, to have one command whose result
        // is known in advance. The lambda captures nothing and takes its arguments by value, so
        // the coroutine depends on no outside object.
        host.router().add("echo", {{"text", ArgumentType::String}},
                          [](QJsonObject arguments) -> QCoro::Task<CommandOutcome> {
                              co_return CommandOutcome::success(arguments.value("text"));
                          });
        QCOMPARE(failureOf(host.desktop()->invoke(command, arguments)), failure);
        // failureOf drops the result, so a successful command is invoked a second time to compare
        // its value.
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
        // The hand-off has to lift this minimised state, so the checks below would fail if it did
        // nothing.
        host.mainWindow()->view().showMinimized();

        // The signal is emitted by hand in place of a second launch. No event loop runs before the
        // checks, so the host must react within the emit. An empty list raises the window but
        // announces no links.
        emit host.singleInstance()->handOffReceived({});
        QCOMPARE(links.count(), 0);
        QCOMPARE(host.desktop()->isWindowVisible(), true);
        QCOMPARE(host.desktop()->isWindowMinimized(), false);

        emit host.singleInstance()->handOffReceived({"parlevo://invite/a"});
        QCOMPARE(links.count(), 1);
        QCOMPARE(links[0][0].toStringList(), QStringList{"parlevo://invite/a"});
    }

    // The key's string escapes come on top of the quoting: a quoted
    // backslash is written as four.
    void execArguments_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "/usr/bin/parlevo"
                               << "/usr/bin/parlevo";
        QTest::newRow("space") << "/opt/Parlevo Beta/parlevo"
                               << "\"/opt/Parlevo Beta/parlevo\"";
        QTest::newRow("quote") << "/opt/a\"b/parlevo"
                               << "\"/opt/a\\\\\"b/parlevo\"";
        QTest::newRow("dollar") << "/opt/$HOME/parlevo"
                                << "\"/opt/\\\\$HOME/parlevo\"";
        QTest::newRow("backslash") << "/opt/a\\b/parlevo"
                                   << "\"/opt/a\\\\\\\\b/parlevo\"";
        QTest::newRow("percent") << "/opt/100%/parlevo"
                                 << "/opt/100%%/parlevo";
        QTest::newRow("empty") << ""
                               << "\"\"";
    }
    void execArguments() {
        QFETCH(QString, argument);
        QFETCH(QString, written);
        QCOMPARE(desktopEntryExecArgument(argument), written);
    }

    void startAtLoginIsOurEntryInTheAutostartFolder() {
        const QString entryPath =
            m_folder.filePath("config/autostart/com.quenmark.parlevo.beta.desktop");
        QCOMPARE(XdgAutostart::defaultEntryPath(), entryPath);
        XdgAutostart autostart(entryPath, "Parlevo", {"/opt/Parlevo Beta/parlevo", "--hidden"});
        CommandRouter router;
        HostDesktop desktop(router, {}, {.autostart = &autostart});
        QCOMPARE(QCoro::waitFor(desktop.isAutostartEnabled()), false);

        QCOMPARE(failureOf(desktop.setAutostartEnabled(true)), std::nullopt);
        QCOMPARE(readFile(entryPath), "[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=Parlevo\n"
                                      "Exec=\"/opt/Parlevo Beta/parlevo\" --hidden\n"
                                      "X-GNOME-Autostart-enabled=true\n");
        QCOMPARE(QDir(QFileInfo(entryPath).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"com.quenmark.parlevo.beta.desktop"});
        QCOMPARE(QCoro::waitFor(desktop.isAutostartEnabled()), true);

        QCOMPARE(failureOf(desktop.setAutostartEnabled(false)), std::nullopt);
        QVERIFY(!QFileInfo::exists(entryPath));
        QCOMPARE(QCoro::waitFor(desktop.isAutostartEnabled()), false);
        QCOMPARE(failureOf(desktop.setAutostartEnabled(false)), std::nullopt);

        // Read from the folder each time: the user may add or remove it.
        QFile made(entryPath);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        QCOMPARE(QCoro::waitFor(desktop.isAutostartEnabled()), true);
        QVERIFY(QFile::remove(entryPath));
        QCOMPARE(QCoro::waitFor(desktop.isAutostartEnabled()), false);
    }

    void theHostStartsItselfHidden() {
        HostApplication host({"parlevo"});
        QCOMPARE(host.start(), std::nullopt);
        QCOMPARE(failureOf(host.desktop()->setAutostartEnabled(true)), std::nullopt);
        const QString entry = readFile(XdgAutostart::defaultEntryPath());
        QVERIFY2(
            entry.contains("\nExec=" + QCoreApplication::applicationFilePath() + " --hidden\n"),
            qPrintable(entry));
        QCOMPARE(failureOf(host.desktop()->setAutostartEnabled(false)), std::nullopt);
        QCOMPARE(QCoro::waitFor(host.desktop()->isAutostartEnabled()), false);
    }

    void startAtLoginFailuresAreTold_data() {
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QString>("failure");
        QTest::newRow("a file where the folder goes")
            << "autostart" << true << "Could not create the autostart folder.";
        QTest::newRow("a folder where the entry goes")
            << "autostart/parlevo.desktop/x" << true << "Could not write the autostart entry.";
        QTest::newRow("a folder that cannot be removed")
            << "autostart/parlevo.desktop/x" << false << "Could not remove the autostart entry.";
    }
    void startAtLoginFailuresAreTold() {
        QFETCH(QString, inTheWay);
        QFETCH(bool, enable);
        QFETCH(QString, failure);
        QTemporaryDir config;
        QVERIFY(QDir(config.path()).mkpath(QFileInfo(config.filePath(inTheWay)).path()));
        QFile blocker(config.filePath(inTheWay));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgAutostart autostart(config.filePath("autostart/parlevo.desktop"), "Parlevo",
                               {"/usr/bin/parlevo", "--hidden"});
        CommandRouter router;
        HostDesktop desktop(router, {}, {.autostart = &autostart});
        QCOMPARE(failureOf(desktop.setAutostartEnabled(enable)), failure);
    }
};

// Real windows need a GUI application object, so the guiless variant would not do here.
QTEST_MAIN(TestHostDesktop)
#include "tst_host_desktop.moc"
