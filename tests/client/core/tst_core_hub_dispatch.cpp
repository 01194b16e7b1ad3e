#include "client/core/HubEventDispatcher.h"
#include "tests/client/core/HubHarness.h"
#include "tests/client/core/ScriptedHub.h"

#include <QLoggingCategory>
#include <QTest>

using namespace parlevo;

namespace {

QLoggingCategory::CategoryFilter defaultFilter = nullptr;

// The test runner silences debug lines; the unknown-event line is the
// behaviour under test, so its category stays on.
void keepEventLines(QLoggingCategory* category) {
    if (defaultFilter)
        defaultFilter(category);
    if (qstrcmp(category->categoryName(), "parlevo.core.hub.events") == 0)
        category->setEnabled(QtDebugMsg, true);
}

} // namespace

// Hub events reach their handlers only with the payload those handlers read;
// typing entries replace and expire; own bans and removed servers leave the
// server's hub group.
class TestHubDispatch : public QObject {
    Q_OBJECT

private:
    struct Fixture {
        test::ScriptedHub peer;
        test::HubHarness client{peer.origin()};
        core::HubEventDispatcher dispatcher{client.hub, client.store, client.session,
                                            client.storage, core::HubEventDispatcher::Options{50}};

        Fixture() {
            const QJsonObject user{{QStringLiteral("id"), QStringLiteral("me")},
                                   {QStringLiteral("username"), QStringLiteral("ada")}};
            client.signIn(
                {QStringLiteral("me"), QStringLiteral("token"), QStringLiteral("refresh"), user});
        }
        void send(const QString& name, const QJsonObject& payload) {
            dispatcher.dispatch(name, QJsonArray{payload});
        }
    };

    static QJsonObject typing(const QString& user, const QString& name) {
        return {{QStringLiteral("channelId"), QStringLiteral("c1")},
                {QStringLiteral("userId"), user},
                {QStringLiteral("username"), user},
                {QStringLiteral("displayName"), name}};
    }

private Q_SLOTS:
    void initTestCase() { defaultFilter = QLoggingCategory::installFilter(keepEventLines); }

    void malformedAndUnknownEventsChangeNothing() {
        Fixture f;
        QCOMPARE(core::HubEventDispatcher::eventNames().size(), 33);
        const QList<QJsonArray> malformed{
            {},
            {QStringLiteral("text")},
            {QJsonArray{}},
            {QJsonObject{{QStringLiteral("channelId"), 5}, {QStringLiteral("userId"), true}}}};
        for (const QString& name : core::HubEventDispatcher::eventNames())
            for (const QJsonArray& arguments : malformed)
                if (name != u"PlatformAccessRevoked")
                    f.dispatcher.dispatch(name, arguments);
        QVERIFY(f.client.store.typingMap().isEmpty());
        QVERIFY(f.client.session.isAuthenticated());

        // The one event that reads nothing signs out whatever it carries.
        f.dispatcher.dispatch(QStringLiteral("PlatformAccessRevoked"), {});
        QTRY_VERIFY(!f.client.session.isAuthenticated());

        QTest::ignoreMessage(QtDebugMsg, "[signalr] Unknown event ignored: Bogus");
        f.dispatcher.dispatch(QStringLiteral("Bogus"), QJsonArray{QJsonObject{}});
    }

    void typingReplacesAndExpires() {
        Fixture f;
        f.send(QStringLiteral("TypingStarted"), typing("u1", "One"));
        f.send(QStringLiteral("TypingStarted"), typing("u2", "Two"));
        f.send(QStringLiteral("TypingStarted"), typing("u1", "One again"));
        const QList<core::TypingEntry> entries = f.client.store.typing(QStringLiteral("c1"));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).userId, QStringLiteral("u2"));
        QCOMPARE(entries.at(1).displayName, QStringLiteral("One again"));

        f.send(QStringLiteral("ConversationTypingStarted"),
               {{QStringLiteral("conversationId"), QStringLiteral("d1")},
                {QStringLiteral("userId"), QStringLiteral("u3")},
                {QStringLiteral("username"), QStringLiteral("three")},
                {QStringLiteral("displayName"), QStringLiteral("Three")}});
        QCOMPARE(f.client.store.typing(QStringLiteral("d1")).value(0).channelId,
                 QStringLiteral("d1"));
        QTRY_VERIFY(f.client.store.typingMap().isEmpty());
    }

    void ownBansAndRemovedServersLeaveTheGroup_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("own active ban") << "ServerBanStateChanged"
                                        << "me" << true << true;
        QTest::newRow("own lifted ban") << "ServerBanStateChanged"
                                        << "me" << false << false;
        QTest::newRow("another member's ban") << "ServerBanStateChanged"
                                              << "other" << true << false;
        QTest::newRow("server removed") << "ServerRemoved"
                                        << "" << false << true;
    }

    void ownBansAndRemovedServersLeaveTheGroup() {
        QFETCH(QString, event);
        QFETCH(QString, user);
        QFETCH(bool, active);
        QFETCH(bool, leaves);
        Fixture f;
        QVERIFY(test::run(f.client.hub.joinServer(QStringLiteral("s1"))));
        QTRY_COMPARE(f.client.hub.joinedServerIds(), QSet<QString>{"s1"});
        QSignalSpy lost(&f.dispatcher, &core::HubEventDispatcher::serverLost);
        f.send(event, {{QStringLiteral("serverId"), QStringLiteral("s1")},
                       {QStringLiteral("userId"), user},
                       {QStringLiteral("isActive"), active}});
        QCOMPARE(lost.count(), leaves ? 1 : 0);
        if (leaves)
            QTRY_COMPARE(f.peer.calls.value(1), QStringLiteral("LeaveServer s1"));
        // A sync after the event shows whether the server is still wanted.
        QVERIFY(test::run(f.client.hub.startSignalR()));
        QCOMPARE(f.client.hub.joinedServerIds().isEmpty(), leaves);
        QVERIFY(test::run(f.client.hub.stopSignalR()));
    }

    // SignalR matches method names whatever their case, so a service that
    // spells an event differently is still understood; the stores see the
    // one spelling.
    void eventsFromTheConnectionReachTheStores_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("as bound") << QByteArray("TypingStarted");
        QTest::newRow("lower case") << QByteArray("typingstarted");
        QTest::newRow("upper case") << QByteArray("TYPINGSTARTED");
    }

    void eventsFromTheConnectionReachTheStores() {
        QFETCH(QByteArray, target);
        Fixture f;
        QSignalSpy dispatched(&f.dispatcher, &core::HubEventDispatcher::eventDispatched);
        QVERIFY(test::run(f.client.hub.startSignalR()));
        f.peer.send(R"({"type":1,"target":")" + target +
                    R"(","arguments":[{"channelId":"c9",)"
                    R"("userId":"u1","username":"one","displayName":"One"}]})"
                    "\x1e");
        QTRY_COMPARE(f.client.store.typing(QStringLiteral("c9")).size(), 1);
        QCOMPARE(dispatched.count(), 1);
        QCOMPARE(dispatched.first().first().toString(), u"TypingStarted");
        QVERIFY(test::run(f.client.hub.stopSignalR()));
    }
};

QTEST_GUILESS_MAIN(TestHubDispatch)
#include "tst_core_hub_dispatch.moc"
