/*
 * Drives the dialog that asks before an external link is opened, using real mouse and key events
 * in a shown window. Engine, settings and texts are built once, while init() makes a fresh fake
 * host, bridge, store and window for each test. A test puts a link into the store, the dialog
 * bound to that store appears, and what follows is checked against the dialog, the store and the
 * invocations the host recorded. Items are looked up by object name, so those names in the QML are
 * part of what is tested.
 */
#include "FakeDesktopHost.h"
#include "client/core/i18n/LocaleView.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/MessageCatalogue.h"
#include "client/core/settings/SettingsFile.h"
#include "client/core/settings/SettingsStore.h"
#include "client/desktop/DesktopBridge.h"
#include "client/desktop/ExternalLinkStore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>

// The modules are linked statically, so their plugins have to be referenced here; without that the
// engine can't resolve the scene's import.
Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_DesktopPlugin)

using namespace parlevo;
using namespace parlevo::desktop;

namespace {

// The scene is as large as the window init() makes, so scene and window coordinates agree. Being
// required, store has to be passed when the object is created.
const QByteArray kScene = R"(
import QtQuick
import Parlevo.Desktop
Item {
    id: root
    required property var store
    width: 800
    height: 600
    ExternalLinkDialog { objectName: "dialog"; store: root.store }
}
)";

} // namespace

// The dialog in a window over the real store, with the real texts.
class TestLinkDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    // Members are destroyed in reverse order: the engine first, then each text object before the
    // one it was built from.
    std::unique_ptr<core::SettingsStore> m_settings;
    std::unique_ptr<core::Localizer> m_localizer;
    std::unique_ptr<core::LocaleView> m_i18n;
    QQmlEngine m_engine;

    FakeDesktopHost* m_host = nullptr;
    DesktopBridge* m_bridge = nullptr;
    ExternalLinkStore* m_store = nullptr;
    QQuickWindow* m_window = nullptr;
    QQuickItem* m_root = nullptr;

    // Stops the run instead of returning null, so callers can use the result unchecked.
    QQuickItem* item(const char* name) const {
        auto* found = m_root->findChild<QQuickItem*>(QLatin1StringView(name));
        if (found == nullptr) {
            qFatal("no item %s in the scene", name);
        }
        return found;
    }
    QString text(const char* name) const { return item(name)->property("text").toString(); }
    bool dialogShown() const { return item("dialog")->isVisible(); }
    void click(const char* name) const {
        QQuickItem* target = item(name);
        // The event goes to the window at the item's centre, not to the item itself, so a disabled
        // or covered button behaves as it would for a user.
        QTest::mouseClick(
            m_window, Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    void key(Qt::Key key) const { QTest::keyClick(m_window, key); }

private slots:
    void initTestCase() {
        m_settings = std::make_unique<core::SettingsStore>(
            std::make_shared<core::SettingsFile>(m_folder.filePath("settings.json")));
        // The system locale is fixed to en-US, which keeps expected texts such as "Open link"
        // independent of the machine.
        m_localizer =
            std::make_unique<core::Localizer>(core::MessageCatalogue::fromAssets(), *m_settings,
                                              [] { return std::optional<QString>("en-US"); });
        m_i18n = std::make_unique<core::LocaleView>(*m_localizer);
        m_i18n->registerForQml();
        m_engine.addImportPath("qrc:/qt/qml");
    }

    void init() {
        m_host = new FakeDesktopHost;
        m_bridge = new DesktopBridge(m_host);
        m_store = new ExternalLinkStore(*m_bridge);
        m_window = new QQuickWindow;
        m_window->resize(800, 600);
        QQmlComponent component(&m_engine);
        component.setData(kScene, QUrl("qrc:/scene.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        m_root = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"store", QVariant::fromValue(m_store)}}));
        QVERIFY2(m_root != nullptr, qPrintable(component.errorString()));
        // The object parent makes the window own the scene; the item parent puts it on screen.
        // Both are needed.
        m_root->setParent(m_window);
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanup() {
        // The window goes first and takes the scene with it, since the scene is bound to the
        // store; the rest follows against the order of construction.
        delete m_window;
        delete m_store;
        delete m_bridge;
        delete m_host;
    }

    void showsThePendingLink() {
        QVERIFY(!dialogShown());
        m_store->requestExternalLink("https://www.example.com/docs?page=2", " Docs ");
        QVERIFY(dialogShown());
        QCOMPARE(text("linkTitle"), "Docs");
        QCOMPARE(text("linkHost"), "example.com");
        QCOMPARE(text("linkUrl"), "https://www.example.com/docs?page=2");
        QCOMPARE(text("cancelButton"), "Cancel");
        QCOMPARE(text("openButton"), "Open link");
        QTRY_VERIFY(item("cancelButton")->hasActiveFocus());

        m_store->requestExternalLink("https://other.example/");
        QCOMPARE(text("linkTitle"), "other.example"); // no title: the host
    }

    // A sender's title is shown as written: markup in it neither renders
    // nor disguises the link.
    void theTitleIsPlainText() {
        const QString title =
            R"(<b>Your bank</b><br><a href="https://bank.example/">https://bank.example/</a>)";
        // Guards the test itself: a title Qt wouldn't take for rich text would prove nothing.
        QVERIFY(Qt::mightBeRichText(title));
        m_store->requestExternalLink("https://evil.example/", title);
        QVERIFY(dialogShown());
        QCOMPARE(text("linkTitle"), title);
        QCOMPARE(item("linkTitle")->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(item("linkUrl")->property("textFormat").toInt(), int(Qt::PlainText));
    }

    void cancelling_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("backdrop") << "backdrop";
        QTest::newRow("enter on cancel") << "enter";
    }
    void cancelling() {
        QFETCH(QString, how);
        m_store->requestExternalLink("https://example.com/");
        QTRY_VERIFY(item("cancelButton")->hasActiveFocus());
        if (how == "escape") {
            key(Qt::Key_Escape);
        } else if (how == "cancel") {
            click("cancelButton");
        } else if (how == "backdrop") {
            // Five pixels from the corner lies outside the panel.
            QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            key(Qt::Key_Return);
        }
        QVERIFY(!m_store->hasPendingLink());
        QVERIFY(!dialogShown());
        QVERIFY(m_host->invocations.isEmpty());
    }

    void clickingOutsideTheButtonsOnThePanelKeepsIt() {
        m_store->requestExternalLink("https://example.com/");
        click("linkUrl");
        QVERIFY(m_store->hasPendingLink());
    }

    void openingWithTheKeyboard() {
        m_store->requestExternalLink("https://example.com/");
        QTRY_VERIFY(item("cancelButton")->hasActiveFocus());
        key(Qt::Key_Tab);
        QVERIFY(item("openButton")->hasActiveFocus());
        key(Qt::Key_Tab); // focus stays inside the dialog
        QVERIFY(item("cancelButton")->hasActiveFocus());
        // From Cancel one more Tab reaches Open, which Return then activates.
        key(Qt::Key_Tab);
        key(Qt::Key_Return);
        QTRY_VERIFY(!dialogShown());
        QCOMPARE(m_host->invocations.size(), 1);
        QCOMPARE(m_host->invocations[0].second, QJsonObject({{"url", "https://example.com/"}}));
    }

    void whileOpeningNothingCancels() {
        // The host keeps its answer back until release(), which holds the store in its opening
        // state.
        m_host->hold = true;
        m_store->requestExternalLink("https://example.com/");
        click("openButton");
        QVERIFY(m_store->opening());
        QCOMPARE(text("openButton"), "Opening...");
        QVERIFY(!item("openButton")->isEnabled());
        QVERIFY(!item("cancelButton")->isEnabled());

        key(Qt::Key_Escape);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, 5));
        click("cancelButton");
        QVERIFY(dialogShown());

        m_host->release();
        QTRY_VERIFY(!dialogShown());
        // Still one: the input during the wait neither cancelled nor sent a second request.
        QCOMPARE(m_host->invocations.size(), 1);
    }

    void aFailedOpenLeavesTheDialogUsable() {
        m_host->failure = "Varsayılan tarayıcı başlatılamadı.";
        QSignalSpy failed(m_store, &ExternalLinkStore::openFailed);
        m_store->requestExternalLink("https://example.com/");
        click("openButton");
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(dialogShown());
        QVERIFY(item("openButton")->isEnabled());
        QCOMPARE(text("openButton"), "Open link");
        // Focus is back on Cancel, so the dialog can be left by keyboard after the failure.
        QTRY_VERIFY(item("cancelButton")->hasActiveFocus());
        key(Qt::Key_Escape);
        QVERIFY(!dialogShown());
    }
};

QTEST_MAIN(TestLinkDialog)
#include "tst_desktop_linkdialog.moc"
