#include "FakeDesktopHost.h"
#include "client/desktop/DesktopBridge.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <qcoro/qcorotask.h>

using namespace parlevo::desktop;

namespace {

// Compared word for word with the bridge's refusal, so a change of wording there has to be
// repeated here.
const QString kSchemeText = QStringLiteral("Yalnızca http veya https bağlantıları açılabilir.");

} // namespace

// Where QDesktopServices hands links instead of the system browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt finds this slot by the name given to setUrlHandler, so it must stay a slot called "open"
    // that takes one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

class TestBridge : public QObject {
    Q_OBJECT

private slots:
    void notOpenable_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("mail") << "mailto:someone@example.com";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://example.com/x";
        QTest::newRow("deep link") << "parlevo://invite/abc";
        QTest::newRow("relative") << "/channels/1";
        // With no "//" the name after the colon is a path and the host is empty, so the right
        // scheme alone is not enough.
        QTest::newRow("no host") << "https:example.com";
        QTest::newRow("text") << "not a link";
        QTest::newRow("empty") << "";
    }
    void notOpenable() {
        QFETCH(QString, url);
        FakeDesktopHost host;
        // The same refusal is expected with and without a host. The casts give both list elements
        // one type, which the braced list needs in order to be deduced.
        for (DesktopHost* present :
             {static_cast<DesktopHost*>(nullptr), static_cast<DesktopHost*>(&host)}) {
            DesktopBridge bridge(present);
            QCOMPARE(failureOf(bridge.openExternalUrl(url)), kSchemeText);
        }
        // The link is refused before any command is sent, so even the pass that had a host
        // recorded nothing.
        QVERIFY(host.invocations.isEmpty());
    }

    void outsideTheHost() {
        DesktopBridge bridge(nullptr);
        QVERIFY(!bridge.isDesktopRuntime());
        QCOMPARE(failureOf(bridge.invoke("open_external_url", {{"url", "https://a.example"}})),
                 bridge_messages::kOutsideDesktop);
        QVERIFY(bridge.launchUrls().isEmpty());
        // Unlike invoke, syncing the tray without a host counts as success, so callers need not
        // check for the desktop first.
        QCOMPARE(failureOf(bridge.syncTrayMenuState(true, "online")), std::nullopt);

        // Without a host the window calls do nothing: they neither throw nor change the maximised
        // state, and no change is signalled.
        QSignalSpy maximized(&bridge, &DesktopBridge::windowMaximizedChanged);
        bridge.minimizeWindow();
        bridge.toggleMaximizeWindow();
        bridge.startWindowDrag();
        bridge.closeWindow();
        bridge.bringToFront();
        QVERIFY(!bridge.windowMaximized());
        QCOMPARE(maximized.count(), 0);
    }

    void outsideTheHostLinksGoToTheDesktopServices() {
        LinkCatcher catcher;
        // URL handlers are registered for the whole process, so each test that sets one removes it
        // again before it ends.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        DesktopBridge bridge(nullptr);
        QCOMPARE(failureOf(bridge.openExternalUrl(" https://example.com/a b ")), std::nullopt);
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://example.com/a%20b")});
        QDesktopServices::unsetUrlHandler("https");
    }

    void outsideTheHostARefusedLinkFails() {
        // A handler that cannot be called is Qt's "could not open".
        LinkCatcher catcher;
        QDesktopServices::setUrlHandler("http", &catcher, "missing");
        // Has to be announced before the call that causes the warning. The text must match Qt's
        // own exactly, since QTest fails a test whose expected message does not turn up.
        QTest::ignoreMessage(
            QtWarningMsg, "QMetaObject::invokeMethod: No such method LinkCatcher::missing(QUrl)");
        DesktopBridge bridge(nullptr);
        QCOMPARE(
            failureOf(bridge.openExternalUrl("http://example.com")),
            QStringLiteral("Bağlantı açılamadı. Tarayıcı açılır pencereleri engelliyor olabilir."));
        QDesktopServices::unsetUrlHandler("http");
    }

    void commandsGoToTheHost() {
        FakeDesktopHost host;
        host.result = QJsonValue(42);
        host.launch = {"parlevo://invite/abc"};
        DesktopBridge bridge(&host);
        QVERIFY(bridge.isDesktopRuntime());
        QCOMPARE(bridge.launchUrls(), host.launch);

        // The host's answer is handed back unchanged. Opening a link succeeds with the same 42, so
        // there only the absence of a failure counts.
        QCOMPARE(QCoro::waitFor(bridge.invoke("check_for_app_update", {})), QJsonValue(42));
        QCOMPARE(failureOf(bridge.openExternalUrl("https://example.com/x")), std::nullopt);
        QCOMPARE(host.invocations.size(), 2);
        // Index 1, because the update check above was the first command recorded.
        QCOMPARE(host.invocations[1].first, "open_external_url");
        QCOMPARE(host.invocations[1].second, QJsonObject({{"url", "https://example.com/x"}}));

        // The host's failure text reaches the caller as it is, not replaced by a text of the
        // bridge.
        host.failure = "Varsayılan tarayıcı başlatılamadı.";
        QCOMPARE(failureOf(bridge.openExternalUrl("https://example.com/x")), *host.failure);
    }

    // The file wrappers: uploads reach the host's upload (here its command
    // fallback, bytes as numbers); a saved path, a closed dialog and the
    // browser's download are told apart.
    void fileTransfers() {
        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        // The length is given explicitly and the bytes are sent as unsigned numbers: 'h' becomes
        // 104 and \xff becomes 255, not -1 as a signed char would give.
        QCOMPARE(failureOf(bridge.uploadPresignedPost("https://s.example/up", {{"key", "k1"}},
                                                      "a.txt", QByteArray("h\xff", 2))),
                 std::nullopt);
        QCOMPARE(host.invocations.last().first, "upload_presigned_post");
        QCOMPARE(host.invocations.last().second,
                 QJsonObject({{"url", "https://s.example/up"},
                              {"fields", QJsonObject{{"key", "k1"}}},
                              {"fileName", "a.txt"},
                              {"fileBytes", QJsonArray{104, 255}}}));

        using Kind = DesktopBridge::SaveOutcome::Kind;
        // The outcome is read from the type of the host's answer: null means the dialog was
        // closed, a string is the path that was saved. A failing command is neither, and comes out
        // as a failure.
        host.result = QJsonValue::Null;
        auto outcome = QCoro::waitFor(bridge.saveAttachment("https://s.example/f", "f.pdf"));
        QCOMPARE(int(outcome.kind), int(Kind::Cancelled));
        QCOMPARE(host.invocations.last().second,
                 QJsonObject({{"url", "https://s.example/f"}, {"fileName", "f.pdf"}}));
        host.result = "/home/ada/f.pdf";
        outcome = QCoro::waitFor(bridge.saveAttachment("https://s.example/f", "f.pdf"));
        QCOMPARE(int(outcome.kind), int(Kind::Saved));
        QCOMPARE(outcome.path, "/home/ada/f.pdf");
        host.failure = "Dosya indirilemedi.";
        QCOMPARE(failureOf(bridge.saveAttachment("https://s.example/f", "f.pdf")), *host.failure);

        // Without a host the two transfers differ: an upload fails, while a save hands the URL to
        // the browser and reports only that a download started, with no word on how it ends.
        DesktopBridge outside(nullptr);
        QCOMPARE(failureOf(outside.uploadPresignedPost("https://s.example/up", {}, "a", "x")),
                 bridge_messages::kOutsideDesktop);
        LinkCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        outcome = QCoro::waitFor(outside.saveAttachment("https://s.example/f", "f.pdf"));
        QCOMPARE(int(outcome.kind), int(Kind::DownloadStarted));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://s.example/f")});
        QDesktopServices::unsetUrlHandler("https");
    }

    // Destroying the host leaves isDesktopRuntime() true, but commands then fail as they do
    // outside the desktop and window calls do nothing. So a true isDesktopRuntime() does not
    // promise that a command can be delivered.
    void aDestroyedHostIsLikeNone() {
        auto host = std::make_unique<FakeDesktopHost>();
        DesktopBridge bridge(host.get());
        host.reset();
        QVERIFY(bridge.isDesktopRuntime());
        QCOMPARE(failureOf(bridge.invoke("x", {})), bridge_messages::kOutsideDesktop);
        bridge.bringToFront();
        bridge.minimizeWindow();
        QVERIFY(bridge.launchUrls().isEmpty());
    }

    void windowCallsReachTheHost() {
        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        // Creating the bridge already reads window state from the host. Those reads are dropped so
        // that the list below holds only what the calls cause.
        host.calls.clear();
        bridge.minimizeWindow();
        bridge.startWindowDrag();
        bridge.closeWindow();
        bridge.toggleMaximizeWindow();
        // Only the toggle is followed by a read of the maximised state; the other three calls just
        // pass through.
        QCOMPARE(host.calls, QStringList({"minimizeWindow", "startWindowDrag", "closeWindow",
                                          "toggleMaximizeWindow", "isWindowMaximized"}));
    }

    // Each row gives the exact order of host calls. All rows share the tail `after`, and only the
    // start depends on whether the window is known to be minimised.
    void bringToFront_data() {
        QTest::addColumn<std::optional<bool>>("minimized");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("calls");
        const QStringList after{"showWindow", "focusWindow", "requestUserAttention",
                                "isWindowMaximized", "isWindowFocused"};
        QTest::newRow("minimised") << std::optional<bool>(true) << QStringList{}
                                   << QStringList{"isWindowMinimized", "unminimizeWindow"} + after;
        QTest::newRow("not minimised") << std::optional<bool>(false) << QStringList{}
                                       << QStringList{"isWindowMinimized"} + after;
        // An unreadable minimised state is treated as not minimised, so there is no unminimise
        // step.
        QTest::newRow("unknown") << std::optional<bool>() << QStringList{}
                                 << QStringList{"isWindowMinimized"} + after;
        // The fake records a step before it throws, so failed steps still appear in the list. Here
        // the minimised read itself fails, which leaves the state unknown and skips
        // unminimizeWindow although `minimized` is true. isWindowFocused is left out of the
        // failing steps because the test checks the focus it reads.
        QTest::newRow("every step fails")
            << std::optional<bool>(true)
            << QStringList{"isWindowMinimized", "showWindow", "focusWindow", "requestUserAttention",
                           "isWindowMaximized"}
            << QStringList{"isWindowMinimized"} + after;
        // A failed unminimise does not stop the sequence: showing, focusing and the rest still
        // follow.
        QTest::newRow("unminimise fails")
            << std::optional<bool>(true) << QStringList{"unminimizeWindow"}
            << QStringList{"isWindowMinimized", "unminimizeWindow"} + after;
    }
    void bringToFront() {
        QFETCH(std::optional<bool>, minimized);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, calls);
        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        // Set after the bridge was created, so that the failures strike bringToFront() and not the
        // reads made at creation.
        host.minimized = minimized;
        host.failing = QSet<QString>(failing.begin(), failing.end());
        host.calls.clear();
        // The fake starts unfocused and emits no focus signal here, so windowFocused() can turn
        // true only through the read at the end of bringToFront().
        host.focused = true;
        bridge.bringToFront();
        QCOMPARE(host.calls, calls);
        QCOMPARE(bridge.windowFocused(), true);
    }

    void maximisedIsReadAtCreationAndAfterEveryResize() {
        FakeDesktopHost host;
        host.maximized = true;
        DesktopBridge bridge(&host);
        QVERIFY(bridge.windowMaximized());

        // The spy starts after creation, so the initial true is not counted. Resizing to false
        // gives the first signal and the toggle back to true the second.
        QSignalSpy changed(&bridge, &DesktopBridge::windowMaximizedChanged);
        host.maximized = false;
        emit host.windowResized();
        QVERIFY(!bridge.windowMaximized());
        emit host.windowResized();
        QCOMPARE(changed.count(), 1); // unchanged: no second notification

        host.maximized = std::nullopt; // unreadable keeps the last state
        emit host.windowResized();
        QVERIFY(!bridge.windowMaximized());

        // The fake's toggle records the call but changes no state, so the value the bridge will
        // read afterwards is set beforehand.
        host.maximized = true;
        bridge.toggleMaximizeWindow();
        QVERIFY(bridge.windowMaximized());
        QCOMPARE(changed.count(), 2);
    }

    void forwardsLinksAndFocus() {
        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        QSignalSpy links(&bridge, &DesktopBridge::deepLinksReceived);
        QSignalSpy focus(&bridge, &DesktopBridge::windowFocusedChanged);
        emit host.deepLinksReceived({"parlevo://invite/a", "parlevo://invite/b"});
        QCOMPARE(links.count(), 1);
        QCOMPARE(links[0][0].toStringList(),
                 QStringList({"parlevo://invite/a", "parlevo://invite/b"}));
        emit host.windowFocusChanged(true);
        emit host.windowFocusChanged(true);
        QVERIFY(bridge.windowFocused());
        QCOMPARE(focus.count(), 1);
    }
    // The tray's menu state goes to the host's command; outside the host it
    // is skipped. Its actions come back as the two signals, checked.
    void trayStateAndActions_data() {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<int>("logouts");
        QTest::addColumn<QString>("presence");
        QTest::newRow("logout") << QJsonObject{{"kind", "logout"}, {"presence", QJsonValue()}} << 1
                                << "";
        QTest::newRow("presence") << QJsonObject{{"kind", "setPresence"}, {"presence", "idle"}} << 0
                                  << "idle";
        QTest::newRow("unknown presence")
            << QJsonObject{{"kind", "setPresence"}, {"presence", "away"}} << 0 << "";
        QTest::newRow("presence not a text")
            << QJsonObject{{"kind", "setPresence"}, {"presence", 1}} << 0 << "";
        QTest::newRow("unknown kind")
            << QJsonObject{{"kind", "quit"}, {"presence", QJsonValue()}} << 0 << "";
    }
    void trayStateAndActions() {
        QFETCH(QJsonObject, payload);
        QFETCH(int, logouts);
        QFETCH(QString, presence);
        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        QCOMPARE(failureOf(bridge.syncTrayMenuState(true, "dnd")), std::nullopt);
        QCOMPARE(host.invocations.size(), 1);
        QCOMPARE(host.invocations[0].first, "sync_tray_menu_state");
        QCOMPARE(host.invocations[0].second,
                 QJsonObject({{"isAuthenticated", true}, {"presencePreference", "dnd"}}));

        QSignalSpy loggedOut(&bridge, &DesktopBridge::trayLogoutRequested);
        QSignalSpy chosen(&bridge, &DesktopBridge::trayPresenceChosen);
        emit host.trayActionReceived(payload);
        QCOMPARE(loggedOut.size(), logouts);
        QCOMPARE(chosen.size(), presence.isEmpty() ? 0 : 1);
        if (!presence.isEmpty())
            QCOMPARE(chosen[0][0].toString(), presence);
    }

    void autostart() {
        DesktopBridge outside(nullptr);
        QCOMPARE(QCoro::waitFor(outside.isAutostartEnabled()), false);
        QCOMPARE(failureOf(outside.setAutostartEnabled(true)),
                 "Autostart is only available in the desktop runtime.");

        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        QCOMPARE(failureOf(bridge.setAutostartEnabled(true)), std::nullopt);
        QCOMPARE(QCoro::waitFor(bridge.isAutostartEnabled()), true);
        host.failure = "cannot write";
        QCOMPARE(failureOf(bridge.setAutostartEnabled(false)), "cannot write");
        QCOMPARE(QCoro::waitFor(bridge.isAutostartEnabled()), true);
    }

    // Shown only while the user is not looking at the window; unknown
    // states count as looking.
    void notifiesOnlyWhenNotLooking_data() {
        QTest::addColumn<std::optional<bool>>("focused");
        QTest::addColumn<std::optional<bool>>("visible");
        QTest::addColumn<std::optional<bool>>("minimized");
        QTest::addColumn<bool>("shown");
        using B = std::optional<bool>;
        QTest::newRow("in front") << B(true) << B(true) << B(false) << false;
        QTest::newRow("behind another window") << B(false) << B(true) << B(false) << true;
        QTest::newRow("hidden to the tray") << B(false) << B(false) << B(false) << true;
        QTest::newRow("focused but minimised") << B(true) << B(true) << B(true) << true;
        QTest::newRow("unknown") << B() << B() << B() << false;
    }
    void notifiesOnlyWhenNotLooking() {
        QFETCH(std::optional<bool>, focused);
        QFETCH(std::optional<bool>, visible);
        QFETCH(std::optional<bool>, minimized);
        QFETCH(bool, shown);
        FakeDesktopHost host;
        DesktopBridge bridge(&host);
        // The states are read when the notification comes, not before.
        host.focused = focused;
        host.visible = visible;
        host.minimized = minimized;
        QCOMPARE(QCoro::waitFor(bridge.notifications().show({"t", "b", {}, false})), shown);
        QCOMPARE(host.shown.size(), shown ? 1 : 0);
    }

    void notifiesOnlyWithPermission_data() {
        QTest::addColumn<NotificationPermission>("permission");
        QTest::addColumn<NotificationPermission>("requested");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("shown");
        using P = NotificationPermission;
        QTest::newRow("granted") << P::Granted << P::Denied << QStringList() << true;
        QTest::newRow("granted when asked") << P::Denied << P::Granted << QStringList() << true;
        QTest::newRow("refused") << P::Denied << P::Denied << QStringList() << false;
        QTest::newRow("the question fails")
            << P::Granted << P::Granted << QStringList{"notificationPermission"} << false;
        QTest::newRow("showing fails")
            << P::Granted << P::Granted << QStringList{"showNotification"} << false;
    }
    void notifiesOnlyWithPermission() {
        QFETCH(NotificationPermission, permission);
        QFETCH(NotificationPermission, requested);
        QFETCH(QStringList, failing);
        QFETCH(bool, shown);
        FakeDesktopHost host;
        host.focused = false;
        host.permission = permission;
        host.requested = requested;
        host.failing = QSet<QString>(failing.begin(), failing.end());
        DesktopBridge bridge(&host);
        QCOMPARE(QCoro::waitFor(bridge.notifications().show({"t", "b", {}, false})), shown);
    }
    void withoutAHostNothingIsShown() {
        DesktopBridge bridge(nullptr);
        QCoro::waitFor(bridge.notifications().start());
        QCOMPARE(QCoro::waitFor(bridge.notifications().show({"t", "b", {}, false})), false);
    }

    void targetsReadFromTheData_data() {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<std::optional<NotificationTarget>>("target");
        NotificationTarget full;
        full.notificationId = "n1";
        full.serverId = "s1";
        full.channelId = "c1";
        full.messageId = "m1";
        QTest::newRow("written by the client") << full.toData() << std::optional(full);
        NotificationTarget bare;
        bare.notificationId = "n2";
        QTest::newRow("only texts count") << QJsonObject{{"kind", "notification"},
                                                         {"notificationId", "n2"},
                                                         {"serverId", 5},
                                                         {"channelId", QJsonValue()}}
                                          << std::optional(bare);
        QTest::newRow("another kind") << QJsonObject{{"kind", "call"}, {"notificationId", "n"}}
                                      << std::optional<NotificationTarget>();
        QTest::newRow("no id") << QJsonObject{{"kind", "notification"}, {"notificationId", 1}}
                               << std::optional<NotificationTarget>();
    }
    void targetsReadFromTheData() {
        QFETCH(QJsonObject, data);
        QFETCH(std::optional<NotificationTarget>, target);
        QCOMPARE(NotificationTarget::fromData(data), target);
    }

    // The open action brings the window forward before the one handler gets
    // the target; a replaced handler's remover leaves the new one alone.
    void theOpenActionOpensTheTarget() {
        FakeDesktopHost host;
        host.focused = false;
        host.minimized = true;
        DesktopBridge bridge(&host);
        DesktopNotifications& notifications = bridge.notifications();
        QCoro::waitFor(notifications.start());
        QVERIFY(notifications.actionsAvailable());
        QCoro::waitFor(notifications.show({"t", "b", {}, false}));
        QVERIFY(host.shown.at(0).withOpenAction);

        QList<NotificationTarget> first;
        QList<NotificationTarget> second;
        QStringList callsAtHandler;
        const auto clearFirst = notifications.setTargetHandler(
            [&](const NotificationTarget& target) { first.append(target); });
        NotificationTarget target;
        target.notificationId = "n1";
        target.conversationId = "c1";
        host.calls.clear();
        emit host.notificationActionPerformed(kOpenNotificationActionId, target.toData());
        QCOMPARE(first, QList<NotificationTarget>{target});
        QVERIFY(host.calls.contains("unminimizeWindow"));
        QVERIFY(host.calls.indexOf("focusWindow") < host.calls.lastIndexOf("isWindowFocused"));

        emit host.notificationActionPerformed("dismiss", target.toData());
        emit host.notificationActionPerformed(kOpenNotificationActionId, {{"kind", "x"}});
        QCOMPARE(first.size(), 1);

        const auto clearSecond = notifications.setTargetHandler(
            [&](const NotificationTarget& chosen) { second.append(chosen); });
        clearFirst();
        emit host.notificationActionPerformed(kOpenNotificationActionId, target.toData());
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        clearSecond();
        emit host.notificationActionPerformed(kOpenNotificationActionId, target.toData());
        QCOMPARE(second.size(), 1);
    }
    void withoutActionsNothingIsOffered() {
        FakeDesktopHost host;
        host.focused = false;
        host.actionsAvailable = false;
        DesktopBridge bridge(&host);
        QCoro::waitFor(bridge.notifications().start());
        QVERIFY(!bridge.notifications().actionsAvailable());
        QCoro::waitFor(bridge.notifications().show({"t", "b", {}, true}));
        QVERIFY(!host.shown.at(0).withOpenAction);
        int opened = 0;
        const auto clear =
            bridge.notifications().setTargetHandler([&](const NotificationTarget&) { ++opened; });
        NotificationTarget target;
        target.notificationId = "n";
        emit host.notificationActionPerformed(kOpenNotificationActionId, target.toData());
        QCOMPARE(opened, 0);
        clear();
    }
};

// QDesktopServices belongs to Qt Gui, so these tests run with more than a bare core application.
QTEST_MAIN(TestBridge)
#include "tst_desktop_bridge.moc"
