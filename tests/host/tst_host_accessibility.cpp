#include "assets/CatalogueKeys.h"
#include "client/app/login/LoginForm.h"
#include "client/app/shell/ApplicationRoot.h"
#include "client/chat/Workspace.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/core/AppContext.h"
#include "client/core/ToastStore.h"
#include "client/desktop/ExternalLinkStore.h"
#include "host/ClientModules.h"
#include "host/HostApplication.h"
#include "host/MainWindow.h"
#include "tests/client/core/DevServiceProcess.h"
#include "tests/host/IsolatedHost.h"

#include <QAccessible>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace parlevo;
using namespace parlevo::host;

namespace {

constexpr int kWaitMs = 20000;

QString describe(QAccessibleInterface* node) {
    QObject* object = node->object();
    QString text = QStringLiteral("role %1").arg(int(node->role()));
    if (object != nullptr) {
        text += QStringLiteral(" %1").arg(QString::fromLatin1(object->metaObject()->className()));
        if (!object->objectName().isEmpty()) {
            text += QStringLiteral(" \"%1\"").arg(object->objectName());
        }
    }
    return text;
}

// Calls `visit` on `node` and everything below it.
template <typename Visit>
void walk(QAccessibleInterface* node, const Visit& visit, int depth = 0) {
    if (node == nullptr || depth > 200) {
        return;
    }
    visit(node);
    for (int i = 0; i < node->childCount(); ++i) {
        walk(node->child(i), visit, depth + 1);
    }
}

template <typename Visit>
void walkItems(QQuickItem* item, const Visit& visit) {
    visit(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        walkItems(child, visit);
    }
}

// A text that reads like a key of the catalogue ("login.title.login") is a
// lookup that found nothing, typically of a key put together at run time.
bool looksLikeKey(const QString& text) {
    static const QRegularExpression shape(
        QStringLiteral(R"(^[a-z][A-Za-z0-9]*(\.[A-Za-z][A-Za-z0-9]*)+$)"));
    if (!shape.match(text).hasMatch()) {
        return false;
    }
    const std::string family = text.section(u'.', 0, 0).toStdString() + '.';
    return std::any_of(
        catalogue::kCatalogueKeys.begin(), catalogue::kCatalogueKeys.end(),
        [&family](const catalogue::CatalogueKey& entry) { return entry.key.starts_with(family); });
}

} // namespace

// What a screen reader finds in the real window, screen after screen: a
// name for every control it can focus, presses that act like clicks, and
// texts that are shown as written.
class TestAccessibility : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    std::unique_ptr<test::DevServiceProcess> m_service;
    std::unique_ptr<HostApplication> m_host;

    QQuickView& view() { return m_host->mainWindow()->view(); }
    core::ApplicationRoot& root() { return *m_host->root(); }
    core::LoginForm* form() { return qobject_cast<core::LoginForm*>(root().loginForm()); }

    QAccessibleInterface* windowInterface() {
        // Items read their roles when accessibility comes on; screens made
        // since then are brought up to date by switching it on again.
        QAccessible::setActive(true);
        return QAccessible::queryAccessibleInterface(&view());
    }

    // Every problem on the screen as it is now, each line naming `screen`.
    QStringList problems(const QString& screen) {
        QStringList found;
        walk(windowInterface(), [&](QAccessibleInterface* node) {
            const QAccessible::State state = node->state();
            if (state.focusable && node->text(QAccessible::Name).trimmed().isEmpty()) {
                found.append(screen + QStringLiteral(": focusable without a name: ") +
                             describe(node));
            }
        });
        walkItems(view().contentItem(), [&](QQuickItem* item) {
            // Our own texts; the toolkit's inner ones (placeholders) show
            // only what we give them.
            const QQmlContext* context = qmlContext(item);
            if (!item->inherits("QQuickText") || context == nullptr ||
                !context->baseUrl().toString().startsWith(u"qrc:/qt/qml/Parlevo/")) {
                return;
            }
            const QString text = item->property("text").toString();
            // Rich text only where the view says its markup was made from
            // escaped text (message content with links and mention pills).
            if (item->property("textFormat").toInt() != Qt::PlainText &&
                !item->property("escapedMarkup").toBool()) {
                found.append(screen + QStringLiteral(": text that may render markup: ") + text);
            }
            if (looksLikeKey(text)) {
                found.append(screen + QStringLiteral(": catalogue key shown: ") + text);
            }
        });
        return found;
    }

    QAccessibleInterface* findNamed(const QString& name) {
        QAccessibleInterface* found = nullptr;
        walk(windowInterface(), [&](QAccessibleInterface* node) {
            if (found == nullptr && node->state().focusable &&
                node->text(QAccessible::Name) == name) {
                found = node;
            }
        });
        return found;
    }

    // A press through the accessibility interface, as a screen reader sends it.
    static bool press(QAccessibleInterface* node) {
        QAccessibleActionInterface* actions = node ? node->actionInterface() : nullptr;
        if (actions == nullptr ||
            !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
            return false;
        }
        actions->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }

private slots:
    void initTestCase() {
        test::isolateHost(m_folder);
        QAccessible::setActive(true);
        m_service = std::make_unique<test::DevServiceProcess>(true);
        QVERIFY(m_service->start());
        m_host = std::make_unique<HostApplication>(
            QStringList{"parlevo", "--service-origin", m_service->origin().toString()});
        QCOMPARE(m_host->start(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(root().stage(), QStringLiteral("login"), kWaitMs);
        QVERIFY(form());
    }

    void cleanupTestCase() {
        m_host.reset();
        m_service.reset();
    }

    void theSignInScreensNameTheirControls() {
        QStringList found = problems(QStringLiteral("sign-in"));
        // The password field keeps what is typed from screen readers.
        form()->setPassword(QStringLiteral("correct horse"));
        QAccessibleInterface* password = QAccessible::queryAccessibleInterface(
            view().rootObject()->findChild<QQuickItem*>(QStringLiteral("passwordField")));
        QVERIFY(password);
        QVERIFY(password->state().passwordEdit);
        QVERIFY(!password->text(QAccessible::Value).contains(u"horse"));
        form()->setPassword(QString());

        form()->switchMode();
        QTRY_VERIFY_WITH_TIMEOUT(!form()->legalLoading() && !form()->legalDocumentList().isEmpty(),
                                 kWaitMs);
        found += problems(QStringLiteral("registration"));

        const QString slug = form()->legalDocumentList().first().toMap().value("slug").toString();
        form()->openDocument(slug);
        QTRY_VERIFY(!form()->openDocumentSlug().isEmpty());
        found += problems(QStringLiteral("agreement"));
        form()->closeDocument();
        form()->switchMode();

        m_host->client()->externalLinks().requestExternalLink(
            QStringLiteral("https://example.com/docs"), QStringLiteral("<b>Docs</b>"));
        found += problems(QStringLiteral("link dialog"));
        m_host->client()->externalLinks().clearPendingLink();

        m_host->client()->toasts().error(QStringLiteral("<i>Sunucu</i> yanıt vermedi"));
        found += problems(QStringLiteral("toast"));
        m_host->client()->toasts().reset();

        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // A press from a screen reader does what a click does: on a control of
    // the toolkit and on one of our own.
    // A field that turns secret after a screen reader first saw it is named
    // and keeps its text to itself all the same.
    void aFieldTurnedSecretKeepsItsNameAndItsText() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls.Basic\n"
                          "TextField { Accessible.name: \"Şifre\"; text: \"gizli\" }",
                          QUrl());
        std::unique_ptr<QQuickItem> field(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(field, qPrintable(component.errorString()));
        QQuickWindow window;
        field->setParentItem(window.contentItem());
        window.show();
        QAccessible::setActive(true);
        QCOMPARE(QAccessible::queryAccessibleInterface(field.get())->text(QAccessible::Value),
                 QStringLiteral("gizli"));

        field->setProperty("echoMode", 2); // TextInput.Password
        QAccessibleInterface* secret = QAccessible::queryAccessibleInterface(field.get());
        QCOMPARE(secret->text(QAccessible::Name), QStringLiteral("Şifre"));
        QVERIFY(secret->text(QAccessible::Value).isEmpty());
        QVERIFY(secret->state().passwordEdit);
        QCOMPARE(secret->parent()->object(), &window);
    }

    void pressingActsLikeAClick() {
        QVERIFY(!form()->registering());
        QVERIFY(press(QAccessible::queryAccessibleInterface(
            view().rootObject()->findChild<QQuickItem*>(QStringLiteral("modeSwitch")))));
        QTRY_VERIFY(form()->registering());
        form()->switchMode();

        QVERIFY(!(view().windowStates() & Qt::WindowMaximized));
        QVERIFY(press(findNamed(QStringLiteral("Büyüt"))));
        QTRY_VERIFY(view().windowStates() & Qt::WindowMaximized);
        QVERIFY(press(findNamed(QStringLiteral("Eski boyuta getir"))));
        QTRY_VERIFY(!(view().windowStates() & Qt::WindowMaximized));
    }

    void theWorkspaceNamesItsControls() {
        form()->setIdentifier(QStringLiteral("ada"));
        form()->setPassword(QStringLiteral("ada-demo-pass"));
        form()->submit();
        QTRY_COMPARE_WITH_TIMEOUT(root().stage(), QStringLiteral("main"), kWaitMs);
        auto* workspace = qobject_cast<chat::Workspace*>(root().workspace());
        QVERIFY(workspace);
        QTRY_VERIFY_WITH_TIMEOUT(!workspace->isLoading(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(workspace->region(), chat::Workspace::Region::Server, kWaitMs);
        const chat::ChannelTreeModel& tree = *workspace->channelTree();
        QTRY_VERIFY_WITH_TIMEOUT(tree.rowCount() > 1, kWaitMs);
        QStringList found = problems(QStringLiteral("server"));

        // A press on a channel of the list opens it, as a click does.
        QString other;
        // Channels sit at the top level and inside categories.
        using Tree = chat::ChannelTreeModel;
        QList<QModelIndex> rows;
        for (int row = 0; row < tree.rowCount(); ++row) {
            const QModelIndex top = tree.index(row, 0);
            rows << top;
            for (int child = 0; child < tree.rowCount(top); ++child)
                rows << tree.index(child, 0, top);
        }
        for (const QModelIndex& at : rows) {
            if (other.isEmpty() &&
                at.data(Tree::KindRole).toInt() == int(Tree::ItemKind::Channel) &&
                at.data(Tree::ChannelKindRole).toInt() == int(Tree::ChannelKind::Text) &&
                !at.data(Tree::ActiveRole).toBool())
                other = at.data(Tree::NameRole).toString();
        }
        QVERIFY(!other.isEmpty());
        // The view builds its rows after the model has them.
        QTRY_VERIFY(findNamed(other) != nullptr);
        QVERIFY(press(findNamed(other)));
        QTRY_COMPARE(workspace->activeChannelName(), other);

        workspace->showHome();
        QTRY_COMPARE(workspace->region(), chat::Workspace::Region::Friends);
        found += problems(QStringLiteral("home"));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_host_accessibility.moc"
