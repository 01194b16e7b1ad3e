#include "client/app/settings/AutostartSwitch.h"
#include "client/app/shell/ApplicationRoot.h"
#include "client/app/shell/ConnectionBanner.h"
#include "client/app/shell/StartupParameters.h"
#include "client/app/shell/WindowDragTracker.h"
#include "client/core/AppContext.h"
#include "client/core/ToastStore.h"
#include "client/core/api/AuthResponse.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/SessionStore.h"
#include "client/desktop/DesktopHost.h"
#include "tests/client/core/TestHttpServer.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <functional>

using namespace parlevo;
using core::RealtimeStore;
using Status = RealtimeStore::HubConnectionStatus;

namespace {

// The host's side of the bridge, as far as the shell uses it.
class FakeHost : public desktop::DesktopHost {
public:
    QStringList launch;
    // Start at login: none fails the read; `refuse` fails a change.
    std::optional<bool> autostart = false;
    bool refuse = false;
    QCoro::Task<bool> isAutostartEnabled() override {
        if (!autostart)
            throw desktop::HostCommandError("unreadable");
        co_return *autostart;
    }
    QCoro::Task<> setAutostartEnabled(bool enabled) override {
        if (refuse)
            throw desktop::HostCommandError("read-only folder");
        autostart = enabled;
        co_return;
    }
    QCoro::Task<QJsonValue> invoke(QString, QJsonObject) override { co_return QJsonValue(); }
    QStringList launchUrls() const override { return launch; }
    void minimizeWindow() override {}
    void unminimizeWindow() override {}
    void showWindow() override {}
    void focusWindow() override {}
    void toggleMaximizeWindow() override {}
    void startWindowDrag() override {}
    void closeWindow() override {}
    void requestUserAttention() override {}
    std::optional<bool> isWindowFocused() const override { return true; }
    std::optional<bool> isWindowVisible() const override { return true; }
    std::optional<bool> isWindowMinimized() const override { return false; }
    std::optional<bool> isWindowMaximized() const override { return false; }
};

// A clock the test moves by hand, for whatever runs after a delay.
struct ManualClock {
    // One postponed action; `at` is an absolute time on this clock in milliseconds, not a delay.
    struct Due {
        qint64 at;
        // Becomes null when the object is destroyed, so advanceTo() drops the action instead of
        // running it for a dead object.
        QPointer<QObject> context;
        std::function<void()> action;
    };
    qint64 now = 0;
    QList<Due> due;

    // The returned function keeps a pointer to this clock, so the clock must outlive whatever
    // schedules through it.
    core::ToastStore::Scheduler scheduler() {
        return [this](std::chrono::milliseconds delay, QObject* context,
                      std::function<void()> action) {
            due.append({now + delay.count(), context, std::move(action)});
        };
    }

    // Runs what has come due in the order it was scheduled, not by due time. The time is set
    // first, so an action that schedules another one counts its delay from the new time.
    void advanceTo(qint64 time) {
        now = time;
        for (qsizetype i = 0; i < due.size();) {
            // An entry due exactly now runs: one scheduled at 0 with a delay of 4000 stays at 3999
            // and goes at 4000.
            if (due.at(i).at > now) {
                ++i;
                continue;
            }
            // Taken out before it runs, so the action may append to the list. The index stays put
            // because the next entry has moved into this place.
            const Due next = due.takeAt(i);
            if (next.context)
                next.action();
        }
    }
};

// False when the task threw instead of finishing.
QCoro::Task<bool> completes(QCoro::Task<> task) {
    // Awaiting the task rethrows its exception here, which turns a failed start-up into a plain
    // value for QVERIFY.
    try {
        co_await std::move(task);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// Serves both as the hand-off answer and as the input of Shell::signIn(), so both ways in yield
// the same kind of session.
QJsonObject authBody(const QString& userId) {
    return {{"user", QJsonObject{{"id", userId}, {"username", userId}}},
            {"accessToken", test::makeToken(QDateTime::currentSecsSinceEpoch() + 3600)},
            {"refreshToken", "refresh-" + userId}};
}

// A client context against a canned service, with the shell on top.
struct Shell {
    // Members are destroyed in reverse order: the root goes before the context it refers to, and
    // the context before the host it may point to and the folder with its files.
    QTemporaryDir folder;
    test::TestHttpServer service;
    FakeHost host;
    std::unique_ptr<core::AppContext> context;
    std::unique_ptr<core::ApplicationRoot> root;
    QStringList openedInvites;
    int workspacesBuilt = 0;

    // The hand-off answers, one per exchange (the last one repeats).
    QList<test::CannedResponse> exchanges{{200, QJsonDocument(authBody("handed")).toJson()}};

    explicit Shell(const QStringList& arguments = {}, bool desktop = false) {
        // With two answers queued, the first exchange takes one and each later one gets the other,
        // which stays. The list must therefore never be empty. Other paths get an empty JSON
        // array.
        service.setHandler([this](const test::RecordedRequest& request) {
            if (request.path == u"/api/auth/handoff/exchange")
                return exchanges.size() > 1 ? exchanges.takeFirst() : exchanges.first();
            return test::CannedResponse{200, "[]"};
        });
        core::AppContext::Options options;
        options.serviceOrigin = service.origin();
        options.settingsPath = folder.filePath("settings.json");
        options.credentials =
            std::make_unique<core::FileCredentialStore>(folder.filePath("session.json"));
        // Without `desktop` the context gets no host, so launch links and deepLinksReceived play
        // no part in that test.
        options.desktopHost = desktop ? &host : nullptr;
        context = std::make_unique<core::AppContext>(std::move(options));
        root = std::make_unique<core::ApplicationRoot>(
            *context, core::StartupParameters::fromArguments(QStringList{"parlevo"} + arguments));
        // A bare QObject is enough, since the tests only ask whether a workspace exists, when it
        // dies and how many were built.
        root->setWorkspace("qrc:/workspace.qml", [this] {
            ++workspacesBuilt;
            return std::make_unique<QObject>();
        });
        root->setInviteOpener([this](const QString& code) { openedInvites.append(code); });
    }

    // Blocks until start-up ends. Kept apart from the constructor so that a test can change
    // `exchanges` and `host.launch` before anything is read.
    void start() { QCoro::waitFor(root->start()); }
    // Sets the session directly, with no request to the service. The parsed answer is dereferenced
    // unchecked, so authBody() must stay valid for AuthResponse.
    void signIn(const QString& userId = "ada") {
        context->session().setAuth(*core::AuthResponse::fromJson(authBody(userId)));
    }
};

} // namespace

class TestShell : public QObject {
    Q_OBJECT

private slots:
    // Usable only in the desktop application once read and while nothing
    // is saved; every outcome is a toast, a refusal leaves it as it was.
    void theStartAtLoginSwitch() {
        Shell outside;
        auto& unavailable = *qobject_cast<core::AutostartSwitch*>(outside.root->autostart());
        const core::Localizer& texts = outside.context->localizer();
        QVERIFY(!unavailable.isAvailable());
        QCOMPARE(unavailable.subtitle(), texts.translate("settings.app.autostartUnavailable"));
        QCoro::waitFor(unavailable.read());
        QVERIFY(!unavailable.isInteractive());

        Shell inside({}, true);
        auto& autostart = *qobject_cast<core::AutostartSwitch*>(inside.root->autostart());
        const auto lastToast = [&inside] {
            const auto& toasts = inside.context->toasts().toasts();
            return toasts.isEmpty() ? QString() : toasts.last().type + ": " + toasts.last().message;
        };
        QCOMPARE(autostart.subtitle(), texts.translate("settings.app.autostartSubtitle"));
        QVERIFY(!autostart.isInteractive());
        inside.host.autostart = true;
        QCoro::waitFor(autostart.read());
        QVERIFY(autostart.isInteractive());
        QVERIFY(autostart.isEnabled());

        QCoro::waitFor(autostart.change(false));
        QCOMPARE(inside.host.autostart, false);
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(lastToast(), "success: " + texts.translate("settings.toast.autostartDisabled"));

        inside.host.refuse = true;
        QCoro::waitFor(autostart.change(true));
        QVERIFY(!autostart.isEnabled());
        QCOMPARE(lastToast(), "error: " + texts.translate("settings.toast.autostartFailed"));
        QVERIFY(autostart.isInteractive());

        inside.host.autostart.reset();
        QCoro::waitFor(autostart.read());
        QCOMPARE(lastToast(), "error: " + texts.translate("settings.toast.autostartFailed"));
        QVERIFY(!autostart.isEnabled());
    }

    void toastsAppearInOrderAndLeave() {
        ManualClock clock;
        core::ToastStore toasts(clock.scheduler());
        // Checks the model's signals and indexes while rows are added and removed below.
        QAbstractItemModelTester tester(&toasts);
        const QString first = toasts.success("Saved");
        toasts.error("Failed");
        clock.advanceTo(1000);
        // An unknown type falls back to "info". Added at 1000, this toast is due 1,000 ms after
        // the others.
        toasts.add("Plain", "unknown-type");
        QCOMPARE(toasts.rowCount(), 3);
        QCOMPARE(toasts.data(toasts.index(0), core::ToastStore::MarkRole).toString(), "OK");
        QCOMPARE(toasts.data(toasts.index(1), core::ToastStore::MarkRole).toString(), "!");
        QCOMPARE(toasts.data(toasts.index(2), core::ToastStore::TypeRole).toString(), "info");
        QCOMPARE(toasts.data(toasts.index(2), core::ToastStore::MarkRole).toString(), "i");
        QVERIFY(first.size() >= 8);
        QVERIFY(first != toasts.toasts().at(1).id);

        // The clock cancels nothing, so this toast's action still comes due at 4000, when its row
        // is long gone; the counts below must hold all the same.
        toasts.remove(first);
        QCOMPARE(toasts.toasts().first().message, "Failed");

        // The rest leave on their own, each 4,000 ms after it came.
        clock.advanceTo(3999);
        QCOMPARE(toasts.rowCount(), 2);
        clock.advanceTo(4000);
        QCOMPARE(toasts.rowCount(), 1);
        QCOMPARE(toasts.toasts().first().message, "Plain");
        // "Plain" came at 1000, so 1000 + 4000 = 5000 is its first moment to leave.
        clock.advanceTo(4999);
        QCOMPARE(toasts.rowCount(), 1);
        clock.advanceTo(5000);
        QCOMPARE(toasts.rowCount(), 0);
    }

    void titleBarDragStartsAfterFourPixels_data() {
        // Each move is an offset from the press point, not a step from the previous move.
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<int>("dragStartsAt"); // index into moves, -1 for never
        QTest::newRow("click") << QList<QPointF>{} << -1;
        // The last offset is about 5.5 pixels away in a straight line but under 4 on each axis, so
        // the distance is judged per axis.
        QTest::newRow("jitter") << QList<QPointF>{{3, 3}, {-3, 2}, {3.9, -3.9}} << -1;
        // 2 is too short and 4 is enough, hence index 1; the move to 8 must not report a second
        // start.
        QTest::newRow("four right") << QList<QPointF>{{2, 0}, {4, 0}, {8, 0}} << 1;
        // Negative offsets count by their size.
        QTest::newRow("four up") << QList<QPointF>{{0, -4}} << 0;
        // At {3.5, 3.5} neither axis reaches 4; {1, 5} does so through y alone.
        QTest::newRow("diagonal below") << QList<QPointF>{{3.5, 3.5}, {1, 5}} << 1;
    }

    void titleBarDragStartsAfterFourPixels() {
        QFETCH(QList<QPointF>, moves);
        QFETCH(int, dragStartsAt);
        core::WindowDragTracker tracker;
        // A press away from the origin shows that moves are measured from the press and not from
        // zero.
        tracker.press(100, 10);
        int startedAt = -1;
        for (int i = 0; i < moves.size(); ++i) {
            if (tracker.move(100 + moves[i].x(), 10 + moves[i].y())) {
                QCOMPARE(startedAt, -1); // once per press
                startedAt = i;
            }
        }
        QCOMPARE(startedAt, dragStartsAt);
    }

    void titleBarReleaseForgetsThePress() {
        core::WindowDragTracker tracker;
        // 50 pixels is far past the threshold, so only the missing press can hold the drag back.
        QVERIFY(!tracker.move(50, 50)); // no press
        tracker.press(0, 0);
        tracker.release();
        QVERIFY(!tracker.move(50, 50));
    }

    void startupParametersFromArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        // An empty string in these two columns stands for an absent value.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("invite");
        // An option the parser does not know is passed over.
        QTest::newRow("none") << QStringList{"--hidden"} << ""
                              << "";
        // The spaces around C1 are trimmed from the value.
        QTest::newRow("both") << QStringList{"--code", " C1 ", "--invite", "I1"} << "C1"
                              << "I1";
        QTest::newRow("equals form") << QStringList{"--invite=I2"} << ""
                                     << "I2";
        QTest::newRow("blank counts as absent") << QStringList{"--code", "  "} << ""
                                                << "";
        // The option comes last, so there is no following argument to take.
        QTest::newRow("missing value") << QStringList{"--invite"} << ""
                                       << "";
    }

    void startupParametersFromArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, code);
        QFETCH(QString, invite);
        // The program's name goes first, as in a real argument list.
        const auto parameters =
            core::StartupParameters::fromArguments(QStringList{"parlevo"} + arguments);
        QCOMPARE(parameters.code.value_or(QString()), code);
        QCOMPARE(parameters.invite.value_or(QString()), invite);
    }

    void bannerFollowsTheConnection_data() {
        // The banner shows only when signed in and not connected. Its keys follow the status even
        // while it is hidden, so the hidden rows list them too.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("signed out")
            << false << Status::Disconnected << false << "connection.disconnectedTitle"
            << "offline"
            << "connection.reconnect" << true;
        QTest::newRow("connected")
            << true << Status::Connected << false << "connection.disconnectedTitle"
            << "offline"
            << "connection.reconnect" << true;
        // The only row with a disabled button: a connection attempt is already running.
        QTest::newRow("connecting")
            << true << Status::Connecting << true << "connection.reconnectingTitle"
            << "sync"
            << "connection.connecting" << false;
        QTest::newRow("disconnected")
            << true << Status::Disconnected << true << "connection.disconnectedTitle"
            << "offline"
            << "connection.reconnect" << true;
        QTest::newRow("error") << true << Status::Error << true << "connection.disconnectedTitle"
                               << "offline"
                               << "connection.reconnect" << true;
    }

    void bannerFollowsTheConnection() {
        QFETCH(bool, signedIn);
        QFETCH(Status, status);
        QFETCH(bool, visible);
        QFETCH(QString, title);
        QFETCH(QString, note);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        Shell shell;
        shell.start();
        if (signedIn)
            shell.signIn();
        // Set after sign-in, and no event loop runs before the checks, so queued work cannot
        // replace this status first.
        shell.context->realtime().setStatus(status);
        auto* banner = qobject_cast<core::ConnectionBanner*>(shell.root->banner());
        QCOMPARE(banner->isVisible(), visible);
        QCOMPARE(banner->titleKey(), title);
        QCOMPARE(banner->sideNote(), note);
        QCOMPARE(banner->buttonKey(), button);
        QCOMPARE(banner->isButtonEnabled(), enabled);
    }

    void reconnectButtonIsBusyUntilTheRestartEnds() {
        // A store of its own, apart from the one in the shell's context, so only this test changes
        // the status.
        core::RealtimeStore realtime;
        Shell shell;
        shell.start();
        shell.signIn();
        int restarts = 0;
        // The count goes up before the coroutine first suspends, so it can be checked as soon as
        // reconnect() returns. The 50 ms sleep keeps the restart open meanwhile.
        core::ConnectionBanner banner(realtime, shell.context->session(),
                                      [&restarts]() -> QCoro::Task<> {
                                          ++restarts;
                                          co_await QCoro::sleepFor(std::chrono::milliseconds(50));
                                      });
        // The status stays at Error throughout, so the busy button below comes from the running
        // restart alone.
        realtime.setStatus(Status::Error);
        banner.reconnect();
        banner.reconnect(); // pressed: ignored
        QCOMPARE(restarts, 1);
        QVERIFY(!banner.isButtonEnabled());
        QCOMPARE(banner.buttonKey(), "connection.connecting");
        // Retrying runs the event loop, which the sleep needs in order to end.
        QTRY_VERIFY(banner.isButtonEnabled());
        QCOMPARE(banner.buttonKey(), "connection.reconnect");
    }

    void stageFollowsTheSession() {
        Shell shell;
        QCOMPARE(shell.root->stage(), "starting");
        shell.start();
        QCOMPARE(shell.root->stage(), "login");
        // A QPointer turns null when its object is destroyed, which lets the test see that the
        // form really goes and is not just hidden.
        QPointer<QObject> firstForm = shell.root->loginForm();
        QVERIFY(firstForm);
        QVERIFY(!shell.root->workspace());

        shell.signIn();
        // The stage changes within setAuth() itself; no event loop runs in between.
        QCOMPARE(shell.root->stage(), "main");
        QVERIFY(!firstForm); // the sign-in screen's state is gone
        QPointer<QObject> workspace = shell.root->workspace();
        QVERIFY(workspace);
        QCOMPARE(shell.workspacesBuilt, 1);

        QCoro::waitFor(shell.context->session().logout());
        QCOMPARE(shell.root->stage(), "login");
        QVERIFY(!workspace);
        QVERIFY(shell.root->loginForm());

        shell.signIn("grace");
        QCOMPARE(shell.workspacesBuilt, 2); // a fresh workspace per sign-in
    }

    void inviteWaitsForTheNextSignIn() {
        Shell shell({"--invite", "first"});
        shell.start();
        // Nobody is signed in after start-up, so the invite from the arguments is held back.
        QCOMPARE(shell.root->pendingInviteCode().value_or(QString()), "first");
        shell.root->deliverInvite("second"); // a later link replaces it
        QVERIFY(shell.openedInvites.isEmpty());

        shell.signIn();
        QCOMPARE(shell.openedInvites, QStringList{"second"});
        // Opening the invite uses it up, so a later sign-in does not open it again.
        QVERIFY(!shell.root->pendingInviteCode());

        shell.root->deliverInvite("third"); // signed in: at once
        QCOMPARE(shell.openedInvites, (QStringList{"second", "third"}));
    }

    void handoffCodeSignsInThenOpensItsInvite() {
        Shell shell({"--code", "C1", "--invite", "I1"});
        shell.start();
        // The default answer is a 200 for the user "handed", so a single exchange signs in and the
        // invite can open during start-up.
        QCOMPARE(shell.service.countOf("/api/auth/handoff/exchange"), 1);
        QCOMPARE(shell.root->stage(), "main");
        QCOMPARE(shell.openedInvites, QStringList{"I1"});
    }

    // A hand-off at start that ends the session (a refused token without a
    // way to refresh it, an account restricted everywhere) still lets the
    // start-up finish: the links are taken up and the code can be used again.
    void startupFinishesWhenTheHandoffEndsTheSession_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("refused token") << 401 << QByteArray(R"({"code":"auth.unauthorized"})");
        QTest::newRow("restricted everywhere")
            << 403 << QByteArray(R"({"code":"auth.platform_banned","message":"platform-wide"})");
    }

    void startupFinishesWhenTheHandoffEndsTheSession() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Shell shell({"--code", "C1"}, true);
        // Goes in front of the default success: the start-up exchange is refused and the next one
        // signs in.
        shell.exchanges.prepend({status, body});
        shell.host.launch = {"parlevo://invite/xyz"};

        QVERIFY(QCoro::waitFor(completes(shell.root->start())));
        QCOMPARE(shell.root->stage(), "login");
        // The launch link was taken up despite the failed hand-off and waits for a sign-in.
        QCOMPARE(shell.root->pendingInviteCode().value_or(QString()), "xyz");
        QCOMPARE(shell.context->toasts().toasts().size(), 1);
        QCOMPARE(shell.context->toasts().toasts().first().type, "error");

        // Listening for links, and the same code is taken again.
        emit shell.host.deepLinksReceived({"parlevo://auth?code=C1"});
        // The exchange runs after the signal returns, so the stage has to be polled.
        QTRY_COMPARE(shell.root->stage(), "main");
        // One refused exchange at start-up and one for the link, both with code C1.
        QCOMPARE(shell.service.countOf("/api/auth/handoff/exchange"), 2);
        QCOMPARE(shell.openedInvites, QStringList{"xyz"});
    }

    // A second launch may hand a link over while the first one is still
    // starting (here: during the start-up hand-off); it is taken up after
    // the start-up's own links, not lost.
    void linksHandedOverDuringStartupAreKept() {
        Shell shell({"--code", "C1", "--invite", "I1"}, true);
        shell.host.launch = {"parlevo://invite/launched"};
        // The task runs at once up to its first wait, so start-up is already under way when this
        // returns.
        QCoro::Task<bool> starting = completes(shell.root->start());
        QVERIFY(!starting.isReady()); // the hand-off is on the wire
        emit shell.host.deepLinksReceived({"parlevo://invite/later"});

        QVERIFY(QCoro::waitFor(starting));
        QCOMPARE(shell.root->stage(), "main");
        // Arguments come first, then the launch links, then what arrived meanwhile.
        QCOMPARE(shell.openedInvites, (QStringList{"I1", "launched", "later"}));
    }

    void deepLinksFromTheLaunchAndLaterLaunches() {
        Shell shell({}, true);
        // The web address is skipped, and the invite after it is still found.
        shell.host.launch = {"https://example.com", "parlevo://invite/xyz"};
        shell.start();
        QCOMPARE(shell.root->pendingInviteCode().value_or(QString()), "xyz");

        emit shell.host.deepLinksReceived({"parlevo://auth?code=C2"});
        QTRY_COMPARE(shell.root->stage(), "main");
        QCOMPARE(shell.openedInvites, QStringList{"xyz"});

        // Scheme and host match in any letter case. Already signed in, the shell opens the invite
        // before emit returns.
        emit shell.host.deepLinksReceived({"PARLEVO://INVITE/abc"});
        QCOMPARE(shell.openedInvites, (QStringList{"xyz", "abc"}));
    }
};

// No window is opened, so a QCoreApplication will do. The .moc include is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestShell)
#include "tst_app_shell.moc"
