#include "client/chat/Workspace.h"
#include "client/chat/chatview/ChannelChat.h"
#include "client/chat/composer/ComposerModel.h"
#include "client/chat/timeline/TimelineModel.h"
#include "tests/client/chat/ChatSession.h"
#include "tests/client/chat/QuickScene.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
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

} // namespace

// The chat view of the demo server's #general against the real service,
// driven from the keyboard.
class TestChatViewUi : public QObject {
    Q_OBJECT

    test::DevServiceProcess m_service{true};
    std::unique_ptr<test::ChatSession> m_session;
    QString m_channelId;
    // The message the first case sent, and its token text.
    QString m_messageId;
    QString m_tokenText;
    test::QuickScene m_scene;

    chat::ChannelChat& chat() const { return *m_session->workspace->chat(); }

    // QTest::keyClicks takes widgets only.
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(m_scene.window(), c.toLatin1());
    }

    QQuickItem* item(const QString& name) { return m_scene.item(name); }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        m_session = test::signInSession(m_service, QStringLiteral("ada"));
        m_session->client->context->registerQmlTypes();
        const QString serverId = m_session->open(QStringLiteral("Parlevo Studio"));
        QVERIFY(!serverId.isEmpty());
        m_channelId = m_session->channelId(serverId, QStringLiteral("general"));
        QVERIFY(!m_channelId.isEmpty());
        m_session->workspace->openChannel(m_channelId);
        QTRY_COMPARE(chat().channelIdText(), m_channelId);
        QTRY_VERIFY(!chat().isLoading());

        const QString failed =
            m_scene.load(kScene,
                         {{QStringLiteral("workspace"),
                           QVariant::fromValue<QObject*>(m_session->workspace.get())}},
                         {900, 700});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() {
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
        while (composer.highlightedIndex() < grace)
            QTest::keyClick(m_scene.window(), Qt::Key_Down);
        QCOMPARE(composer.highlightedIndex(), grace);
        QTest::keyClick(m_scene.window(), Qt::Key_Return);
        QTRY_VERIFY(!composer.suggestionsVisible());
        QVERIFY(composer.text().startsWith("@Grace Hopper"));
        QCOMPARE(input->property("text").toString(), composer.text());

        type(QStringLiteral("review please"));
        const QString token = "<@" + graceId + ">";
        QCOMPARE(composer.tokenText(), token + " review please");
        QTest::keyClick(m_scene.window(), Qt::Key_Return);
        QTRY_VERIFY(composer.text().isEmpty());
        QTRY_COMPARE(input->property("text").toString(), QString());

        // The send is under way once the text area is empty.
        QString messageId;
        QTRY_VERIFY([&] {
            const auto page = m_service.call("GET", "/api/channels/" + m_channelId + "/messages",
                                             {}, m_session->accessToken);
            for (const QJsonValue& message : page.json.toObject().value("messages").toArray()) {
                if (message.toObject().value("content").toString() == token + " review please")
                    messageId = message.toObject().value("id").toString();
            }
            return !messageId.isEmpty();
        }());

        QTRY_VERIFY(chat().timeline()->rowOf(messageId) >= 0);
        QQuickItem* shown = item("messageText:" + messageId);
        QVERIFY(shown);
        QCOMPARE(shown->property("text").toString(), QStringLiteral("@Grace Hopper review please"));
        m_messageId = messageId;
        m_tokenText = token + " review please";
    }

    // The own message edited in place keeps its mention as the token; Enter
    // saves and closes the editor.
    void anEditKeepsTheMention() {
        QVERIFY(!m_messageId.isEmpty());
        QQuickItem* edit = item("edit:" + m_messageId);
        QVERIFY(edit);
        QVERIFY(QMetaObject::invokeMethod(edit, "clicked"));
        QQuickItem* editor = item("editor:" + m_messageId);
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasActiveFocus());
        QCOMPARE(editor->property("text").toString(),
                 QStringLiteral("@Grace Hopper review please"));

        type(QStringLiteral(" now"));
        QTest::keyClick(m_scene.window(), Qt::Key_Return);
        QTRY_VERIFY(!editor->isVisible());

        QTRY_VERIFY([&] {
            const auto page = m_service.call("GET", "/api/channels/" + m_channelId + "/messages",
                                             {}, m_session->accessToken);
            for (const QJsonValue& message : page.json.toObject().value("messages").toArray()) {
                if (message.toObject().value("id").toString() == m_messageId)
                    return message.toObject().value("content").toString() == m_tokenText + " now";
            }
            return false;
        }());
        QQuickItem* shown = item("messageText:" + m_messageId);
        QVERIFY(shown);
        QTRY_COMPARE(shown->property("text").toString(),
                     "@Grace Hopper review please now " + m_session->text("chat.edited"));
    }
};

QTEST_MAIN(TestChatViewUi)
#include "tst_chat_view_ui.moc"
