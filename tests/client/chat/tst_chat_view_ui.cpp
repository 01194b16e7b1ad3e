#include "client/chat/Workspace.h"
#include "client/chat/chatview/ChannelChat.h"
#include "client/chat/composer/ComposerModel.h"
#include "client/chat/timeline/TimelineModel.h"
#include "client/desktop/ExternalLinkStore.h"
#include "tests/client/chat/ChatSession.h"
#include "tests/client/chat/QuickScene.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins are linked in and registered only when something refers to them; the import
// in kScene depends on this.
Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_ChatPlugin)

using namespace parlevo;

namespace {

const QByteArray kScene = R"(
import QtQuick
import Parlevo.Chat
ChatView {
    width: 900
    height: 700
}
)";

// What a reader sees of a rich text item.
QString shownText(const QQuickItem* text) {
    // The text property holds markup, so an ampersand stands there as an entity and a link has
    // tags around it. Parsing it first lets the cases compare with plain strings.
    QTextDocument document;
    document.setHtml(text->property("text").toString());
    return document.toPlainText();
}

} // namespace

// The chat view of the demo server's #general against the real service,
// driven from the keyboard.
class TestChatViewUi : public QObject {
    Q_OBJECT

    test::DevServiceProcess m_service{true};
    // Declared between the service and the scene, so the members are destroyed in the order scene,
    // session, service.
    std::unique_ptr<test::ChatSession> m_session;
    QString m_channelId;
    // The message the first case sent, and its token text.
    QString m_messageId;
    QString m_tokenText;
    test::QuickScene m_scene;

    // Dereferences without a check, so it may be called only after initTestCase has made the
    // session and before cleanupTestCase drops it.
    chat::ChannelChat& chat() const { return *m_session->workspace->chat(); }

    // QTest::keyClicks takes widgets only.
    void type(const QString& text) {
        // The keys go to the window, which passes them to the item with active focus, so a case
        // has to settle the focus first. toLatin1() gives 0 for a character outside Latin-1, which
        // limits what can be typed.
        for (const QChar c : text)
            QTest::keyClick(m_scene.window(), c.toLatin1());
    }

    QQuickItem* item(const QString& name) { return m_scene.item(name); }

private slots:
    // When a check in here fails, Qt Test runs none of the cases, so they can rely on the session,
    // the open channel and the loaded scene.
    void initTestCase() {
        QVERIFY(m_service.start());
        m_session = test::signInSession(m_service, QStringLiteral("ada"));
        m_session->client->context->registerQmlTypes();
        const QString serverId = m_session->open(QStringLiteral("Parlevo Studio"));
        QVERIFY(!serverId.isEmpty());
        m_channelId = m_session->channelId(serverId, QStringLiteral("general"));
        QVERIFY(!m_channelId.isEmpty());
        m_session->workspace->openChannel(m_channelId);
        // Waiting for the channel id first matters: isLoading() alone could still be false because
        // the loading has not begun.
        QTRY_COMPARE(chat().channelIdText(), m_channelId);
        QTRY_VERIFY(!chat().isLoading());

        // An empty result means the scene loaded; otherwise it is the text to print. The workspace
        // is passed as a plain QObject pointer and stays owned by the session.
        const QString failed =
            m_scene.load(kScene,
                         {{QStringLiteral("workspace"),
                           QVariant::fromValue<QObject*>(m_session->workspace.get())}},
                         {900, 700});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() {
        // The scene goes first because its items refer to the workspace, which dies with the
        // session.
        m_scene.reset();
        m_session.reset();
    }

    // A mention picked from the suggestions with the keyboard goes out as
    // its token and comes back into the list as "@" and the label.
    void aPickedMentionIsSentAsItsToken() {
        chat::ComposerModel& composer = *chat().composer();
        QQuickItem* input = item(QStringLiteral("composerInput"));
        QVERIFY(input);
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());

        type(QStringLiteral("@gr"));
        QTRY_VERIFY(composer.suggestionsVisible());
        QVERIFY(item(QStringLiteral("suggestions")));
        // Gives the row of the label in the current suggestions, or -1. Other names may match "gr"
        // too, so the row is looked up and not taken to be 0.
        const auto graceAt = [&] {
            const QVariantList items = composer.mentionItems();
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (items[i].toMap().value("label").toString() == "Grace Hopper")
                    return int(i);
            }
            return -1;
        };
        const int grace = graceAt();
        QVERIFY(grace >= 0);
        const QString graceId = composer.mentionItems()[grace].toMap().value("id").toString();
        // From highlight 0 to a row 2 this sends Down twice, and for row 0 not at all. The
        // comparison after it catches a highlight that began beyond the row.
        while (composer.highlightedIndex() < grace)
            QTest::keyClick(m_scene.window(), Qt::Key_Down);
        QCOMPARE(composer.highlightedIndex(), grace);
        // Return picks while the suggestions are open and sends once they are closed. The wait for
        // them to close keeps the second Return from being taken as another pick.
        QTest::keyClick(m_scene.window(), Qt::Key_Return);
        QTRY_VERIFY(!composer.suggestionsVisible());
        QVERIFY(composer.text().startsWith("@Grace Hopper"));
        QCOMPARE(input->property("text").toString(), composer.text());

        // No space is typed before "review", yet the expected token text has one there: the pick
        // has to add it after the label.
        type(QStringLiteral("review please"));
        // With the id 42 the composer shows "@Grace Hopper review please" while tokenText() gives
        // "<@42> review please".
        const QString token = "<@" + graceId + ">";
        QCOMPARE(composer.tokenText(), token + " review please");
        QTest::keyClick(m_scene.window(), Qt::Key_Return);
        QTRY_VERIFY(composer.text().isEmpty());
        QTRY_COMPARE(input->property("text").toString(), QString());

        // The send is under way once the text area is empty.
        QString messageId;
        // QTRY_VERIFY evaluates the lambda again on each try, so each try makes a new request. The
        // message is found by its content because its id is not known yet.
        QTRY_VERIFY([&] {
            const auto page = m_service.call("GET", "/api/channels/" + m_channelId + "/messages",
                                             {}, m_session->accessToken);
            for (const QJsonValue& message : page.json.toObject().value("messages").toArray()) {
                if (message.toObject().value("content").toString() == token + " review please")
                    messageId = message.toObject().value("id").toString();
            }
            return !messageId.isEmpty();
        }());

        // The service having the message does not mean the list has it, so the row is awaited
        // before its item is looked up.
        QTRY_VERIFY(chat().timeline()->rowOf(messageId) >= 0);
        QQuickItem* shown = item("messageText:" + messageId);
        QVERIFY(shown);
        QCOMPARE(shownText(shown), QStringLiteral("@Grace Hopper review please"));
        // Stored last: a failed check above returns from the case early and leaves both members
        // empty.
        m_messageId = messageId;
        m_tokenText = token + " review please";
    }

    // The own message edited in place keeps its mention as the token; Enter
    // saves and closes the editor.
    void anEditKeepsTheMention() {
        // Fails here when the mention case did not get to its end or was not run.
        QVERIFY(!m_messageId.isEmpty());
        // A row's actions are made while the pointer is over it; the list
        // may still be settling, so the pointer follows the row.
        QQuickItem* edit = nullptr;
        QTRY_VERIFY([&] {
            QTest::mouseMove(m_scene.window(),
                             test::QuickScene::pointOn(m_scene.find("messageText:" + m_messageId)));
            // Looked up anew on each try, since the button may not exist until the pointer has
            // reached the row.
            edit = m_scene.find("edit:" + m_messageId);
            return edit != nullptr && edit->isVisible();
        }());
        // Emitting the signal directly needs no position, so a row that still moves cannot make
        // the click miss.
        QVERIFY(QMetaObject::invokeMethod(edit, "clicked"));
        // Made for the edit, and gone with it.
        QPointer<QQuickItem> editor = item("editor:" + m_messageId);
        QVERIFY(editor);
        // The test never focuses the editor itself; without the focus the typed text would go to
        // another item.
        QTRY_VERIFY(editor->hasActiveFocus());
        QCOMPARE(editor->property("text").toString(),
                 QStringLiteral("@Grace Hopper review please"));

        // The cursor is not moved before typing, so the expected ending also requires the editor
        // to open with it after the last character.
        type(QStringLiteral(" now"));
        QTest::keyClick(m_scene.window(), Qt::Key_Return);
        // A QPointer turns null when its object is destroyed, so this waits for the editor to be
        // deleted, not merely hidden.
        QTRY_VERIFY(editor.isNull());

        QTRY_VERIFY([&] {
            const auto page = m_service.call("GET", "/api/channels/" + m_channelId + "/messages",
                                             {}, m_session->accessToken);
            for (const QJsonValue& message : page.json.toObject().value("messages").toArray()) {
                // Matched by id this time, since an edit keeps it. While the old content is still
                // stored this gives false and the request is repeated.
                if (message.toObject().value("id").toString() == m_messageId)
                    return message.toObject().value("content").toString() == m_tokenText + " now";
            }
            return false;
        }());
        QQuickItem* shown = item("messageText:" + m_messageId);
        QVERIFY(shown);
        QTRY_COMPARE(shownText(shown),
                     "@Grace Hopper review please now " + m_session->text("chat.edited"));
    }

    // A web address in a message opens only through the confirmation, by
    // pointer on the link or from the row's keyboard-reachable button.
    void linksAskFirst() {
        const desktop::ExternalLinkStore& links = m_session->client->context->externalLinks();
        // The ampersand has to survive the markup, and the full stop added when sending has to be
        // shown but stay out of the link: the pending url is compared with the address alone.
        const QString address = QStringLiteral("https://parlevo.app/docs?a=1&b=2");
        QVERIFY(QCoro::waitFor(chat().sendMessage(address + ".", address + ".", {})));
        QString messageId;
        // messageId is overwritten on each try and may name an older message until the last row
        // has the sent content.
        QTRY_VERIFY([&] {
            const int count = chat().timeline()->count();
            const QModelIndex last = chat().timeline()->index(count - 1);
            messageId = last.data(chat::TimelineModel::MessageIdRole).toString();
            return last.data(chat::TimelineModel::ContentRole).toString() == address + ".";
        }());
        QQuickItem* shown = item("messageText:" + messageId);
        QQuickItem* list = item("messageList");
        QVERIFY(shown);
        QCOMPARE(shownText(shown), address + ".");

        // The list follows the new message to the end.
        QTRY_VERIFY(shown->mapToItem(list, QPointF(0, shown->height())).y() <= list->height());
        // The message begins with the address, so a point 6 pixels from the left edge lies on the
        // link. mouseClick takes window coordinates, hence mapToScene().
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {},
                          shown->mapToScene({6, shown->height() / 2}).toPoint());
        QTRY_VERIFY(links.pendingLink());
        QCOMPARE(links.pendingLink()->url, address);
        // Cleared so that the check after the button cannot pass on the link left by the pointer.
        m_session->client->context->externalLinks().clearPendingLink();

        QQuickItem* button = item("links:" + messageId);
        QVERIFY(button);
        // The handler runs within invokeMethod, so the pending link can be checked at once without
        // polling.
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QVERIFY(links.pendingLink());
        QCOMPARE(links.pendingLink()->url, address);
        m_session->client->context->externalLinks().clearPendingLink();
    }

    // Reaching the top loads the older page without moving what the reader
    // looks at; End brings the newest message back into view.
    void olderPagesKeepThePlace() {
        QQuickItem* list = item(QStringLiteral("messageList"));
        QVERIFY(list);
        // The demo channel has to hold more messages than the first page, or there would be
        // nothing older to load.
        QVERIFY(chat().hasMore());
        const int before = chat().timeline()->count();
        // Near the top, but not at it, so that a jump would show.
        list->setProperty("contentY", list->property("originY").toReal() + 150);
        // Gives the list time to create and place its rows at the new position before indexAt is
        // asked.
        QTest::qWait(50);
        int topRow = -1;
        // indexAt takes content coordinates, so contentY is added: the point is one pixel below
        // the visible top edge, in the middle of the width. It gives -1 where no row lies.
        QVERIFY(QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, topRow),
                                          Q_ARG(qreal, list->width() / 2),
                                          Q_ARG(qreal, list->property("contentY").toReal() + 1)));
        QVERIFY(topRow >= 0);
        // The id is kept, not the row: with 50 older messages put in front, row 3 becomes row 53.
        const QString topId =
            chat().timeline()->index(topRow).data(chat::TimelineModel::MessageIdRole).toString();
        QQuickItem* topText = item("messageText:" + topId);
        QVERIFY(topText);
        const qreal topY = topText->mapToItem(list, QPointF()).y();

        // Moves from 150 to 50 below the origin, close enough to the top to ask for the older
        // page. Scrolling up by 100 moves the content down by 100, which is why topY + 100 is
        // expected below.
        list->setProperty("contentY", list->property("contentY").toReal() - 100);
        QTRY_VERIFY(chat().timeline()->count() > before);
        QTRY_VERIFY(!chat().isLoadingOlder());
        QTest::qWait(50);
        // Looked up again because the list may have replaced the row's item while the page was
        // inserted.
        topText = item("messageText:" + topId);
        QVERIFY(topText);
        // With topY at -20 the text has to stand between 78 and 82; a jump by the height of the
        // new rows would be far outside.
        QVERIFY2(std::abs(topText->mapToItem(list, QPointF()).y() - (topY + 100)) < 2,
                 qPrintable(QString::number(topText->mapToItem(list, QPointF()).y()) + " vs " +
                            QString::number(topY + 100)));

        QQuickItem* present = item(QStringLiteral("jumpToPresent"));
        QVERIFY(present);
        list->forceActiveFocus();
        QTest::keyClick(m_scene.window(), Qt::Key_End);
        QTRY_VERIFY(!present->isVisible());
        // Counted after the paging, as the older messages have moved the last row.
        const int last = chat().timeline()->count() - 1;
        const QString lastId =
            chat().timeline()->index(last).data(chat::TimelineModel::MessageIdRole).toString();
        QQuickItem* lastText = item("messageText:" + lastId);
        QVERIFY(lastText);
        QTRY_VERIFY(lastText->mapToItem(list, QPointF(0, lastText->height())).y() <=
                    list->height());
    }

    // The newest row growing in place (here an edit to many lines) keeps
    // the reader at the end.
    void aGrowingLastRowStaysInView() {
        QVERIFY(QCoro::waitFor(chat().sendMessage("short", "short", {})));
        QString messageId;
        QTRY_VERIFY([&] {
            const QModelIndex last = chat().timeline()->index(chat().timeline()->count() - 1);
            messageId = last.data(chat::TimelineModel::MessageIdRole).toString();
            return last.data(chat::TimelineModel::ContentRole).toString() == u"short";
        }());
        QQuickItem* list = item("messageList");
        QQuickItem* shown = item("messageText:" + messageId);
        QVERIFY(shown);
        QTRY_VERIFY(shown->mapToItem(list, QPointF(0, shown->height())).y() <= list->height());
        const qreal before = shown->height();

        QStringList lines;
        for (int line = 1; line <= 12; ++line)
            lines << QStringLiteral("line %1").arg(line);
        QVERIFY(QCoro::waitFor(chat().edit(messageId, lines.join(u'\n'))));
        QTRY_VERIFY(shown->height() > before * 4);
        QTRY_VERIFY(!list->property("settling").toBool() &&
                    shown->mapToItem(list, QPointF(0, shown->height())).y() <= list->height());
    }

    // The composer's emoji button offers the unicode emoji (no custom ones:
    // a message has no text for them); a choice goes in at the caret, and
    // nothing is reacted to.
    void theEmojiButtonTypesAnEmoji() {
        chat::ComposerModel& composer = *chat().composer();
        QQuickItem* input = item(QStringLiteral("composerInput"));
        QVERIFY(input);
        input->forceActiveFocus();
        type(QStringLiteral("hi "));
        QTRY_COMPARE(composer.text(), QStringLiteral("hi "));
        QQuickItem* button = item(QStringLiteral("composerEmoji"));
        QVERIFY(button);
        QTest::mouseClick(
            m_scene.window(), Qt::LeftButton, {},
            button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
        QQuickItem* choice = item(QStringLiteral("pickEmoji:🎉"));
        QVERIFY(choice);
        QVERIFY(!m_scene.shown(QStringLiteral("pickerCustom")));
        QTest::mouseClick(
            m_scene.window(), Qt::LeftButton, {},
            choice->mapToScene({choice->width() / 2, choice->height() / 2}).toPoint());
        QTRY_COMPARE(composer.text(), QStringLiteral("hi 🎉"));
        QTRY_VERIFY(input->hasActiveFocus());
        QVERIFY(!m_scene.shown(QStringLiteral("reactionPicker")));
        composer.setText(QString(), 0);
        input->setProperty("text", QString());
    }
};

// Creates an application with GUI support, which the window and its input events need.
QTEST_MAIN(TestChatViewUi)
#include "tst_chat_view_ui.moc"
