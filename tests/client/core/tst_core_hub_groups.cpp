/*
 * Runs the hub client against a scripted peer and checks which invocations reach the peer, in
 * which order, and what status the client's store ends in. Each test builds its own Fixture, which
 * signs a user in before the client is used. The peer keeps the invocations in calls and can be
 * told to refuse, hold or drop connections or to fail named methods. The client's side is read
 * back through the store, the joined ids and the event signal. Some tests start the connection
 * themselves, others let a join bring it up and poll until the result shows.
 */
#include "tests/client/core/HubHarness.h"
#include "tests/client/core/ScriptedHub.h"

#include <QTest>
#include <QTimer>

using namespace parlevo;
using Status = core::RealtimeStore::HubConnectionStatus;

// The hub client against a scripted peer: the order of group invocations,
// re-joining after a reconnect, failed invocations and the frames a peer may
// send.
class TestHubGroups : public QObject {
    Q_OBJECT

private:
    struct Fixture {
        // Declared before the client because members are destroyed in reverse order: the client
        // goes first, while the peer it is connected to still exists.
        test::ScriptedHub peer;
        std::unique_ptr<test::HubHarness> client;

        explicit Fixture(core::HubClient::Options options = {}) {
            client = std::make_unique<test::HubHarness>(peer.origin(), std::move(options));
            // Any token the peer takes; it carries no expiry, so it is never refreshed.
            const QJsonObject user{{QStringLiteral("id"), QStringLiteral("u1")},
                                   {QStringLiteral("username"), QStringLiteral("ada")}};
            client->signIn(
                {QStringLiteral("u1"), QStringLiteral("token"), QStringLiteral("refresh"), user});
        }
        core::HubClient& hub() { return client->hub; }
        core::RealtimeStore& store() { return client->store; }
    };

    // Five reconnect attempts without any wait between them, so a peer that refuses them all is
    // given up on well within the timeout of the QTRY macros.
    static core::HubClient::Options quickRetries() {
        core::HubClient::Options options;
        options.timings.reconnectDelaysMs = {0, 0, 0, 0, 0};
        return options;
    }

private Q_SLOTS:
    void reconcilesInOrder() {
        Fixture f;
        QVERIFY(test::run(f.hub().startSignalR()));
        QVERIFY(test::run(f.hub().joinServer(QStringLiteral("s1"))));
        QVERIFY(test::run(f.hub().joinChannel(QStringLiteral("A"))));
        // The group is already joined, so this second wish sends nothing: the expected calls hold
        // JoinChannel A once.
        QVERIFY(test::run(f.hub().joinChannel(QStringLiteral("A"))));
        // At most one channel is joined at a time, so moving from A to B sends LeaveChannel A
        // before JoinChannel B. Conversations follow the same rule below with d1 and d2, and
        // neither kind disturbs the other or the server.
        QVERIFY(test::run(f.hub().joinChannel(QStringLiteral("B"))));
        QVERIFY(test::run(f.hub().joinConversation(QStringLiteral("d1"))));
        QVERIFY(test::run(f.hub().joinConversation(QStringLiteral("d2"))));
        QVERIFY(test::run(f.hub().leaveChannel(QStringLiteral("B"))));
        QVERIFY(test::run(f.hub().leaveServer(QStringLiteral("s1"))));
        QCOMPARE(f.peer.calls,
                 (QStringList{"JoinServer s1", "JoinChannel A", "LeaveChannel A", "JoinChannel B",
                              "JoinConversation d1", "LeaveConversation d1", "JoinConversation d2",
                              "LeaveChannel B", "LeaveServer s1"}));
        QVERIFY(test::run(f.hub().stopSignalR()));
    }

    void wishesWaitForTheStartAndSurviveReconnects() {
        Fixture f;
        f.peer.setRefusing(true);
        // The join succeeds although the peer refuses the connection: it only records the wish,
        // and the failed start shows in the status.
        QVERIFY(test::run(f.hub().joinServer(QStringLiteral("s1"))));
        QTRY_COMPARE(f.store().status(), Status::Error);
        f.peer.setRefusing(false);
        // Nothing calls startSignalR here. The next wish makes the client try again, and the
        // earlier wish for s1 is honoured along with it.
        QVERIFY(test::run(f.hub().joinChannel(QStringLiteral("c1"))));
        QVERIFY(test::run(f.hub().joinConversation(QStringLiteral("d1"))));
        // The conversation is joined last, after server and channel, so once it shows all three
        // invocations have been made.
        QTRY_COMPARE(f.hub().joinedConversationId(), std::optional<QString>("d1"));
        QCOMPARE(f.store().status(), Status::Connected);
        // Only what the reconnect sends counts from here.
        f.peer.calls.clear();

        f.peer.dropConnections();
        // The first handshake belongs to the original connection. Waiting for the second matters
        // because the joined conversation read next could otherwise still be the one from before
        // the drop.
        QTRY_COMPARE(f.peer.handshakes, 2);
        QTRY_COMPARE(f.hub().joinedConversationId(), std::optional<QString>("d1"));
        QCOMPARE(f.peer.calls,
                 (QStringList{"JoinServer s1", "JoinChannel c1", "JoinConversation d1"}));
        QCOMPARE(f.store().status(), Status::Connected);
        QVERIFY(test::run(f.hub().stopSignalR()));
    }

    void stopDuringStartThenStartAgain() {
        Fixture f;
        f.peer.holdNegotiations = true;
        // Set up before the join, which starts the negotiation, so the signal cannot be missed.
        QSignalSpy held(&f.peer, &test::ScriptedHub::negotiationHeld);
        QVERIFY(test::run(f.hub().joinServer(QStringLiteral("s1"))));
        QTRY_COMPARE(held.count(), 1);
        QCOMPARE(f.store().status(), Status::Connecting);
        // The negotiation is still unanswered here. The stop has to end the pending start and
        // leave the store Disconnected, not Connecting or Error.
        QVERIFY(test::run(f.hub().stopSignalR()));
        QCOMPARE(f.store().status(), Status::Disconnected);

        f.peer.holdNegotiations = false;
        QVERIFY(test::run(f.hub().startSignalR()));
        QCOMPARE(f.store().status(), Status::Connected);
        // The stop forgot the wish made before it.
        QCOMPARE(f.peer.calls, QStringList{});
        QVERIFY(test::run(f.hub().stopSignalR()));
    }

    // Records that arrive together are handled in order, a slice at a time:
    // with no time to spare the event loop runs between any two of them.
    void aBurstOfRecordsLetsTheEventLoopIn_data() {
        QTest::addColumn<int>("sliceMs");
        QTest::addColumn<QStringList>("order");
        // One second is ample for three records, so all are handled before the event loop gets to
        // the timer.
        QTest::newRow("a slice holds them all") << 1000 << QStringList{"1", "2", "3", "turn"};
        // The slice is used up after the first record, so the timer queued while handling it fires
        // before the second.
        QTest::newRow("one a turn") << 0 << QStringList{"1", "turn", "2", "3"};
    }
    void aBurstOfRecordsLetsTheEventLoopIn() {
        QFETCH(int, sliceMs);
        QFETCH(QStringList, order);
        core::HubClient::Options options;
        options.timings.recordSliceMs = sliceMs;
        Fixture f(options);
        QVERIFY(test::run(f.hub().startSignalR()));
        QStringList seen;
        connect(&f.hub(), &core::HubClient::eventReceived, this,
                [&](const QString& name, const QJsonArray&) {
                    seen << name;
                    // A zero timer fires when control returns to the event loop, so the position
                    // of the word turn in the list shows where the client yielded.
                    if (name == u"1")
                        QTimer::singleShot(0, this, [&] { seen << QStringLiteral("turn"); });
                });
        // One send holds all three records, which is what makes them arrive as a burst.
        f.peer.send(R"({"type":1,"target":"1","arguments":[]})"
                    "\x1e"
                    R"({"type":1,"target":"2","arguments":[]})"
                    "\x1e"
                    R"({"type":1,"target":"3","arguments":[]})"
                    "\x1e");
        // Three events and one turn. Waiting for four entries also makes sure the timer has fired
        // before its captured list goes away.
        QTRY_COMPARE(seen.size(), 4);
        QCOMPARE(seen, order);
        QVERIFY(test::run(f.hub().stopSignalR()));
    }

    void failedJoinLeavesTheConnectionOpenInError() {
        Fixture f;
        f.peer.failing = {QStringLiteral("JoinChannel")};
        // The caller's task succeeds even though the peer rejects the invocation. The rejection
        // shows as Error in the store, with the latency cleared and the connection kept.
        QVERIFY(test::run(f.hub().joinChannel(QStringLiteral("c1"))));
        QTRY_COMPARE(f.store().status(), Status::Error);
        QCOMPARE(f.store().latencyMs(), std::nullopt);
        QVERIFY(f.hub().isConnected());
        // A failed typing notice fails its caller and nothing else.
        f.peer.failing = {QStringLiteral("StartTyping")};
        QVERIFY(!test::run(f.hub().sendTyping(QStringLiteral("c1"))));
        QVERIFY(test::run(f.hub().stopSignalR()));
    }

    void leaveServerWhileDisconnectedSendsNothing() {
        Fixture f(quickRetries());
        QVERIFY(test::run(f.hub().joinServer(QStringLiteral("s1"))));
        // The join must have reached the peer before the connection drops, or the test would not
        // show a joined group being forgotten.
        QTRY_COMPARE(f.hub().joinedServerIds(), QSet<QString>{"s1"});
        // Refusing comes before dropping: with zero delays the client could otherwise reconnect
        // before the peer starts to refuse.
        f.peer.setRefusing(true);
        f.peer.dropConnections();
        // A reconnect that runs out of attempts ends in Disconnected, whereas a first start that
        // fails ends in Error.
        QTRY_COMPARE(f.store().status(), Status::Disconnected);
        f.peer.calls.clear();
        // With no connection the leave just withdraws the wish, so the start below has no group to
        // join again.
        QVERIFY(test::run(f.hub().leaveServer(QStringLiteral("s1"))));
        f.peer.setRefusing(false);
        QVERIFY(test::run(f.hub().startSignalR()));
        QCOMPARE(f.store().status(), Status::Connected);
        QCOMPARE(f.peer.calls, QStringList{});
        // Typing notices are dropped unless connected.
        QVERIFY(test::run(f.hub().stopSignalR()));
        QVERIFY(test::run(f.hub().sendTyping(QStringLiteral("c1"))));
        QCOMPARE(f.peer.calls, QStringList{});
    }

    void deliversEventsWhateverTheFraming() {
        Fixture f;
        QVERIFY(test::run(f.hub().startSignalR()));
        auto& events = f.client->events;
        // The first send holds a whole event, a ping and the beginning of a second event; the next
        // send completes it. The client has to keep the unfinished tail between the two.
        f.peer.send(R"({"type":1,"target":"First","arguments":[{"n":1}]})"
                    "\x1e"
                    R"({"type":6})"
                    "\x1e"
                    R"({"type":1,"target":"Sec)");
        f.peer.send(R"(ond","arguments":[]})"
                    "\x1e");
        // Two events from three records, because the ping is not passed on.
        QTRY_COMPARE(events.count(), 2);
        QCOMPARE(events.at(0).at(0).toString(), QStringLiteral("First"));
        QCOMPARE(events.at(0).at(1).toJsonArray().at(0).toObject().value("n").toInt(), 1);
        QCOMPARE(events.at(1).at(0).toString(), QStringLiteral("Second"));
        QVERIFY(test::run(f.hub().stopSignalR()));
    }

    void brokenOrClosingPeers_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<Status>("status");
        QTest::newRow("not JSON") << QByteArray("{oops\x1e") << Status::Connected;
        QTest::newRow("arguments not a list")
            << QByteArray(R"({"type":1,"target":"X","arguments":{}})"
                          "\x1e")
            << Status::Connected;
        // Like the two malformed frames above, this ends the connection but lets the client come
        // back, so the final status is Connected.
        QTest::newRow("close allowing reconnect")
            << QByteArray(R"({"type":7,"error":"restart","allowReconnect":true})"
                          "\x1e")
            << Status::Connected;
        QTest::newRow("close for good") << QByteArray(R"({"type":7})"
                                                      "\x1e")
                                        << Status::Disconnected;
    }

    void brokenOrClosingPeers() {
        QFETCH(QByteArray, frame);
        QFETCH(Status, status);
        Fixture f;
        QVERIFY(test::run(f.hub().startSignalR()));
        // Created after the start so that it holds just the changes caused by the frame.
        QSignalSpy statuses(&f.store(), &core::RealtimeStore::statusChanged);
        f.peer.send(frame);
        // The status is already Connected when the frame is sent, so without this wait the next
        // check would pass for the reconnecting rows before anything had happened.
        QTRY_VERIFY(!statuses.isEmpty());
        QTRY_COMPARE(f.store().status(), status);
        QCOMPARE(f.client->events.count(), 0);
        QVERIFY(test::run(f.hub().stopSignalR()));
    }
};

QTEST_GUILESS_MAIN(TestHubGroups)
#include "tst_core_hub_groups.moc"
