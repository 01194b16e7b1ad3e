#include "host/ClientModules.h"
#include "host/HostApplication.h"
#include "host/LaunchArguments.h"
#include "host/MainWindow.h"
#include "host/platform/linux/SingleInstance.h"
#include "tests/host/IsolatedHost.h"

#include <QApplication>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <pthread.h>

using namespace parlevo::host;

class TestWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    // Qt Test calls this once before any test slot, so isolation is in place before the first host
    // starts. The folder is a member because it has to outlast every test.
    void initTestCase() { parlevo::test::isolateHost(m_folder); }

    void hiddenArgument_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("none") << QStringList{"parlevo"} << false;
        QTest::newRow("hidden") << QStringList{"parlevo", "--hidden"} << true;
        QTest::newRow("hidden twice") << QStringList{"parlevo", "--hidden", "--hidden"} << true;
        QTest::newRow("after other arguments") << QStringList{"parlevo", "x", "--hidden"} << true;
        QTest::newRow("upper case") << QStringList{"parlevo", "--Hidden"} << false;
        QTest::newRow("one dash") << QStringList{"parlevo", "-hidden"} << false;
        QTest::newRow("three dashes") << QStringList{"parlevo", "---hidden"} << false;
        QTest::newRow("with value") << QStringList{"parlevo", "--hidden=1"} << false;
        QTest::newRow("padded") << QStringList{"parlevo", " --hidden"} << false;
    }
    // What the window then does depends on the tray (tst_host_tray).
    void hiddenArgument() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        QCOMPARE(startsHidden(arguments, "--hidden"), hidden);
    }

    void opensTheFramelessMainWindow() {
        HostApplication host({"parlevo"});
        QCOMPARE(host.start(), std::nullopt);
        QQuickView& view = host.mainWindow()->view();
        // Compares addresses: the lookup by name must yield this very view, not merely one like
        // it.
        QCOMPARE(findWindow("main"), &view);
        QCOMPARE(view.title(), "Parlevo");
        QCOMPARE(view.size(), QSize(1280, 800));
        QCOMPARE(view.minimumSize(), QSize(900, 600));
        QVERIFY(view.flags() & Qt::FramelessWindowHint);
        QVERIFY(view.maximumSize().width() > 1280); // resizable
        QCOMPARE(view.windowStates(), Qt::WindowNoState);
        QCOMPARE(view.status(), QQuickView::Ready);
        QVERIFY(view.rootObject() != nullptr);
    }

    // Closing hides the window only where a tray can bring it back
    // (tst_host_tray).
    void showBringsItBack() {
        HostApplication host({"parlevo"});
        QCOMPARE(host.start(), std::nullopt);
        QQuickView& view = host.mainWindow()->view();
        QVERIFY(view.isVisible());

        view.hide();
        showMainWindow();
        QVERIFY(view.isVisible());

        view.showMinimized();
        showMainWindow();
        QVERIFY(view.isVisible());
        QVERIFY(!(view.windowStates() & Qt::WindowMinimized));
    }

    void showWithoutAWindowDoesNothing() {
        // Confirms that no window is left from an earlier test; the call below passes simply by
        // returning.
        QCOMPARE(findWindow("main"), nullptr);
        showMainWindow();
    }

    void rejectsAnUnusableServiceOrigin() {
        HostApplication host({"parlevo", "--service-origin", "http://example.com"});
        // start() yields a value here instead of nullopt, and no main window may have been created
        // by then.
        QCOMPARE(host.start(), std::optional<int>(2));
        QCOMPARE(host.mainWindow(), nullptr);
    }

    void acceptsALoopbackDevelopmentService() {
        HostApplication host({"parlevo", "--service-origin=http://127.0.0.1:5080"});
        QCOMPARE(host.start(), std::nullopt);
        QCOMPARE(host.context()->config.serviceOrigin, QUrl("http://127.0.0.1:5080"));
    }

    void buildsTheContextOnAnEightMebibyteStack() {
        std::size_t stack = 0;
        // The lambda measures the thread it runs on, then builds the context there. It writes to
        // the captured local, which is read only after the call has returned.
        const auto context = buildContextOnLargeStack([&stack] {
            pthread_attr_t attributes;
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
            return HostContext::build(AppConfig::builtIn());
        });
        QVERIFY(context.has_value());
        QVERIFY(stack >= kContextThreadStackSize);
        QCOMPARE(context->icons.size(), 3);
        QCOMPARE(context->icons.first().size(), QSize(32, 32));
    }

    void aFailingContextBuildIsReported() {
        QString error;
        // The return type is spelled out because a lambda that only throws would otherwise deduce
        // void.
        const auto context = buildContextOnLargeStack(
            []() -> HostContext { throw std::runtime_error("icons missing"); }, &error);
        QVERIFY(!context.has_value());
        QCOMPARE(error, "icons missing");
    }

    void unknownCommandIsRefused() {
        HostApplication host({"parlevo"});
        QCOMPARE(host.start(), std::nullopt);
        const auto names = host.router().names();
        for (const auto* command :
             {"open_external_url", "download_attachment_to_path", "upload_presigned_post",
              "sync_tray_menu_state", "check_for_app_update", "install_app_update"}) {
            QVERIFY2(names.contains(QLatin1StringView(command)), command);
        }
        // Together with the loop, the count rules out extra commands, so adding one means updating
        // both the list and this number.
        QCOMPARE(names.size(), 6);
        const auto outcome = QCoro::waitFor(host.router().invoke("delete_everything", {}));
        QCOMPARE(int(outcome.failure()->kind), int(CommandFailure::Kind::NotFound));
    }
};

QTEST_MAIN(TestWindow)
#include "tst_host_window.moc"
