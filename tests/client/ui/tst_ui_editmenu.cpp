/*
 * Drives the edit menu of two text fields, one plain and one a password, with simulated mouse
 * clicks in a shown window. init builds a fresh scene for each test; openMenu right-clicks a field
 * and waits for its menu, and choose clicks one of the entries. Results are read back from the
 * fields' properties and from the clipboard, which is shared between tests and so is cleared in
 * init.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// A statically linked QML plugin has to be pulled in by name, or the scene's "import Parlevo.Ui"
// would not resolve.
Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)

namespace {

const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Parlevo.Ui
Item {
    width: 400
    height: 300
    TextField {
        id: plain
        objectName: "plain"
        x: 10; y: 10; width: 300
        text: "hello world"
        TextEditMenuArea { objectName: "plainArea"; target: plain }
    }
    TextField {
        id: secret
        objectName: "secret"
        x: 10; y: 150; width: 300
        text: "hunter2"
        echoMode: TextInput.Password
        TextEditMenuArea { objectName: "secretArea"; target: secret }
    }
}
)";

} // namespace

// The edit menu of text inputs: what each entry may do, and that it does it.
class TestEditMenu : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned here: init makes the window its parent, so cleanup destroys both and this pointer
    // dangles until the next init.
    QQuickItem* m_root = nullptr;

    QQuickItem* item(const char* name) const {
        return m_root->findChild<QQuickItem*>(QLatin1StringView(name));
    }
    // Gives null when the area has no menu or the menu does not open in time, so callers verify
    // the result before using it. The click lands 20 pixels in from the field's left edge, at half
    // its height.
    QObject* openMenu(const char* area) {
        QQuickItem* field = item(area)->parentItem();
        QTest::mouseClick(m_window.get(), Qt::RightButton, {},
                          field->mapToScene(QPointF(20, field->height() / 2)).toPoint());
        auto* menu = item(area)->property("menu").value<QObject*>();
        if (menu != nullptr &&
            !QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }))
            return nullptr;
        return menu;
    }
    static QQuickItem* entry(QObject* menu, const char* name) {
        return menu->findChild<QQuickItem*>(QLatin1StringView(name));
    }
    void choose(QObject* menu, const char* name) {
        QQuickItem* target = entry(menu, name);
        QTest::mouseClick(
            m_window.get(), Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

private slots:
    void init() {
        m_engine.addImportPath("qrc:/qt/qml");
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 300);
        QQmlComponent component(&m_engine);
        component.setData(kScene, QUrl("qrc:/scene.qml"));
        m_root = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        // The two parents do different jobs: the QObject parent frees the item with the window,
        // while the visual parent puts it in the scene to be drawn and clicked.
        m_root->setParent(m_window.get());
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { m_window.reset(); }

    void entriesFollowTheSelectionAndDoTheirWork() {
        QObject* menu = openMenu("plainArea");
        QVERIFY(menu);
        QCOMPARE(entry(menu, "cut")->isEnabled(), false);
        QCOMPARE(entry(menu, "copy")->isEnabled(), false);
        // Nothing to paste yet, because init emptied the clipboard.
        QCOMPARE(entry(menu, "paste")->isEnabled(), false);
        QCOMPARE(entry(menu, "selectAll")->isEnabled(), true);
        QCOMPARE(entry(menu, "copy")->property("text").toString(), "&Copy");

        choose(menu, "selectAll");
        QCOMPARE(item("plain")->property("selectedText").toString(), "hello world");
        // The menu property turns null only some time after the click, so this polls instead of
        // checking once.
        QTRY_VERIFY(item("plainArea")->property("menu").value<QObject*>() == nullptr);

        menu = openMenu("plainArea");
        QVERIFY(entry(menu, "copy")->isEnabled());
        choose(menu, "cut");
        QCOMPARE(QGuiApplication::clipboard()->text(), "hello world");
        QCOMPARE(item("plain")->property("text").toString(), "");

        menu = openMenu("plainArea");
        QVERIFY(entry(menu, "paste")->isEnabled());
        // The cut left the field empty, so there is nothing to select.
        QVERIFY(!entry(menu, "selectAll")->isEnabled());
        choose(menu, "paste");
        QCOMPARE(item("plain")->property("text").toString(), "hello world");
    }

    void secretTextNeverLeaves() {
        // Without a selection cut and copy would be disabled in a plain field too, and the checks
        // below would say nothing about passwords.
        QVERIFY(QMetaObject::invokeMethod(item("secret"), "selectAll"));
        QObject* menu = openMenu("secretArea");
        QVERIFY(menu);
        QVERIFY(!entry(menu, "cut")->isEnabled());
        QVERIFY(!entry(menu, "copy")->isEnabled());
        QVERIFY(entry(menu, "selectAll")->isEnabled());
        QGuiApplication::clipboard()->setText("pasted");
        // A paste replaces the selection, as typing would.
        menu = openMenu("secretArea");
        QVERIFY(entry(menu, "paste")->isEnabled());
        choose(menu, "paste");
        // The whole of "hunter2" was still selected; a paste at the cursor alone would have kept
        // the old text beside the new.
        QCOMPARE(item("secret")->property("text").toString(), "pasted");
    }
};

QTEST_MAIN(TestEditMenu)
#include "tst_ui_editmenu.moc"
