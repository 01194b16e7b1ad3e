#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/hub/HubProtocol.h"
#include "devservice/hub/HubServer.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

class TestHub : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    ServiceHarness::Account alice, bob, eve;
    QString serverId, channelId;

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

private Q_SLOTS:
    void initTestCase() {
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
        QByteArray buffer = "{\"type\":6}\x1e{\"type\":1}\x1e{\"par";
        const auto records = devservice::hubprotocol::takeRecords(buffer);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(1), QByteArray("{\"type\":1}"));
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
        QVERIFY2(forged.socket().errorString().contains("401"),
                 qPrintable(forged.socket().errorString()));
        // A negotiated connection token belongs to its own user only.
        const auto negotiation =
            h.call("POST", "/hubs/chat/negotiate?negotiateVersion=1", {}, alice.accessToken);
        HubTestClient stolen;
        QVERIFY(!stolen.connectTo(h.origin(), eve.accessToken,
                                  negotiation.object().value("connectionToken").toString()));
    }

    void messagesReachTheChannelGroup() {
        auto a = connect(alice);
        auto b = connect(bob);
        QVERIFY(a && b);
        QVERIFY(a->invoke("JoinServer", {serverId}).value("error").isUndefined());
        const auto joined = b->invoke("JoinChannel", {channelId});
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
        QCOMPARE(b->waitForEvent("MessageUpdated")->value("content").toString(), QString("edited"));
        h.call("DELETE", "/api/channels/" + channelId + "/messages/" + id, {}, alice.accessToken);
        const auto deleted = b->waitForEvent("MessageDeleted");
        QCOMPARE(deleted->value("messageId").toString(), id);
        QCOMPARE(deleted->value("channelId").toString(), channelId);

        QVERIFY(!a->invoke("StartTyping", {channelId}).contains("error"));
        const auto typing = b->waitForEvent("TypingStarted");
        QCOMPARE(typing->value("userId").toString(), alice.id);
        QCOMPARE(typing->value("username").toString(), QString("alice"));
        QCOMPARE(typing->value("channelId").toString(), channelId);
        QVERIFY(!a->hasEvent("TypingStarted"));

        h.call("POST", "/api/servers/" + serverId + "/channels", QJsonObject{{"name", "more"}},
               alice.accessToken);
        QCOMPARE(a->waitForEvent("ChannelLayoutChanged")->value("serverId").toString(), serverId);
    }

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
        QVERIFY(!e->invoke(method, arguments).value("error").toString().isEmpty());
        // Eve is in no server: even a real id is refused.
        QVERIFY(e->invoke("JoinServer", {serverId}).contains("error"));
        QVERIFY(e->invoke("JoinChannel", {channelId}).contains("error"));
    }

    void presenceAndLeavingFollowConnections() {
        auto a = connect(alice);
        QVERIFY(a);
        QVERIFY(!a->invoke("JoinServer", {serverId}).contains("error"));
        auto b = connect(bob);
        QVERIFY(b);
        const auto online = a->waitForEvent("PresenceChanged");
        QCOMPARE(online->value("userId").toString(), bob.id);
        QCOMPARE(online->value("status").toString(), QString("online"));
        a->received.clear();
        QSignalSpy closed(&h.service().hub(), &devservice::HubServer::connectionClosed);
        b->socket().close();
        QVERIFY(closed.wait());
        QCOMPARE(a->waitForEvent("PresenceChanged")->value("status").toString(),
                 QString("offline"));

        h.call("PATCH", "/api/users/me", QJsonObject{{"displayName", "Bobby"}}, bob.accessToken);
        QCOMPARE(a->waitForEvent("UserProfileUpdated")->value("displayName").toString(),
                 QString("Bobby"));
        h.call("DELETE", "/api/servers/" + serverId, {}, alice.accessToken);
        QCOMPARE(a->waitForEvent("ServerRemoved")->value("serverId").toString(), serverId);
    }

    void protocolViolationsClose() {
        auto a = connect(alice);
        QVERIFY(a);
        QSignalSpy disconnected(&a->socket(), &QWebSocket::disconnected);
        a->sendRaw("this is not json\x1e");
        QVERIFY(disconnected.wait());
    }
};

QTEST_GUILESS_MAIN(TestHub)
#include "tst_devservice_hub.moc"
