#include "host/ClientModules.h"
#include "host/CommandRouter.h"
#include "host/HostApplication.h"
#include "host/HostDesktop.h"
#include "host/MainWindow.h"
#include "host/Tray.h"
#include "host/TrayCommand.h"
#include "tests/host/IsolatedHost.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMutex>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace parlevo::host;

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// The desktop's tray host as far as Qt looks for one. Qt asks it
// synchronously while it builds the tray, so it answers from its own thread
// and bus connection.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        QMutexLocker lock(&m_mutex);
        m_items.append(service);
    }
    void RegisterStatusNotifierHost(const QString& service) { Q_UNUSED(service); }

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

struct MenuEntry {
    int id = 0;
    QVariantMap properties;
    QList<MenuEntry> children;
};

MenuEntry readMenuEntry(const QDBusArgument& argument) {
    MenuEntry entry;
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        entry.children.append(readMenuEntry(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return entry;
}

// One line per entry, as a user reads the menu: the label, "[x]" or "[ ]"
// for a check item, and what would make it differ from a plain entry.
void describeMenu(const MenuEntry& menu, const QString& indent, QStringList& lines) {
    for (const MenuEntry& entry : menu.children) {
        const QVariantMap& properties = entry.properties;
        QString line;
        if (properties.value("type").toString() == "separator") {
            line = "---";
        } else {
            line = properties.value("label").toString();
            if (properties.value("toggle-type").toString() == "checkmark") {
                line += properties.value("toggle-state").toInt() == 1 ? " [x]" : " [ ]";
            }
            if (!properties.value("enabled", true).toBool()) {
                line += " (disabled)";
            }
            if (properties.contains("shortcut")) {
                line += " (shortcut)";
            }
        }
        lines.append(indent + line);
        describeMenu(entry, indent + "  ", lines);
    }
}

int entryId(const MenuEntry& menu, const QString& label) {
    for (const MenuEntry& entry : menu.children) {
        if (entry.properties.value("label").toString() == label) {
            return entry.id;
        }
        if (const int id = entryId(entry, label)) {
            return id;
        }
    }
    return 0;
}

// The tray answers on this thread: its replies need the event loop running.
QDBusMessage callAndWait(const QDBusMessage& call) {
    QDBusPendingCallWatcher pending(QDBusConnection::sessionBus().asyncCall(call));
    QSignalSpy finished(&pending, &QDBusPendingCallWatcher::finished);
    if (!pending.isFinished()) {
        finished.wait(5000);
    }
    return pending.reply();
}

} // namespace

// The real host's tray as a desktop sees it: the StatusNotifierItem it
// registers with the watcher, and its menu over com.canonical.dbusmenu.
class TestTray : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QThread m_watcherThread;
    StatusNotifierWatcher* m_watcher = nullptr;
    QDBusConnection m_watcherBus{QString()};
    std::unique_ptr<HostApplication> m_host;
    QString m_item;

    // Starts a host and waits for its tray to reach the watcher.
    void startHost(const QStringList& arguments) {
        m_host.reset();
        const qsizetype before = m_watcher->items().size();
        m_host = std::make_unique<HostApplication>(arguments);
        QCOMPARE(m_host->start(), std::nullopt);
        QTRY_VERIFY(m_watcher->items().size() > before);
        m_item = m_watcher->items().constLast();
    }

    QVariant itemProperty(const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(m_item, "/StatusNotifierItem",
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << kItemInterface << name;
        return callAndWait(get).arguments().value(0).value<QDBusVariant>().variant();
    }

    QString menuPath() { return itemProperty("Menu").value<QDBusObjectPath>().path(); }

    MenuEntry menu() {
        QDBusMessage layout =
            QDBusMessage::createMethodCall(m_item, menuPath(), kMenuInterface, "GetLayout");
        layout << 0 << -1 << QStringList();
        const QDBusMessage reply = callAndWait(layout);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return {};
        }
        return readMenuEntry(reply.arguments().value(1).value<QDBusArgument>());
    }

    QStringList menuText() {
        QStringList lines;
        describeMenu(menu(), QString(), lines);
        return lines;
    }

    // Sends the click without waiting, as a desktop does.
    void click(const QString& label) {
        const int id = entryId(menu(), label);
        QVERIFY2(id != 0, qPrintable(label));
        QDBusMessage event =
            QDBusMessage::createMethodCall(m_item, menuPath(), kMenuInterface, "Event");
        event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        QDBusConnection::sessionBus().asyncCall(event);
    }

    void activateIcon(const QString& method) {
        QDBusMessage activate =
            QDBusMessage::createMethodCall(m_item, "/StatusNotifierItem", kItemInterface, method);
        activate << 0 << 0;
        QCOMPARE(callAndWait(activate).type(), QDBusMessage::ReplyMessage);
    }

    void sync(bool isAuthenticated, const QString& preference) {
        const CommandOutcome outcome = QCoro::waitFor(m_host->router().invoke(
            "sync_tray_menu_state",
            QJsonObject{{"isAuthenticated", isAuthenticated}, {"presencePreference", preference}}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
        QCOMPARE(outcome.value(), QJsonValue(QJsonValue::Null));
    }

    // The exit status the application's event loop ends with when `trigger`
    // runs inside it; 99 when nothing ends it.
    static int exitStatusAfter(std::function<void()> trigger) {
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        giveUp.start(10000);
        QTimer::singleShot(0, std::move(trigger));
        return QCoreApplication::exec();
    }

    static QStringList signedOutMenu(const QString& checked) {
        QStringList lines{"Parlevo'i Göster", "Durum değiştir (disabled)"};
        for (const QString& label : {QStringLiteral("Çevrim içi"), QStringLiteral("Dışarıda"),
                                     QStringLiteral("Meşgul"), QStringLiteral("Çevrim dışı")}) {
            lines.append("  " + label + (label == checked ? " [x]" : " [ ]"));
        }
        lines << "---"
              << "Çıkış yap (disabled)"
              << "Uygulamayı kapat";
        return lines;
    }
    static QStringList signedInMenu(const QString& checked) {
        QStringList lines = signedOutMenu(checked);
        lines.replace(1, "Durum değiştir");
        lines.replace(7, "Çıkış yap");
        return lines;
    }

private slots:
    void initTestCase() {
        parlevo::test::isolateHost(m_folder);
        m_watcher = new StatusNotifierWatcher;
        m_watcher->moveToThread(&m_watcherThread);
        connect(&m_watcherThread, &QThread::finished, m_watcher, &QObject::deleteLater);
        m_watcherThread.start();
        m_watcherBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "tray-watcher");
        QVERIFY(m_watcherBus.registerObject("/StatusNotifierWatcher", m_watcher,
                                            QDBusConnection::ExportAllSlots |
                                                QDBusConnection::ExportAllProperties));
        QVERIFY2(m_watcherBus.registerService(kWatcherService),
                 "another tray watcher owns the name: run under dbus-run-session");
        startHost({"parlevo"});
    }

    void cleanupTestCase() {
        m_host.reset();
        QDBusConnection::disconnectFromBus("tray-watcher");
        m_watcherThread.quit();
        m_watcherThread.wait();
    }

    void freshStartIsSignedOut() {
        QVERIFY(Tray::isHostAvailable());
        QCOMPARE(menuText(), signedOutMenu("Çevrim içi"));

        QSystemTrayIcon& icon = m_host->tray()->icon();
        QVERIFY(icon.isVisible());
        QCOMPARE(icon.icon().cacheKey(), QGuiApplication::windowIcon().cacheKey());
        const QDBusArgument toolTip = itemProperty("ToolTip").value<QDBusArgument>();
        QString iconName;
        QString title;
        toolTip.beginStructure();
        toolTip >> iconName;
        toolTip.beginArray();
        while (!toolTip.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray pixels;
            toolTip.beginStructure();
            toolTip >> width >> height >> pixels;
            toolTip.endStructure();
        }
        toolTip.endArray();
        QString description;
        toolTip >> title >> description;
        toolTip.endStructure();
        QCOMPARE(title, "Parlevo");
    }

    void syncSetsTheMenu_data() {
        QTest::addColumn<bool>("isAuthenticated");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("signed in, do not disturb") << true << "dnd" << signedInMenu("Meşgul");
        QTest::newRow("signed in, offline") << true << "offline" << signedInMenu("Çevrim dışı");
        QTest::newRow("signed out, idle") << false << "idle" << signedOutMenu("Dışarıda");
        QTest::newRow("unknown preference") << true << "busy" << signedInMenu("Çevrim içi");
        QTest::newRow("case matters") << true << "DND" << signedInMenu("Çevrim içi");
    }
    void syncSetsTheMenu() {
        QFETCH(bool, isAuthenticated);
        QFETCH(QString, preference);
        QFETCH(QStringList, menu);
        sync(true, "idle");
        if (!QStringList{"online", "idle", "dnd", "offline"}.contains(preference)) {
            QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("unknown presence preference received: \"%1\"")
                               .arg(preference)));
        }
        sync(isAuthenticated, preference);
        QTRY_COMPARE(menuText(), menu);
    }

    void syncBeforeTheTrayIsUpFails() {
        CommandRouter router;
        registerTrayCommand(router, [] { return nullptr; });
        const CommandOutcome outcome = QCoro::waitFor(
            router.invoke("sync_tray_menu_state",
                          QJsonObject{{"isAuthenticated", true}, {"presencePreference", "dnd"}}));
        QCOMPARE(outcome.message(), "Tray menüsü güncellenemedi.");
    }

    // The mark moves at once, before the client answers with a sync.
    void presenceClickMovesTheMarkAndTellsTheClient_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("presence");
        QTest::newRow("another") << "Dışarıda"
                                 << "idle";
        QTest::newRow("the checked one") << "Çevrim içi"
                                         << "online";
        QTest::newRow("offline") << "Çevrim dışı"
                                 << "offline";
    }
    void presenceClickMovesTheMarkAndTellsTheClient() {
        QFETCH(QString, label);
        QFETCH(QString, presence);
        sync(true, "online");
        QSignalSpy actions(m_host->desktop(), &HostDesktop::trayActionReceived);
        click(label);
        QVERIFY(actions.wait());
        QCOMPARE(actions.count(), 1);
        QCOMPARE(actions[0][0].toJsonObject(),
                 QJsonObject({{"kind", "setPresence"}, {"presence", presence}}));
        QCOMPARE(menuText(), signedInMenu(label));
    }

    void logoutAsksTheClient() {
        sync(true, "dnd");
        QSignalSpy actions(m_host->desktop(), &HostDesktop::trayActionReceived);
        click("Çıkış yap");
        QVERIFY(actions.wait());
        QCOMPARE(actions[0][0].toJsonObject(),
                 QJsonObject({{"kind", "logout"}, {"presence", QJsonValue::Null}}));
        // Nothing changes until the client has signed out and synced.
        QCOMPARE(menuText(), signedInMenu("Meşgul"));
    }

    void showEntryAndIconClickBringTheWindow() {
        QQuickView& view = m_host->mainWindow()->view();
        view.hide();
        click("Parlevo'i Göster");
        QTRY_VERIFY(view.isVisible());

        activateIcon("Activate");
        QVERIFY(!view.isVisible());
        activateIcon("SecondaryActivate"); // the middle button does nothing
        QVERIFY(!view.isVisible());
        activateIcon("Activate");
        QVERIFY(view.isVisible());

        view.showMinimized();
        activateIcon("Activate");
        QVERIFY(view.isVisible());
        QVERIFY(!(view.windowStates() & Qt::WindowMinimized));
    }

    // Last with this host: nothing of it works once it has quit.
    void quitEndsTheApplicationWithoutSigningOut() {
        sync(true, "online");
        QSignalSpy actions(m_host->desktop(), &HostDesktop::trayActionReceived);
        QCOMPARE(exitStatusAfter([this] { click("Uygulamayı kapat"); }), 0);
        QCOMPARE(actions.count(), 0);
    }

    void withATrayStartAtLoginHidesAndCloseHides() {
        startHost({"parlevo", "--hidden"});
        QQuickView& view = m_host->mainWindow()->view();
        QVERIFY(!view.isVisible());
        activateIcon("Activate");
        QVERIFY(view.isVisible());

        m_host->desktop()->closeWindow();
        QVERIFY(!view.isVisible());
        QCOMPARE(findWindow(kMainWindowLabel), &view); // hidden, not gone
    }

    // Without a tray host nothing could bring a hidden window back. Whether
    // there is one is asked at each close: a tray host may come later.
    void withoutATrayTheWindowNeverHides() {
        m_host.reset();
        QVERIFY(m_watcherBus.unregisterService(kWatcherService));
        QTest::ignoreMessage(QtWarningMsg,
                             "no system tray is available: closing the window quits the "
                             "application and --hidden is ignored");
        m_host = std::make_unique<HostApplication>(QStringList{"parlevo", "--hidden"});
        QCOMPARE(m_host->start(), std::nullopt);
        QQuickView& view = m_host->mainWindow()->view();
        QVERIFY(view.isVisible());

        QVERIFY(m_watcherBus.registerService(kWatcherService));
        m_host->desktop()->closeWindow();
        QVERIFY(!view.isVisible());
        view.show();

        QVERIFY(m_watcherBus.unregisterService(kWatcherService));
        QCOMPARE(exitStatusAfter([this] { m_host->desktop()->closeWindow(); }), 0);
    }
};

QTEST_MAIN(TestTray)
#include "tst_host_tray.moc"
