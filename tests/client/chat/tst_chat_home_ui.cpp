#include "client/chat/Workspace.h"
#include "client/chat/conversations/ConversationChat.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/chat/notifications/NotificationCenter.h"
#include "client/chat/notifications/NotificationStore.h"
#include "client/chat/servers/AddServerDialog.h"
#include "client/chat/social/PeopleModel.h"
#include "client/chat/social/SocialStore.h"
#include "client/chat/timeline/TimelineModel.h"
#include "client/chat/timeline/TimelineStore.h"
#include "tests/client/chat/ChatSession.h"
#include "tests/client/chat/QuickScene.h"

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

// The whole signed-in view, as the application shows it.
const QByteArray kScene = R"(
import QtQuick
import Parlevo.Chat
MainView {
    width: 1280
    height: 800
}
)";

} // namespace

// The home workspace of one person on screen, driven with the mouse and
// the keyboard, and a second person's client beside it, against the real
// service: a friendship, a conversation and a group, each seen from both
// sides.
class TestHomeUi : public QObject {
    Q_OBJECT

    test::DevServiceProcess m_service;
    test::DevServiceProcess::Account m_hanna;
    test::DevServiceProcess::Account m_omar;
    // Hanna's client is on screen; Omar's answers from its stores.
    std::unique_ptr<test::ChatSession> m_shown;
    std::unique_ptr<test::ChatSession> m_other;
    test::QuickScene m_scene;

    chat::Workspace& home() const { return *m_shown->workspace; }
    chat::SocialStore& social(const test::ChatSession& session) const {
        return *session.workspace->social();
    }

    // QTest::keyClicks takes widgets only.
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(m_scene.window(), c.toLatin1());
    }

    // A click in the middle of the item once it is shown.
    bool click(const QString& name) {
        QQuickItem* target = m_scene.item(name);
        if (target == nullptr)
            return false;
        const QPointF centre(target->width() / 2, target->height() / 2);
        QTest::mouseClick(m_scene.window(), Qt::LeftButton, {},
                          target->mapToScene(centre).toPoint());
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_service.start());
        m_hanna = m_service.signUp(QStringLiteral("hanna"));
        m_omar = m_service.signUp(QStringLiteral("omar"));
        m_shown = test::signInSession(m_service, m_hanna);
        m_other = test::signInSession(m_service, m_omar);
        m_shown->client->context->registerQmlTypes();
        home().showHome();
        QCOMPARE(home().region(), chat::Workspace::Region::Friends);

        const QString failed = m_scene.load(
            kScene, {{QStringLiteral("workspace"), QVariant::fromValue<QObject*>(&home())}},
            {1280, 800});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    void cleanupTestCase() {
        m_scene.reset();
        m_other.reset();
        m_shown.reset();
    }

    // Nothing to show yet: the centre holds the friends overview. A request
    // sent from its search reaches the other person at once; their accept
    // makes both friends, and the overview lists the new friend.
    void aFriendRequestFromThePanel() {
        QVERIFY(m_scene.item(QStringLiteral("conversationEmptyPanel")));
        QVERIFY(click(QStringLiteral("friendsTab:4")));
        QQuickItem* search = m_scene.item(QStringLiteral("userSearch"));
        QVERIFY(search);
        search->forceActiveFocus();
        QTRY_VERIFY(search->hasActiveFocus());
        type(QStringLiteral("omar"));
        QVERIFY(click("sendRequest:" + m_omar.id));

        chat::SocialStore& theirs = social(*m_other);
        QTRY_COMPARE(theirs.incomingCount(), 1);
        QCOMPARE(social(*m_shown).outgoingCount(), 1);
        QTRY_COMPARE(m_shown->lastToast(), m_shown->text("social.toast.friendRequestSent"));
        const QString request =
            theirs.incomingModel()->index(0).data(chat::PeopleModel::FriendshipIdRole).toString();
        QVERIFY(QCoro::waitFor(theirs.acceptFriendRequest(request)));
        QCOMPARE(theirs.friendCount(), 1);

        QTRY_COMPARE(social(*m_shown).friendCount(), 1);
        QCOMPARE(social(*m_shown).outgoingCount(), 0);
        QVERIFY(click(QStringLiteral("friendsTab:0")));
        QVERIFY(m_scene.item("person:" + m_omar.id));
        QTRY_COMPARE(m_scene.find(QStringLiteral("friendsTab:0"))->property("text").toString(),
                     m_shown->text("social.friendsSidebar.kicker") + " 1");
    }

    // From the friend's row to the conversation: the message typed and sent
    // with Enter reaches the friend, and the friend's answer shows in the
    // view.
    void aMessageFromTheConversationView() {
        QVERIFY(click("message:" + m_omar.id));
        chat::ConversationChat& view = *home().conversation();
        QTRY_VERIFY(!view.isEmpty());
        QQuickItem* input = m_scene.item(QStringLiteral("conversationInput"));
        QVERIFY(input);
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        type(QStringLiteral("hello omar"));
        QTest::keyClick(m_scene.window(), Qt::Key_Return);
        QTRY_COMPARE(input->property("text").toString(), QString());
        QTRY_VERIFY(!view.conversationIdText().isEmpty() && view.timeline()->count() == 1);
        const QString conversationId = view.conversationIdText();

        chat::ConversationStore& theirs = *m_other->workspace->conversations();
        QTRY_VERIFY(theirs.conversation(conversationId));
        theirs.selectConversation(conversationId);
        m_other->workspace->showHome();
        chat::ConversationChat& theirView = *m_other->workspace->conversation();
        QTRY_VERIFY(!theirView.isLoading() && theirView.timeline()->count() == 1);
        QCOMPARE(theirView.timeline()->index(0).data(chat::TimelineModel::ContentRole).toString(),
                 "hello omar");

        QTRY_COMPARE(m_other->client->context->hub().joinedConversationId().value_or(QString()),
                     conversationId);
        theirView.textEdited(QStringLiteral("hi hanna"));
        QVERIFY(QCoro::waitFor(theirView.sendMessage()));
        QTRY_COMPARE(view.timeline()->count(), 2);
        const QString answer = view.timeline()->messageIdAt(1);
        QQuickItem* shown = m_scene.item("conversationText:" + answer);
        QVERIFY(shown);
        QCOMPARE(shown->property("text").toString(), QStringLiteral("hi hanna"));
        QVERIFY(m_scene.item("inboxEntry:" + conversationId));
    }

    // A group made in the picker: the friend ticked, a name typed; it shows
    // in the inbox, opens, and reaches the friend.
    void aGroupFromThePicker() {
        QVERIFY(click(QStringLiteral("contactCreateGroup")));
        QQuickItem* confirm = m_scene.item(QStringLiteral("groupPickerConfirm"));
        QVERIFY(confirm);
        QVERIFY(!confirm->isEnabled());
        QVERIFY(click("pick:" + m_omar.id));
        QTRY_VERIFY(confirm->isEnabled());
        QQuickItem* name = m_scene.item(QStringLiteral("groupName"));
        QVERIFY(name);
        name->forceActiveFocus();
        QTRY_VERIFY(name->hasActiveFocus());
        type(QStringLiteral("Road trip"));
        QVERIFY(click(QStringLiteral("groupPickerConfirm")));

        chat::ConversationStore& mine = *home().conversations();
        QString groupId;
        QTRY_VERIFY([&] {
            for (const core::ConversationSummary& conversation : mine.conversations()) {
                if (conversation.name.value_or(QString()) == u"Road trip")
                    groupId = conversation.id;
            }
            return !groupId.isEmpty();
        }());
        QVERIFY(m_scene.item("inboxEntry:" + groupId));
        QTRY_VERIFY(!m_scene.shown(QStringLiteral("groupPicker")));
        QCOMPARE(home().conversation()->conversationIdText(), groupId);
        QCOMPARE(m_scene.item(QStringLiteral("conversationTitle"))->property("title").toString(),
                 QStringLiteral("Road trip"));
        QTRY_VERIFY(m_other->workspace->conversations()->conversation(groupId));
    }
    // Omar's accept left Hanna a notification: the launcher shows its badge,
    // opens the centre with the entry, Escape closes it, and marking all
    // read clears the badge.
    void theNotificationCentre() {
        chat::NotificationCenter& center = *home().notificationCenter();
        QTRY_VERIFY(center.hasUnread());
        QVERIFY(m_scene.item(QStringLiteral("notificationBadge")));
        QVERIFY(click(QStringLiteral("notificationLauncher")));
        QTRY_VERIFY(center.isOpen());
        const QString newest = center.entries()->entries().first().id;
        QVERIFY(m_scene.item("notification:" + newest));
        QVERIFY(m_scene.item(QStringLiteral("notificationUnreadChip")));
        if (const QString shot = qEnvironmentVariable("PARLEVO_SCREENSHOT_DIR"); !shot.isEmpty())
            m_scene.window()->grabWindow().save(shot + QStringLiteral("/notification-centre.png"));
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!center.isOpen());

        QVERIFY(click(QStringLiteral("notificationLauncher")));
        QTRY_VERIFY(center.isOpen());
        QVERIFY(click(QStringLiteral("notificationMarkAll")));
        QTRY_VERIFY(!m_scene.shown(QStringLiteral("notificationBadge")));
        QVERIFY(!m_scene.shown(QStringLiteral("notificationUnreadChip")));
        QVERIFY(click(QStringLiteral("notificationClose")));
        QTRY_VERIFY(!center.isOpen());
    }
    // The rail's "+" opens the add-server dialog on its create tab; Escape
    // closes it.
    void theAddServerDialogFromTheRail() {
        QVERIFY(click(QStringLiteral("addServerButton")));
        QTRY_VERIFY(home().addServer()->isOpen());
        QVERIFY(m_scene.item(QStringLiteral("addServerField")));
        QVERIFY(!m_scene.item(QStringLiteral("addServerSubmit"))->isEnabled());
        type(QStringLiteral("Crew"));
        QTRY_COMPARE(home().addServer()->name(), QStringLiteral("Crew"));
        QVERIFY(m_scene.item(QStringLiteral("addServerSubmit"))->isEnabled());
        if (const QString shot = qEnvironmentVariable("PARLEVO_SCREENSHOT_DIR"); !shot.isEmpty())
            m_scene.window()->grabWindow().save(shot + QStringLiteral("/add-server.png"));
        QTest::keyClick(m_scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!home().addServer()->isOpen());
    }
};

QTEST_MAIN(TestHomeUi)
#include "tst_chat_home_ui.moc"
