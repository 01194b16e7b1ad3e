/*
 * Loads the login screen's QML in a real window and operates it by mouse and keyboard, checking
 * the items on screen, the form behind them and the requests that reach a loopback server. Each
 * test gets its own window, form and server, while the QML engine, the settings and the localizer
 * are shared by the run. Input goes from the window through the QML to the form, and changes in
 * the form return to the items through bindings. Layout, focus and animations may need the event
 * loop, so tests render a frame or use the retrying checks before reading positions and
 * visibility.
 */
#include "client/app/login/LoginForm.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/i18n/LocaleView.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/settings/SettingsFile.h"
#include "client/core/settings/SettingsStore.h"
#include "tests/client/core/ApiHarness.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins are linked in and registered only when named like this. Without these lines
// the engine could not resolve the types of the modules when it loads the screen.
Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AppPlugin)

using namespace parlevo;
using core::LoginForm;

namespace {

// Both documents are required and share version "3", so ticking one gives an entry such as terms =
// 3. The bodies are short but fill every part the reading dialog is given: title, summary, date,
// paragraph and bullet.
QByteArray legalCatalogue() {
    QJsonArray documents;
    for (const QString& slug : {QStringLiteral("terms"), QStringLiteral("privacy")})
        documents.append(QJsonObject{
            {QStringLiteral("slug"), slug},
            {QStringLiteral("version"), QStringLiteral("3")},
            {QStringLiteral("title"), slug == u"terms" ? QStringLiteral("Terms of Service")
                                                       : QStringLiteral("Privacy Policy")},
            {QStringLiteral("summary"), QStringLiteral("What you agree to when you join.")},
            {QStringLiteral("eyebrow"), QStringLiteral("Agreement")},
            {QStringLiteral("updatedAt"), QStringLiteral("2026-01-01")},
            {QStringLiteral("requiredForRegistration"), true},
            {QStringLiteral("sections"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("title"), QStringLiteral("Your account")},
                 {QStringLiteral("paragraphs"),
                  QJsonArray{QStringLiteral("You are responsible for your account.")}},
                 {QStringLiteral("bullets"), QJsonArray{QStringLiteral("No spam.")}}}}}});
    return QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson();
}

// The screen in a window of its own, over a loopback peer that lists two
// agreements and signs in whoever asks.
struct Screen {
    // The handler is installed before the form exists, so no request can come before it. Any path
    // except the catalogue's is answered as a successful sign-in.
    Screen(QQmlEngine& engine, core::Localizer& localizer, QSize size)
        : view(&engine, nullptr) {
        harness.server.setHandler([](const test::RecordedRequest& request) {
            if (request.path == u"/api/legal/catalog")
                return test::CannedResponse{200, legalCatalogue()};
            return test::CannedResponse{
                200, test::ApiHarness::authBody(test::makeToken(test::ApiHarness::now() + 3600),
                                                QStringLiteral("r1"))};
        });
        form = std::make_unique<LoginForm>(api.authApi, api.legalApi, harness.session, localizer);
        // Makes the root item follow the window's size, which the size tests rely on.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // Must come before setSource(), which creates the root object: the form is handed over
        // during creation, so bindings to it have a value from their first evaluation.
        view.setInitialProperties(
            {{QStringLiteral("form"), QVariant::fromValue<QObject*>(form.get())}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Parlevo/App/login/qml/LoginScreen.qml")));
        view.resize(size);
        view.show();
    }

    // Rendering a frame runs the layout still pending from the last change.
    QImage settle() { return view.grabWindow(); }

    // Searches depth first for the first item with this object name and gives null when there is
    // none. Callers mostly use the result unchecked, so a renamed item crashes the test. The
    // search starts at the window's content item and not at the screen's root, so that popups,
    // which are placed in an overlay beside the root, are covered too.
    QQuickItem* item(const QString& name, QQuickItem* from = nullptr) {
        from = from ? from : view.contentItem();
        if (from->objectName() == name)
            return from;
        const auto children = from->childItems();
        for (QQuickItem* child : children) {
            if (QQuickItem* found = item(name, child))
                return found;
        }
        return nullptr;
    }

    // A frame is rendered first, because the centre is computed from the item's current place.
    // After a change that still awaits layout, the click would land where the item used to be.
    void click(QQuickItem* target) {
        settle();
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    }

    // One key event per character, so the field reacts to every letter as it does to a person
    // typing. The keys go to whichever item has focus, and the text must be plain ASCII.
    void type(const char* text) {
        for (; *text; ++text)
            QTest::keyClick(&view, *text);
    }

    // Keyboard focus on a control and one key on it.
    void press(QQuickItem* target, Qt::Key key) {
        target->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&view, key);
    }

    // Waits for documents and not for the loading flag, so a catalogue that fails or is empty
    // gives false after the timeout. The frame rendered afterwards lays out the new agreement
    // rows.
    bool openRegistration() {
        form->switchMode();
        const bool loaded = QTest::qWaitFor([this] { return !form->legalDocuments().isEmpty(); });
        settle();
        return loaded;
    }

    // The order matters at destruction, which runs backwards: the view goes first, then the form
    // its QML refers to, then the API and the harness beneath them.
    test::ApiHarness harness;
    core::ApiCatalogue api{harness.client};
    std::unique_ptr<LoginForm> form;
    QQuickView view;
};

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

    // One engine and one localiser for the run: the I18n singleton is
    // registered once per process and keeps its engine.
    QTemporaryDir m_folder;
    core::SettingsStore m_settings{
        std::make_shared<core::SettingsFile>(m_folder.filePath(QStringLiteral("settings.json")))};
    core::Localizer m_localizer{core::MessageCatalogue::fromAssets(), m_settings};
    core::LocaleView m_i18n{m_localizer};
    // Declared last, so it is destroyed before the localizer and the view of it that QML uses. It
    // stays null until initTestCase() fills it.
    std::unique_ptr<QQmlEngine> m_engine;

    // Gives null when the QML failed to load or the window did not become active, so each caller
    // checks the result first. Activation is required because items report active focus only in an
    // active window.
    std::unique_ptr<Screen> show(QSize size = QSize(1280, 800)) {
        auto screen = std::make_unique<Screen>(*m_engine, m_localizer, size);
        screen->view.requestActivate();
        if (screen->view.status() != QQuickView::Ready ||
            !QTest::qWaitForWindowActive(&screen->view))
            return nullptr;
        return screen;
    }

private slots:
    void initTestCase() {
        // Registered before the engine is made, so the singleton is known by the time any screen
        // is loaded.
        m_i18n.registerForQml();
        m_engine = std::make_unique<QQmlEngine>();
        // The modules are compiled into resources, and the engine looks for imports there only
        // when told to.
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // Runs before every test function and every data row. The settings outlive a test, so a row
    // that ended in Turkish would otherwise set the language of the next one.
    void init() { m_settings.setLocalePreference(QStringLiteral("en")); }

    void typesLowerCaseNamesAndSubmitsOnEnter() {
        auto s = show();
        QVERIFY(s);
        // Goes through the link and not through the form, so the switch and the focus on the first
        // field are tested as a user meets them.
        s->click(s->item("modeSwitch"));
        QVERIFY(s->form->registering());
        QQuickItem* username = s->item("usernameField");
        QTRY_VERIFY(username->hasActiveFocus());

        s->type("Alex.Smith");
        QCOMPARE(username->property("text").toString(), "alex.smith");
        // "alex.smith" has 10 characters. Rewriting the text in lower case must leave the cursor
        // at the end, or the next letter would go in the wrong place.
        QCOMPARE(username->property("cursorPosition").toInt(), 10);
        QCOMPARE(s->form->username(), "alex.smith");
        // The expected tab order. Each step starts from the field reached by the one before, so
        // the first wrong stop is named in the failure.
        for (const char* next : {"displayNameField", "emailField", "passwordField"}) {
            QTest::keyClick(&s->view, Qt::Key_Tab);
            QVERIFY2(s->item(next)->hasActiveFocus(), next);
        }

        // Enter on the link switches rather than submits.
        s->press(s->item("modeSwitch"), Qt::Key_Return);
        QVERIFY(!s->form->registering());
        // No address was typed, so the username is what fills the identifier.
        QCOMPARE(s->form->identifier(), "alex.smith");
        QCOMPARE(s->harness.server.countOf(QStringLiteral("/api/auth/register")), 0);

        s->click(s->item("passwordField"));
        s->type("correct horse");
        QTest::keyClick(&s->view, Qt::Key_Return);
        QTRY_COMPARE(s->harness.server.countOf(QStringLiteral("/api/auth/login")), 1);
        // Takes the last request, because opening the registration asked for the catalogue
        // earlier.
        QCOMPARE(s->harness.server.requests().last().json().toObject(),
                 QJsonObject({{"identifier", "alex.smith"}, {"password", "correct horse"}}));
    }

    // A capital typed over the selected same letter leaves the stored name
    // as it was; the field must still show it in lower case.
    void capitalOverTheSameLetterShowsLowerCase() {
        auto s = show();
        QVERIFY(s);
        s->click(s->item("modeSwitch"));
        QQuickItem* username = s->item("usernameField");
        QTRY_VERIFY(username->hasActiveFocus());
        s->type("a");
        QCOMPARE(s->form->username(), "a");

        // Selects the whole text, so the next letter replaces it and is not appended.
        QTest::keyClick(&s->view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(username->property("selectedText").toString(), "a");
        s->type("A");
        // The form turns "A" into "a", which it already holds, so its value does not change. The
        // field therefore cannot count on a change signal to correct the capital it has just
        // received.
        QCOMPARE(s->form->username(), "a");
        QCOMPARE(username->property("text").toString(), "a");
    }

    void refusedFieldIsMarkedAndFocused() {
        auto s = show();
        QVERIFY(s);
        QQuickItem* identifier = s->item("identifierField");
        // The text input is wrapped by a parent item, and it is the wrapper that carries the mark
        // and the note.
        QQuickItem* field = identifier->parentItem();
        QVERIFY(!field->property("marked").toBool());

        // Only the password is filled in, so Enter submits with an empty identifier.
        s->click(s->item("passwordField"));
        s->type("correct horse");
        QTest::keyClick(&s->view, Qt::Key_Return);
        // Checked without retrying: the form refuses within the key press, and focus must have
        // moved by the time it returns.
        QVERIFY(identifier->hasActiveFocus());
        QVERIFY(field->property("marked").toBool());
        QCOMPARE(field->property("note").toString(),
                 m_localizer.translate(QStringLiteral("errors.api.auth.credential_required")));
        QVERIFY(s->harness.server.requests().isEmpty());

        // The keys reach the identifier because the refusal put focus there. Correcting the value
        // takes the mark away without another submit.
        s->type("ada");
        QVERIFY(!field->property("marked").toBool());
    }

    void agreementsTickAndOpenInTheDialog() {
        auto s = show();
        QVERIFY(s);
        QVERIFY(s->openRegistration());
        // The rows are created from the loaded list, which may happen slightly after the form has
        // it.
        QTRY_VERIFY(s->item("accept-terms"));
        s->press(s->item("accept-terms"), Qt::Key_Space);
        QCOMPARE(s->form->acceptedVersionMap(), QVariantMap({{"terms", "3"}}));
        QVERIFY(s->item("accept-terms")->property("checked").toBool());
        QVERIFY(!s->item("accept-privacy")->property("checked").toBool());

        s->press(s->item("open-privacy"), Qt::Key_Return);
        QCOMPARE(s->form->openDocumentSlug(), "privacy");
        // A popup is a QObject and not an item, so item() cannot find it. Its background is an
        // item and can be clicked like the others.
        QObject* dialog =
            s->view.rootObject()->findChild<QObject*>(QStringLiteral("documentDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());

        // A press inside the dialog must neither close it nor reach the screen beneath.
        s->click(dialog->property("background").value<QQuickItem*>());
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(s->form->openDocumentSlug(), "privacy");

        // A point in the window's corner, outside the dialog, so this press dismisses it. The form
        // must then forget the document, or opening the same one again would be no change.
        QTest::mouseClick(&s->view, Qt::LeftButton, {}, QPoint(2, 2));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(s->form->openDocumentSlug().isEmpty());

        // Opened from the form this time, which shows that the dialog follows the form's state as
        // well as the user's input.
        s->form->openDocument(QStringLiteral("terms"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        s->click(s->item("documentCloseButton"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(s->form->openDocumentSlug().isEmpty());
    }

    void keyboardFocusScrollsTheCard() {
        auto s = show(QSize(900, 600));
        QVERIFY(s);
        QVERIFY(s->openRegistration());
        QQuickItem* viewport = s->item("cardScroller");
        QQuickItem* submit = s->item("submitButton");
        // True only when the whole button lies within the scroller; a button partly cut off counts
        // as out of view. Both rectangles are mapped to the scene, since the button moves inside
        // the scrolled content.
        const auto inView = [&] {
            return viewport->mapRectToScene(viewport->boundingRect())
                .contains(submit->mapRectToScene(submit->boundingRect()));
        };
        // Establishes that the form is too tall for this window, without which the scrolling below
        // would prove nothing.
        QVERIFY(!inView());
        submit->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(inView());

        // An error line appearing above pushes the button down; it stays in view.
        s->form->setUsername(QStringLiteral("alex"));
        s->form->setEmail(QStringLiteral("alex@example.com"));
        s->form->setPassword(QStringLiteral("12345678"));
        const qreal before = submit->y();
        s->form->submit();
        QVERIFY(!s->form->formError().isEmpty());
        QTRY_VERIFY(submit->y() > before);
        // Not retried: once the button has moved, the scroll position must already have followed
        // it.
        QVERIFY(inView());

        // Focus on a field near the top scrolls the card back, which takes the button out of view
        // again.
        s->item("usernameField")->forceActiveFocus(Qt::BacktabFocusReason);
        QTRY_VERIFY(!inView());
    }

    // Nothing spills out of the window or out of its own box, and the pitch
    // never runs under the card, in both sizes the window is made for.
    void holdsAtTheWindowSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("language");
        // Two sizes, two modes and two languages give 8 rows, tagged like "900x600 login en". The
        // tag also names the saved picture.
        for (const QSize size : {QSize(900, 600), QSize(1280, 800)}) {
            for (const bool registering : {false, true}) {
                for (const char* language : {"en", "tr"}) {
                    QTest::addRow("%dx%d %s %s", size.width(), size.height(),
                                  registering ? "register" : "login", language)
                        << size << registering << QString::fromLatin1(language);
                }
            }
        }
    }

    void holdsAtTheWindowSizes() {
        QFETCH(QSize, size);
        QFETCH(bool, registering);
        QFETCH(QString, language);
        // Replaces the English set by init() before the screen is created, so all texts are laid
        // out in this language from the start.
        m_settings.setLocalePreference(language);
        auto s = show(size);
        QVERIFY(s);
        if (registering)
            QVERIFY(s->openRegistration());
        // The window system may apply the size late, and measuring before that would use the wrong
        // geometry.
        QTRY_COMPARE(s->view.rootObject()->size().toSize(), size);
        const QImage frame = s->settle();

        // Pictures are written only when the variable names a folder. Blanks in the tag become
        // dashes, so a row is saved as "900x600-login-en.png".
        if (const QString folder = qEnvironmentVariable("PARLEVO_LOGIN_SHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            frame.save(folder + u'/' +
                       QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') +
                       QStringLiteral(".png"));
        }
        const QRectF window(QPointF(0, 0), QSizeF(size));
        QQuickItem* card = s->item("loginCard");
        const QRectF cardArea = card->mapRectToScene(card->boundingRect());
        QVERIFY(window.contains(cardArea));
        // Only the longer registration form needs the card to scroll.
        QCOMPARE(s->item("cardScrollBar")->isVisible(), registering);
        QQuickItem* hero = s->item("hero");
        // The pitch is shown in the 1280-wide window and hidden in the 900-wide one.
        QCOMPARE(hero->isVisible(), size.width() >= 1280);
        if (hero->isVisible()) {
            // Measures what the children occupy and not the item's own box, so content that
            // overflows the box is noticed.
            const QRectF heroArea = hero->mapRectToScene(hero->childrenRect());
            QVERIFY(window.contains(heroArea));
            QVERIFY2(
                heroArea.right() <= cardArea.left(),
                qPrintable(QStringLiteral("%1 > %2").arg(heroArea.right()).arg(cardArea.left())));
        }

        // Walks the visible items with a list used as a stack. Starting at the content item takes
        // in everything the window draws, not just the card.
        QList<QQuickItem*> pending{s->view.contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeLast();
            // Skipping a hidden item skips its children too, as they are not added to the list.
            if (!item->isVisible())
                continue;
            // Children are queued before the text check below, since most containers have no text
            // of their own and would end the walk there.
            pending.append(item->childItems());
            const QString text = item->property("text").toString();
            if (!item->inherits("QQuickText") || text.isEmpty())
                continue;
            const QRectF area = item->mapRectToScene(item->boundingRect());
            QVERIFY2(area.left() >= 0 && area.right() <= size.width(), qPrintable(text));
            if (card->isAncestorOf(item))
                QVERIFY2(area.left() >= cardArea.left() && area.right() <= cardArea.right(),
                         qPrintable(text));
            // The width the text really needs, padding included. An item can keep its box inside
            // the card and still draw beyond it, which the position checks above would miss. One
            // pixel is allowed for rounding: in a box 120 wide, 121 passes and 122 fails.
            const qreal used = item->property("contentWidth").toReal() +
                               item->property("leftPadding").toReal() +
                               item->property("rightPadding").toReal();
            QVERIFY2(used <= item->width() + 1, qPrintable(text));
        }
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_app_login_screen.moc"
