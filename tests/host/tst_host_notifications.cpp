#include "host/ClientModules.h"
#include "host/CommandRouter.h"
#include "host/HostApplication.h"
#include "host/HostDesktop.h"
#include "host/platform/linux/FreedesktopNotifier.h"
#include "tests/host/IsolatedHost.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace parlevo::host;
using parlevo::desktop::NotificationPermission;
using parlevo::desktop::SystemNotification;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

struct Notified {
    uint id = 0;
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
    int timeout = 0;
};

// The desktop's notification service: records what it is asked to show.
// It answers from its own thread and bus connection, as another process
// would.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    void setCapabilities(const QStringList& capabilities) {
        QMutexLocker lock(&m_mutex);
        m_capabilities = capabilities;
    }
    QList<Notified> notified() const {
        QMutexLocker lock(&m_mutex);
        return m_notified;
    }

public slots:
    QStringList GetCapabilities() {
        QMutexLocker lock(&m_mutex);
        return m_capabilities;
    }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout) {
        Q_UNUSED(appIcon);
        Q_UNUSED(hints);
        QMutexLocker lock(&m_mutex);
        const uint id = uint(m_notified.size()) + 1;
        m_notified.append({id, appName, replacesId, summary, body, actions, timeout});
        return id;
    }
    void CloseNotification(uint id) { Q_UNUSED(id); }

private:
    mutable QMutex m_mutex;
    QStringList m_capabilities{"actions", "body"};
    QList<Notified> m_notified;
};

// Called over the bus after signals from the same sender: once it has run,
// those signals have been handled (a bus keeps one sender's messages in
// order, and both are handled on the test's thread).
class DeliveryMark : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.parlevo.test.DeliveryMark")

public:
    int count = 0;

public slots:
    void Mark() { ++count; }
};

SystemNotification notification(const QString& id, bool withOpenAction = true) {
    return {"Ada · Parlevo",
            "#genel: merhaba",
            {{"kind", "notification"}, {"notificationId", id}},
            withOpenAction};
}

} // namespace

class TestNotifications : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QThread m_serverThread;
    NotificationServer* m_server = nullptr;
    QDBusConnection m_serverBus{QString()};
    DeliveryMark m_mark;
    CommandRouter m_router;
    std::unique_ptr<FreedesktopNotifier> m_notifier;
    std::unique_ptr<HostDesktop> m_desktop;

    void sendSignal(QDBusConnection from, const QString& name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
        signal.setArguments(arguments);
        QVERIFY(from.send(signal));
    }

    // Waits until what `from` sent before has reached the notifier.
    void waitForDelivery(QDBusConnection from) {
        const int before = m_mark.count;
        from.asyncCall(QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                      "/mark", "org.parlevo.test.DeliveryMark",
                                                      "Mark"));
        QTRY_COMPARE(m_mark.count, before + 1);
    }

    // Shows one with the open action; the server's id for it.
    uint show(const QString& notificationId) {
        const bool shown =
            QCoro::waitFor(m_desktop->showNotification(notification(notificationId)));
        return shown ? m_server->notified().constLast().id : 0;
    }

private slots:
    void initTestCase() {
        parlevo::test::isolateHost(m_folder);
        m_server = new NotificationServer;
        m_server->moveToThread(&m_serverThread);
        connect(&m_serverThread, &QThread::finished, m_server, &QObject::deleteLater);
        m_serverThread.start();
        m_serverBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notification-server");
        QVERIFY(m_serverBus.registerObject(kPath, m_server, QDBusConnection::ExportAllSlots));
        QVERIFY2(m_serverBus.registerService(kService),
                 "another notification service owns the name: run under dbus-run-session");
        QVERIFY(QDBusConnection::sessionBus().registerObject("/mark", &m_mark,
                                                             QDBusConnection::ExportAllSlots));
    }

    void init() {
        m_server->setCapabilities({"actions", "body"});
        m_notifier =
            std::make_unique<FreedesktopNotifier>(QDBusConnection::sessionBus(), "Parlevo");
        m_desktop = std::make_unique<HostDesktop>(m_router, QStringList(),
                                                  HostFacilities{.notifier = m_notifier.get()});
    }

    void cleanupTestCase() {
        m_desktop.reset();
        m_notifier.reset();
        QDBusConnection::disconnectFromBus("notification-server");
        m_serverThread.quit();
        m_serverThread.wait();
    }

    // Said once in the log while no service answers, not at every try.
    void permissionIsGrantedWhileAServiceAnswers() {
        QCOMPARE(QCoro::waitFor(m_desktop->notificationPermission()),
                 NotificationPermission::Granted);
        QCOMPARE(QCoro::waitFor(m_desktop->requestNotificationPermission()),
                 NotificationPermission::Granted);

        QVERIFY(m_serverBus.unregisterService(kService));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^no notification service answers"));
        QCOMPARE(QCoro::waitFor(m_desktop->notificationPermission()),
                 NotificationPermission::Denied);
        QTest::failOnWarning(QRegularExpression("notification service"));
        QCOMPARE(QCoro::waitFor(m_desktop->requestNotificationPermission()),
                 NotificationPermission::Denied);
        QVERIFY(!QCoro::waitFor(m_desktop->registerNotificationActions()));
        QVERIFY(!QCoro::waitFor(m_desktop->showNotification(notification("n1"))));

        QVERIFY(m_serverBus.registerService(kService));
        QCOMPARE(QCoro::waitFor(m_desktop->notificationPermission()),
                 NotificationPermission::Granted);
    }

    void withoutANotifierNothingIsGranted() {
        HostDesktop desktop(m_router, {});
        QCOMPARE(QCoro::waitFor(desktop.notificationPermission()), NotificationPermission::Denied);
        QVERIFY(!QCoro::waitFor(desktop.registerNotificationActions()));
        QVERIFY(!QCoro::waitFor(desktop.showNotification(notification("n1"))));
    }

    void notifySendsWhatTheUserSees_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<bool>("withOpenAction");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("actions");
        const QStringList open{"default", "Aç", "open-notification", "Aç"};
        QTest::newRow("plain text server")
            << QStringList{"actions", "body"} << true << "<b>a</b> & <i>b</i>" << open;
        QTest::newRow("markup server") << QStringList{"actions", "body", "body-markup"} << true
                                       << "&lt;b&gt;a&lt;/b&gt; &amp; &lt;i&gt;b&lt;/i&gt;" << open;
        QTest::newRow("without the open action")
            << QStringList{"body"} << false << "<b>a</b> & <i>b</i>" << QStringList();
    }
    void notifySendsWhatTheUserSees() {
        QFETCH(QStringList, capabilities);
        QFETCH(bool, withOpenAction);
        QFETCH(QString, body);
        QFETCH(QStringList, actions);
        m_server->setCapabilities(capabilities);
        QCOMPARE(QCoro::waitFor(m_desktop->registerNotificationActions()),
                 capabilities.contains("actions"));

        SystemNotification shown = notification("n1", withOpenAction);
        shown.body = "<b>a</b> & <i>b</i>";
        QVERIFY(QCoro::waitFor(m_desktop->showNotification(shown)));
        const Notified notified = m_server->notified().constLast();
        QCOMPARE(notified.appName, "Parlevo");
        QCOMPARE(notified.replacesId, 0u);
        QCOMPARE(notified.summary, "Ada · Parlevo");
        QCOMPARE(notified.body, body);
        QCOMPARE(notified.actions, actions);
        QCOMPARE(notified.timeout, -1);
        QCOMPARE(m_notifier->rememberedCount(), withOpenAction ? 1 : 0);
    }

    void openingHandsTheDataBack_data() {
        QTest::addColumn<QString>("actionKey");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the body") << "default" << true;
        QTest::newRow("the open button") << "open-notification" << true;
        QTest::newRow("an action of someone else's") << "reply" << false;
    }
    void openingHandsTheDataBack() {
        QFETCH(QString, actionKey);
        QFETCH(bool, opens);
        const uint id = show("n7");
        QVERIFY(id != 0);
        QSignalSpy performed(m_desktop.get(), &HostDesktop::notificationActionPerformed);

        sendSignal(m_serverBus, "ActionInvoked", {id, actionKey});
        waitForDelivery(m_serverBus);
        QCOMPARE(performed.count(), opens ? 1 : 0);
        if (opens) {
            QCOMPARE(performed[0][0].toString(), "open-notification");
            QCOMPARE(performed[0][1].toJsonObject(), notification("n7").data);
            // Opened once: it is gone from the screen.
            sendSignal(m_serverBus, "ActionInvoked", {id, actionKey});
            waitForDelivery(m_serverBus);
            QCOMPARE(performed.count(), 1);
        }
    }

    void closingForgetsIt() {
        const uint closed = show("n1");
        const uint open = show("n2");
        QCOMPARE(m_notifier->rememberedCount(), 2);
        QSignalSpy performed(m_desktop.get(), &HostDesktop::notificationActionPerformed);

        sendSignal(m_serverBus, "NotificationClosed", {closed, 2u});
        sendSignal(m_serverBus, "ActionInvoked", {closed, "default"});
        sendSignal(m_serverBus, "ActionInvoked", {open, "default"});
        waitForDelivery(m_serverBus);
        QCOMPARE(performed.count(), 1);
        QCOMPARE(performed[0][1].toJsonObject(), notification("n2").data);
        QCOMPARE(m_notifier->rememberedCount(), 0);
    }

    // Anyone on the bus can send these signals; only the service that
    // showed the notification is believed.
    void anotherSenderIsNotBelieved() {
        const uint id = show("n1");
        QDBusConnection impostor =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "impostor");
        QSignalSpy performed(m_desktop.get(), &HostDesktop::notificationActionPerformed);
        sendSignal(impostor, "NotificationClosed", {id, 2u});
        sendSignal(impostor, "ActionInvoked", {id, "default"});
        waitForDelivery(impostor);
        QCOMPARE(performed.count(), 0);
        QCOMPARE(m_notifier->rememberedCount(), 1);
        QDBusConnection::disconnectFromBus("impostor");
    }

    void onlyTheNewestAreRemembered() {
        const uint oldest = show("first");
        uint newest = 0;
        for (qsizetype i = 0; i < FreedesktopNotifier::kRememberedLimit; ++i) {
            newest = show(QString::number(i));
        }
        QCOMPARE(m_notifier->rememberedCount(), FreedesktopNotifier::kRememberedLimit);
        QSignalSpy performed(m_desktop.get(), &HostDesktop::notificationActionPerformed);
        sendSignal(m_serverBus, "ActionInvoked", {oldest, "default"});
        sendSignal(m_serverBus, "ActionInvoked", {newest, "default"});
        waitForDelivery(m_serverBus);
        QCOMPARE(performed.count(), 1);
        QCOMPARE(performed[0][1].toJsonObject()["notificationId"],
                 QString::number(FreedesktopNotifier::kRememberedLimit - 1));
    }

    // The host finds the service at start and hands the client its actions.
    void theHostOffersTheService() {
        m_desktop.reset();
        m_notifier.reset();
        HostApplication host({"parlevo"});
        QCOMPARE(host.start(), std::nullopt);
        QCOMPARE(QCoro::waitFor(host.desktop()->notificationPermission()),
                 NotificationPermission::Granted);
        QVERIFY(QCoro::waitFor(host.desktop()->showNotification(notification("n9"))));
        QSignalSpy performed(host.desktop(), &HostDesktop::notificationActionPerformed);
        sendSignal(m_serverBus, "ActionInvoked", {m_server->notified().constLast().id, "default"});
        QVERIFY(performed.wait());
        QCOMPARE(performed[0][1].toJsonObject(), notification("n9").data);
    }
};

QTEST_MAIN(TestNotifications)
#include "tst_host_notifications.moc"
