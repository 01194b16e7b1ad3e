#include "client/chat/Workspace.h"
#include "client/chat/attachments/StagedFiles.h"
#include "client/chat/chatview/ChannelChat.h"
#include "client/chat/messageactions/ReportDialog.h"
#include "client/chat/messageactions/SearchPanel.h"
#include "client/chat/reactions/ReactionController.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/chat/timeline/TimelineModel.h"
#include "client/core/hub/HubClient.h"
#include "tests/client/chat/ChatSession.h"
#include "tests/client/chat/QuickScene.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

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

chat::ChannelChat& chatOf(const test::ChatSession& session) {
    return *session.workspace->chat();
}

// The loaded message with this content, or null.
const core::Message* find(const test::ChatSession& session, const QString& content) {
    const chat::MessageStore& store = session.client->chat->messages();
    const QString channelId = chatOf(session).channelIdText();
    for (int row = 0; row < store.count(channelId); ++row) {
        if (store.at(channelId, row).content == content)
            return &store.at(channelId, row);
    }
    return nullptr;
}

// The reactions of the loaded message with this content, as "key:count"
// with a "*" for the user's own.
QString reactionsOf(const test::ChatSession& session, const QString& content) {
    const core::Message* message = find(session, content);
    QStringList out;
    for (const core::MessageReaction& r :
         message ? message->reactions : QList<core::MessageReaction>())
        out.append(r.key + u':' + QString::number(r.count) + (r.reactedByCurrentUser ? "*" : ""));
    return out.join(u' ');
}

} // namespace

// The message extras of the chat view against the real service, with two
// people in the studio's #releases: ada, the owner, drives the view with the
// mouse and the keyboard; katherine, a member, acts beside her through her
// own client.
class TestChatExtrasUi : public QObject {
    Q_OBJECT

    test::DevServiceProcess m_service{true};
    QTemporaryDir m_files;
    std::unique_ptr<test::ChatSession> m_ada;
    std::unique_ptr<test::ChatSession> m_katherine;
    test::QuickScene m_scene;

    chat::ChannelChat& chat() const { return chatOf(*m_ada); }
    QQuickWindow* window() const { return m_scene.window(); }
    QQuickItem* item(const QString& name) { return m_scene.item(name); }

    std::unique_ptr<test::ChatSession> openChannel(const QString& username) {
        auto session = test::signInSession(m_service, username);
        const QString serverId = session->open(QStringLiteral("Parlevo Studio"));
        const QString channelId = session->channelId(serverId, QStringLiteral("releases"));
        session->workspace->openChannel(channelId);
        chat::ChannelChat& opened = chatOf(*session);
        const bool ready = QTest::qWaitFor([&] {
            return opened.channelIdText() == channelId && !opened.isLoading() &&
                   session->client->context->hub().joinedChannelId() == channelId;
        });
        return ready && !channelId.isEmpty() ? std::move(session) : nullptr;
    }

    // Sent by `author`; its id once ada's view has the message.
    QString post(test::ChatSession& author, const QString& content) {
        if (!QCoro::waitFor(chatOf(author).sendMessage(content, content, {})))
            return {};
        const core::Message* seen = nullptr;
        const bool arrived =
            QTest::qWaitFor([&] { return (seen = find(*m_ada, content)) != nullptr; });
        return arrived ? seen->id : QString();
    }

    // QTest::keyClicks takes widgets only.
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    // A click on the item; one in the message list is brought into its view
    // first (the last row grows below the end when a part is added to it).
    void click(QQuickItem* target) {
        QQuickItem* list = m_scene.find(QStringLiteral("messageList"));
        if (target != nullptr && list != nullptr && list->isAncestorOf(target)) {
            const QRectF shown = target->mapRectToItem(list, target->boundingRect());
            const qreal below = shown.bottom() - list->height();
            const qreal above = -shown.top();
            const qreal contentY = list->property("contentY").toReal();
            if (below > 0)
                list->setProperty("contentY", contentY + below);
            else if (above > 0)
                list->setProperty("contentY", contentY - above);
            window()->grabWindow();
        }
        QTest::mouseClick(window(), Qt::LeftButton, {}, test::QuickScene::pointOn(target));
    }

    // A row's action button: the actions are made while the pointer is over
    // the row, which may still be settling, so the pointer follows it.
    QQuickItem* action(const QString& name, const QString& messageId) {
        QQuickItem* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            window()->grabWindow();
            QTest::mouseMove(window(),
                             test::QuickScene::pointOn(m_scene.find("messageText:" + messageId)));
            found = m_scene.find(name + u':' + messageId);
            return found != nullptr && found->isVisible();
        });
        return shown ? found : nullptr;
    }

    // A popup of the view, by its object name.
    QObject* popup(const char* name) const {
        return window()->findChild<QObject*>(QLatin1StringView(name));
    }

    // The pill of one emoji under a message as "count*" ("*" for the
    // user's own), or empty while there is none.
    QString pill(const QString& messageId, const QString& emoji) {
        window()->grabWindow();
        const QQuickItem* shown = m_scene.find("reactionPill:" + messageId + u'/' + emoji);
        if (shown == nullptr || !shown->isVisible())
            return {};
        return QString::number(shown->property("count").toInt()) +
               (shown->property("own").toBool() ? "*" : "");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        m_ada = openChannel(QStringLiteral("ada"));
        m_katherine = openChannel(QStringLiteral("katherine"));
        QVERIFY(m_ada && m_katherine);
        m_ada->client->context->registerQmlTypes();
        const QString failed = m_scene.load(
            kScene,
            {{QStringLiteral("workspace"), QVariant::fromValue<QObject*>(m_ada->workspace.get())}},
            {900, 700});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() {
        m_scene.reset();
        m_katherine.reset();
        m_ada.reset();
    }

    // A reaction picked from the row's picker with the keyboard shows as the
    // user's own pill; katherine's joins it live, and a click on the pill
    // takes back only ada's.
    void aPickedReactionTogglesOnItsPill() {
        const QString id = post(*m_ada, QStringLiteral("react from the view"));
        QVERIFY(!id.isEmpty());
        QQuickItem* react = action(QStringLiteral("react"), id);
        QVERIFY(react);
        click(react);
        QObject* picker = popup("reactionPicker");
        QVERIFY(picker);
        QTRY_VERIFY(picker->property("opened").toBool());

        // 👍 is the fifth of the third row of eight.
        for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right,
                              Qt::Key_Right, Qt::Key_Right})
            QTest::keyClick(window(), Qt::Key(key));
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(!picker->property("visible").toBool());
        QTRY_COMPARE(pill(id, "👍"), "1*");

        QVERIFY(QCoro::waitFor(
            chatOf(*m_katherine).reactions()->toggle(id, core::ReactionKey::unicode("👍"))));
        QTRY_COMPARE(pill(id, "👍"), "2*");

        click(item("reactionPill:" + id + "/👍"));
        QTRY_COMPARE(pill(id, "👍"), "1");
        QTRY_COMPARE(reactionsOf(*m_katherine, "react from the view"), "👍:1*");
    }

    // Others' messages are reported from their row once; a second report of
    // the same message is refused with its own text. Own messages offer
    // none.
    void aReportGoesOnce() {
        const QString own = post(*m_ada, QStringLiteral("mine, not reportable"));
        QVERIFY(action(QStringLiteral("edit"), own));
        QVERIFY(!m_scene.shown("report:" + own));

        const QString id = post(*m_katherine, QStringLiteral("report me from the view"));
        QVERIFY(!id.isEmpty());
        QObject* dialog = popup("reportDialog");
        QVERIFY(dialog);
        const QStringList toasts{m_ada->text("chat.reportSent"),
                                 m_ada->text("chat.reportAlreadySent")};
        for (const QString& toast : toasts) {
            QQuickItem* report = action(QStringLiteral("report"), id);
            QVERIFY(report);
            click(report);
            QTRY_VERIFY(dialog->property("opened").toBool());
            QQuickItem* reason = item(QStringLiteral("reportReason"));
            QVERIFY(reason);
            QTRY_VERIFY(reason->hasActiveFocus());
            type(QStringLiteral("spam"));
            QCOMPARE(chat().report()->reason(), QStringLiteral("spam"));
            click(item(QStringLiteral("reportSubmit")));
            QTRY_VERIFY(!dialog->property("visible").toBool());
            QCOMPARE(m_ada->lastToast(), toast);
            QVERIFY(!chat().report()->isOpen());
        }
    }

    // A query typed into the header's box lists the message; choosing it
    // highlights the message and empties the box.
    void aSearchResultHighlightsItsMessage() {
        const QString id = post(*m_katherine, QStringLiteral("the quartzite build is signed"));
        QVERIFY(!id.isEmpty());
        post(*m_ada, QStringLiteral("noted"));
        QQuickItem* box = item(QStringLiteral("searchBox"));
        QVERIFY(box);
        click(box);
        QTRY_VERIFY(box->hasActiveFocus());
        type(QStringLiteral("quartzite"));
        QCOMPARE(chat().search()->query(), QStringLiteral("quartzite"));
        QVERIFY(item(QStringLiteral("searchPanel")));
        QQuickItem* result = item("searchResult:" + id);
        QVERIFY(result);
        QCOMPARE(chat().search()->count(), 1);

        click(result);
        QTRY_COMPARE(chat().highlightedMessageId(), id);
        const int row = chat().timeline()->rowOf(id);
        QVERIFY(row >= 0);
        QVERIFY(chat().timeline()->index(row).data(chat::TimelineModel::HighlightedRole).toBool());
        QTRY_COMPARE(box->property("text").toString(), QString());
        QVERIFY(!m_scene.shown(QStringLiteral("searchPanel")));
    }

    // A file chosen with the attach button shows as a chip; the send takes
    // it without text, and the message shows it as a thumbnail read through
    // its access address, which opens the preview.
    void aStagedImageBecomesATile() {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_files.filePath(QStringLiteral("view-shot.png"));
        QVERIFY(image.save(path, "PNG"));
        click(item(QStringLiteral("attachButton")));
        QObject* chooser = popup("filePicker");
        QVERIFY(chooser);
        QTRY_VERIFY(chooser->property("visible").toBool());
        // The chooser's own window: the file picked in it, then "Open".
        QObject* picked = nullptr;
        for (QObject* child : window()->findChildren<QObject*>()) {
            if (child->inherits("QQuickFileDialogImpl"))
                picked = child;
        }
        QVERIFY(picked);
        chooser->setProperty("currentFolder", QUrl::fromLocalFile(m_files.path()));
        picked->setProperty("selectedFile", QUrl::fromLocalFile(path));
        QVERIFY(QMetaObject::invokeMethod(picked, "accept"));
        QTRY_VERIFY(!chooser->property("visible").toBool());
        QVERIFY(item(QStringLiteral("stagedChip:view-shot.png")));

        QQuickItem* send = item(QStringLiteral("sendButton"));
        QVERIFY(send);
        QTRY_VERIFY(send->isEnabled());
        click(send);
        QTRY_COMPARE(chat().stagedFiles()->count(), 0);
        QTRY_VERIFY(!m_scene.shown(QStringLiteral("stagedChip:view-shot.png")));

        QString attachmentId;
        QTRY_VERIFY([&] {
            const chat::TimelineModel& timeline = *chat().timeline();
            const QVariantList files = timeline.index(timeline.count() - 1)
                                           .data(chat::TimelineModel::AttachmentsRole)
                                           .toList();
            if (files.size() != 1 ||
                files.first().toMap().value("fileName").toString() != "view-shot.png")
                return false;
            attachmentId = files.first().toMap().value("id").toString();
            return true;
        }());
        QQuickItem* tile = item("attachment:" + attachmentId);
        QVERIFY(tile);
        // The stored address is refused; the access address is not.
        QTRY_COMPARE(tile->property("imageStatus").toInt(), 1 /* Image.Ready */);

        click(tile);
        QObject* preview = popup("imagePreview");
        QVERIFY(preview);
        QTRY_VERIFY(preview->property("opened").toBool());
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!preview->property("visible").toBool());
    }
};

QTEST_MAIN(TestChatExtrasUi)
#include "tst_chat_extras_ui.moc"
