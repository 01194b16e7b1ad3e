/*
 * Runs a real service through ServiceHarness and checks its chat hub from outside, over HTTP and
 * WebSocket. Most tests follow one path: connect() negotiates and opens a HubTestClient, invoke()
 * joins a server or channel group, an HTTP call changes something, and the resulting event is
 * awaited on the socket. The accounts, serverId and channelId are set up once in initTestCase()
 * and shared, and Qt Test runs the slots in declaration order. That order matters, because
 * presenceAndLeavingFollowConnections() deletes the shared server; the later tests that need a
 * server make their own with newServer().
 */
#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/hub/HubConnection.h"
#include "devservice/hub/HubProtocol.h"
#include "devservice/hub/HubServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

// One masked client text frame (clients must mask), for payloads under 64 KiB.
QByteArray clientTextFrame(const QByteArray& payload) {
    // 0x81 marks a final, unfragmented text frame, so the whole payload has to fit in this one
    // frame.
    QByteArray frame(1, char(0x81));
    // The length shares its byte with the mask bit, so only values up to 125 fit directly.
    if (payload.size() < 126) {
        frame.append(char(0x80 | payload.size()));
    } else {
        // 126 announces a 16-bit length, high byte first. A payload of 300 bytes gives 0xfe, 0x01,
        // 0x2c.
        frame.append(char(0x80 | 126));
        frame.append(char((payload.size() >> 8) & 0xff));
        frame.append(char(payload.size() & 0xff));
    }
    // The length is passed explicitly because QByteArray would otherwise read up to a terminating
    // zero. A fixed mask will do here, as the receiver takes it from the frame.
    const QByteArray mask("\x12\x34\x56\x78", 4);
    frame.append(mask);
    // The four mask bytes repeat over the payload: byte 5 is XORed with mask byte 1. The receiver
    // undoes this with the same XOR.
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame.append(char(payload.at(i) ^ mask.at(i % 4)));
    return frame;
}

} // namespace

// Each slot opens its own hub connections and drops them when it returns, but accounts, servers
// and channels stay in the service for the tests that follow.
class TestHub : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    ServiceHarness::Account alice, bob, eve;
    // Valid only until presenceAndLeavingFollowConnections() deletes the server. A new test that
    // uses these ids belongs before it.
    QString serverId, channelId;

    // Negotiates over HTTP first, then opens the socket with the same access token and the
    // connection token just issued. Returns null if either step fails, so callers must check the
    // pointer before using it. Inside this class the name hides QObject::connect.
    std::unique_ptr<HubTestClient> connect(const ServiceHarness::Account& who) {
        auto client = std::make_unique<HubTestClient>();
        const auto negotiation =
            h.call("POST", "/hubs/chat/negotiate?negotiateVersion=1", {}, who.accessToken);
        if (negotiation.status != 200 ||
            !client->connectTo(h.origin(), who.accessToken,
                               negotiation.object().value("connectionToken").toString()))
            return nullptr;
        return client;
    }

    // A server of Alice's with Bob in it, and its text channel, for tests
    // that should not depend on what the others did to the shared one.
    std::pair<QString, QString> newServer(const QString& name) {
        // A failed request shows up only as an empty id, since QVERIFY cannot be used in a
        // function that returns a value.
        const QString id =
            h.call("POST", "/api/servers", QJsonObject{{"name", name}}, alice.accessToken)
                .object()
                .value("id")
                .toString();
        h.addMember(id, bob.id);
        // Stays empty if the server has no text channel; with several, the last one listed wins.
        QString text;
        for (const auto& c :
             h.call("GET", "/api/servers/" + id + "/channels", {}, alice.accessToken)
                 .json.toArray()) {
            if (c.toObject().value("type").toString() == "text")
                text = c.toObject().value("id").toString();
        }
        return {id, text};
    }

    // Creates the channel as Alice, so the server must be one she may manage. Returns an empty
    // string if the reply has no id.
    QString newChannel(const QString& server, const QString& name) {
        return h
            .call("POST", "/api/servers/" + server + "/channels", QJsonObject{{"name", name}},
                  alice.accessToken)
            .object()
            .value("id")
            .toString();
    }

private Q_SLOTS:
    void initTestCase() {
        // If this fails, Qt Test skips the remaining tests, which would have no service to talk
        // to.
        QVERIFY(h.start());
        alice = h.signUp("alice");
        bob = h.signUp("bob");
        eve = h.signUp("eve");
        serverId = h.call("POST", "/api/servers", QJsonObject{{"name", "Hub"}}, alice.accessToken)
                       .object()
                       .value("id")
                       .toString();
        h.addMember(serverId, bob.id);
        for (const auto& c :
             h.call("GET", "/api/servers/" + serverId + "/channels", {}, alice.accessToken)
                 .json.toArray()) {
            if (c.toObject().value("type").toString() == "text")
                channelId = c.toObject().value("id").toString();
        }
    }

    void framingSplitsRecords() {
        // Two complete records and the start of a third. Each \x1e escape ends at the brace after
        // it; a hex digit in that place would be read as part of the escape.
        QByteArray buffer = "{\"type\":6}\x1e{\"type\":1}\x1e{\"par";
        const auto records = devservice::hubprotocol::takeRecords(buffer);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(1), QByteArray("{\"type\":1}"));
        // The unfinished tail must stay in the buffer, so that the next bytes received can
        // complete it.
        QCOMPARE(buffer, QByteArray("{\"par"));
    }

    void negotiationNeedsToken() {
        const auto refused = h.call("POST", "/hubs/chat/negotiate?negotiateVersion=1");
        QCOMPARE(refused.status, 401);
        const auto ok =
            h.call("POST", "/hubs/chat/negotiate?negotiateVersion=1", {}, alice.accessToken)
                .object();
        QCOMPARE(ok.value("negotiateVersion").toInt(), 1);
        QVERIFY(!ok.value("connectionToken").toString().isEmpty());
        QCOMPARE(ok.value("availableTransports")
                     .toArray()
                     .at(0)
                     .toObject()
                     .value("transport")
                     .toString(),
                 QString("WebSockets"));
    }

    void badTokensAreRefused() {
        HubTestClient forged;
        QVERIFY(!forged.connectTo(h.origin(), "not-a-token"));
        // The refusal has to come during the HTTP upgrade, where the status ends up in the
        // socket's error text.
        QVERIFY2(forged.socket().errorString().contains("401"),
                 qPrintable(forged.socket().errorString()));
        // A negotiated connection token belongs to its own user only.
        const auto negotiation =
            h.call("POST", "/hubs/chat/negotiate?negotiateVersion=1", {}, alice.accessToken);
        // Eve's access token is valid in itself, so only the mismatch with Alice's connection
        // token can cause the refusal.
        HubTestClient stolen;
        QVERIFY(!stolen.connectTo(h.origin(), eve.accessToken,
                                  negotiation.object().value("connectionToken").toString()));
    }

    void messagesReachTheChannelGroup() {
        auto a = connect(alice);
        auto b = connect(bob);
        QVERIFY(a && b);
        // Alice joins only the server group and Bob only the channel group, so one posted message
        // exercises both delivery routes.
        QVERIFY(a->invoke("JoinServer", {serverId}).value("error").isUndefined());
        const auto joined = b->invoke("JoinChannel", {channelId});
        // Type 3 is a completion in the hub protocol. A failed call is answered with one too,
        // hence the separate check for an error member.
        QCOMPARE(joined.value("type").toInt(), 3);
        QVERIFY(!joined.contains("error"));
        QVERIFY(b->invoke("Ping").contains("result"));

        const auto sent = h.call("POST", "/api/channels/" + channelId + "/messages",
                                 QJsonObject{{"content", "hello hub"}}, alice.accessToken)
                              .object();
        const auto atBob = b->waitForEvent("NewMessage");
        QVERIFY(atBob);
        QCOMPARE(atBob->value("id").toString(), sent.value("id").toString());
        QCOMPARE(atBob->value("channelId").toString(), channelId);
        // The sender hears of its own channel message through the server group.
        QVERIFY(a->waitForEvent("NewMessage"));

        const QString id = sent.value("id").toString();
        h.call("PATCH", "/api/channels/" + channelId + "/messages/" + id,
               QJsonObject{{"content", "edited"}}, alice.accessToken);
        const auto updated = b->waitForEvent("MessageUpdated");
        QVERIFY(updated);
        QCOMPARE(updated->value("content").toString(), QString("edited"));
        h.call("DELETE", "/api/channels/" + channelId + "/messages/" + id, {}, alice.accessToken);
        const auto deleted = b->waitForEvent("MessageDeleted");
        QVERIFY(deleted);
        // The deletion event names the message in messageId, whereas NewMessage uses id.
        QCOMPARE(deleted->value("messageId").toString(), id);
        QCOMPARE(deleted->value("channelId").toString(), channelId);

        QVERIFY(!a->invoke("StartTyping", {channelId}).contains("error"));
        const auto typing = b->waitForEvent("TypingStarted");
        QVERIFY(typing);
        QCOMPARE(typing->value("userId").toString(), alice.id);
        QCOMPARE(typing->value("username").toString(), QString("alice"));
        QCOMPARE(typing->value("channelId").toString(), channelId);
        // An absence check made at once could pass merely because the event was still on its way,
        // so sync() comes first.
        QVERIFY(a->sync());
        QVERIFY(!a->hasEvent("TypingStarted"));

        h.call("POST", "/api/servers/" + serverId + "/channels", QJsonObject{{"name", "more"}},
               alice.accessToken);
        const auto layout = a->waitForEvent("ChannelLayoutChanged");
        QVERIFY(layout);
        QCOMPARE(layout->value("serverId").toString(), serverId);
    }

    // Each row is a call that must fail with a non-empty error: ids Eve has no access to, a
    // missing argument, a number in place of an id string, an unknown method, and a conversation
    // join.
    void joinsAreChecked_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonArray>("arguments");
        QTest::newRow("foreign server")
            << "JoinServer" << QJsonArray{"00000000-0000-0000-0000-000000000000"};
        QTest::newRow("foreign channel")
            << "JoinChannel" << QJsonArray{"00000000-0000-0000-0000-000000000000"};
        QTest::newRow("no argument") << "JoinServer" << QJsonArray{};
        QTest::newRow("wrong type") << "JoinChannel" << QJsonArray{42};
        QTest::newRow("unknown method") << "DropTables" << QJsonArray{};
        QTest::newRow("conversation") << "JoinConversation" << QJsonArray{"c"};
    }

    void joinsAreChecked() {
        QFETCH(QString, method);
        QFETCH(QJsonArray, arguments);
        auto e = connect(eve);
        QVERIFY(e);
        // A reply without an error also yields an empty string here, so a call that wrongly
        // succeeds fails the test. The connection must survive the refusal, as the next two calls
        // reuse it.
        QVERIFY(!e->invoke(method, arguments).value("error").toString().isEmpty());
        // Eve is in no server: even a real id is refused.
        QVERIFY(e->invoke("JoinServer", {serverId}).contains("error"));
        QVERIFY(e->invoke("JoinChannel", {channelId}).contains("error"));
    }

    void presenceAndLeavingFollowConnections() {
        auto a = connect(alice);
        QVERIFY(a);
        // Alice has to be in the server group before Bob connects, or his online event would go
        // out without her.
        QVERIFY(!a->invoke("JoinServer", {serverId}).contains("error"));
        auto b = connect(bob);
        QVERIFY(b);
        const auto online = a->waitForEvent("PresenceChanged");
        QVERIFY(online);
        QCOMPARE(online->value("userId").toString(), bob.id);
        QCOMPARE(online->value("status").toString(), QString("online"));
        // Without this, the wait for the offline status could be met by the online event already
        // received.
        a->received.clear();
        // The spy must exist before the socket closes, since it records only signals emitted after
        // its creation.
        QSignalSpy closed(&h.service().hub(), &devservice::HubServer::connectionClosed);
        b->socket().close();
        QVERIFY(closed.wait());
        const auto offline = a->waitForEvent("PresenceChanged");
        QVERIFY(offline);
        QCOMPARE(offline->value("status").toString(), QString("offline"));

        // Bob has no hub connection any more; a profile change made over HTTP must still reach
        // Alice.
        h.call("PATCH", "/api/users/me", QJsonObject{{"displayName", "Bobby"}}, bob.accessToken);
        const auto profile = a->waitForEvent("UserProfileUpdated");
        QVERIFY(profile);
        QCOMPARE(profile->value("displayName").toString(), QString("Bobby"));
        // Removes the server shared by the tests above, which is why the tests below create their
        // own.
        h.call("DELETE", "/api/servers/" + serverId, {}, alice.accessToken);
        const auto removed = a->waitForEvent("ServerRemoved");
        QVERIFY(removed);
        QCOMPARE(removed->value("serverId").toString(), serverId);
    }

    void hiddenChannelEventsReachOnlyItsViewers() {
        const auto [server, visible] = newServer("Hidden");
        const auto carol = h.signUp("carol");
        h.addMember(server, carol.id);
        const QString hidden = newChannel(server, "staff");
        QVERIFY(!visible.isEmpty() && !hidden.isEmpty());
        // Denies ViewChannel to Bob alone. Carol, an ordinary member like him, serves as the
        // control.
        const QJsonObject rule{{"targetType", "Member"},
                               {"targetUserId", bob.id},
                               {"denyPermissions", QJsonArray{"ViewChannel"}}};
        QCOMPARE(h.call("PUT", "/api/servers/" + server + "/channels/" + hidden + "/permissions",
                        QJsonObject{{"overrides", QJsonArray{rule}}}, alice.accessToken)
                     .status,
                 204);
        auto b = connect(bob);
        auto c = connect(carol);
        QVERIFY(b && c);
        // Both join the server group, so the group alone would deliver the event to both; only a
        // per-viewer check can tell them apart.
        QVERIFY(!b->invoke("JoinServer", {server}).contains("error"));
        QVERIFY(!c->invoke("JoinServer", {server}).contains("error"));

        QCOMPARE(h.call("POST", "/api/channels/" + hidden + "/messages",
                        QJsonObject{{"content", "staff only"}}, alice.accessToken)
                     .status,
                 201);
        // Carol's copy proves that the event was sent, which gives Bob's missing one its meaning.
        const auto atCarol = c->waitForEvent("NewMessage");
        QVERIFY(atCarol);
        QCOMPARE(atCarol->value("channelId").toString(), hidden);
        QVERIFY(b->sync());
        QVERIFY(!b->hasEvent("NewMessage"));

        // Bob still hears of the channels he can see.
        QCOMPARE(h.call("POST", "/api/channels/" + visible + "/messages",
                        QJsonObject{{"content", "for all"}}, alice.accessToken)
                     .status,
                 201);
        const auto atBob = b->waitForEvent("NewMessage");
        QVERIFY(atBob);
        QCOMPARE(atBob->value("channelId").toString(), visible);
    }

    void typingIsRelayedOncePerInterval() {
        const auto [server, channel] = newServer("Typing");
        const QString other = newChannel(server, "second");
        auto a = connect(alice);
        auto b = connect(bob);
        QVERIFY(a && b);
        QVERIFY(!b->invoke("JoinServer", {server}).contains("error"));
        // Measures how long the burst takes, because a slow run may rightly span several
        // intervals. The division below rounds down: a burst shorter than one span allows 1 relay,
        // one lasting 2.5 spans allows 3.
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < 50; ++i)
            QVERIFY(!a->invoke("StartTyping", {channel}).contains("error"));
        // One per interval begun: a single one unless this machine is very slow.
        const qint64 allowed = 1 + burst.elapsed() / (devservice::HubServer::typingIntervalMs -
                                                      devservice::HubServer::typingEarlinessMs);
        // Sent right after the burst, so it gets through only if the limit is kept per channel and
        // not per user.
        QVERIFY(!a->invoke("StartTyping", {other}).contains("error"));
        QVERIFY(b->sync());
        QHash<QString, int> perChannel;
        for (const auto& typing : b->events("TypingStarted"))
            ++perChannel[typing.value("channelId").toString()];
        QVERIFY(perChannel.value(channel) >= 1);
        QVERIFY2(perChannel.value(channel) <= allowed,
                 qPrintable(QString("%1 relayed").arg(perChannel.value(channel))));
        QCOMPARE(perChannel.value(other), 1);
        // No event may carry a channel id other than the two used here.
        QCOMPARE(perChannel.size(), 2);
    }

    // A peer that stops reading is dropped before its queued output grows
    // without bound, and everyone else carries on.
    void stalledClientsAreDropped() {
        const auto [server, channel] = newServer("Stall");
        // An account of its own, so that its presence depends on the raw socket alone.
        const auto stalled = h.signUp("stalled.reader");
        h.addMember(server, stalled.id);
        auto& presence = h.service().context().presence;

        // A raw peer: the WebSocket upgrade and the hub handshake, then it
        // reads nothing more; its own buffer stays small, so the kernel's
        // fill up behind it.
        QTcpSocket raw;
        // Without a limit, Qt would keep draining the kernel's buffer into memory whenever the
        // event loop ran, and the peer would never stall.
        raw.setReadBufferSize(4096);
        QSignalSpy connected(&raw, &QTcpSocket::connected);
        raw.connectToHost(h.origin().host(), quint16(h.origin().port()));
        QVERIFY(connected.wait());
        QByteArray incoming;
        // Collects input until the marker appears, or returns false after five seconds. Earlier
        // bytes stay in incoming, so a marker that is already there matches at once.
        const auto readUntil = [&](const QByteArray& marker) {
            return QTest::qWaitFor(
                [&] {
                    incoming += raw.readAll();
                    return incoming.contains(marker);
                },
                5000);
        };
        raw.write("GET /hubs/chat?access_token=" + stalled.accessToken.toLatin1() +
                  " HTTP/1.1\r\nHost: " + h.origin().authority().toLatin1() +
                  "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n");
        QVERIFY(readUntil("\r\n\r\n"));
        QVERIFY2(incoming.startsWith("HTTP/1.1 101"), incoming.constData());
        // Drops the HTTP response so that the checks below see only hub traffic.
        incoming.clear();
        // One frame carries two records, the handshake and the join. Without the server id they
        // take 101 bytes, so an id of 25 characters or more moves the frame to the 16-bit length
        // form.
        raw.write(clientTextFrame("{\"protocol\":\"json\",\"version\":1}\x1e"
                                  "{\"type\":1,\"invocationId\":\"1\",\"target\":\"JoinServer\","
                                  "\"arguments\":[\"" +
                                  server.toLatin1() + "\"]}\x1e"));
        // Frames from a server are not masked, so the JSON can be searched for directly in the raw
        // bytes.
        QVERIFY(readUntil("\"invocationId\":\"1\""));
        QVERIFY2(!incoming.contains("\"error\""), incoming.constData());
        // Guards the loop below: if the peer were not online by now, the loop would end at once
        // and the test would pass without sending anything.
        QVERIFY(presence.isOnline(stalled.id));

        // 4,000 three-byte characters: about 12 kB per event. Far more than
        // the socket buffers of both ends hold is sent before giving up.
        const QString content(4000, QChar(0x8a9e));
        // Caps the loop in case the peer is never dropped. The 16 MiB margin alone is worth about
        // 1,398 messages of 12,000 bytes, on top of those that fill the permitted queue.
        const qsizetype most =
            (devservice::HubConnection::maxQueuedOutputBytes + 16 * 1024 * 1024) /
            content.toUtf8().size();
        qsizetype sent = 0;
        // Ends when the hub drops the peer or the cap is reached; the check after the loop tells
        // the two apart. Each post must still return 201, so a stalled reader may not make sending
        // fail for Alice.
        while (presence.isOnline(stalled.id) && sent < most) {
            QCOMPARE(h.call("POST", "/api/channels/" + channel + "/messages",
                            QJsonObject{{"content", content}}, alice.accessToken)
                         .status,
                     201);
            ++sent;
        }
        QVERIFY2(!presence.isOnline(stalled.id),
                 qPrintable(QString("still connected after %1 messages").arg(sent)));

        // Bob connects only after the drop, which shows that the hub still accepts clients and
        // delivers events.
        auto b = connect(bob);
        QVERIFY(b);
        QVERIFY(!b->invoke("JoinServer", {server}).contains("error"));
        QCOMPARE(h.call("POST", "/api/channels/" + channel + "/messages",
                        QJsonObject{{"content", "still here"}}, alice.accessToken)
                     .status,
                 201);
        const auto arrived = b->waitForEvent("NewMessage");
        QVERIFY(arrived);
        QCOMPARE(arrived->value("content").toString(), QString("still here"));
    }

    void protocolViolationsClose() {
        auto a = connect(alice);
        QVERIFY(a);
        QSignalSpy disconnected(&a->socket(), &QWebSocket::disconnected);
        // The trailing separator makes this a complete record. Without it the text would count as
        // an unfinished one and wait in the buffer for more input.
        a->sendRaw("this is not json\x1e");
        QVERIFY(disconnected.wait());
    }
};

// Provides a core application without a GUI, which is enough for the event loop the sockets rely
// on. The moc include below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHub)
#include "tst_devservice_hub.moc"
