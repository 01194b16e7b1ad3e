#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"

#include <QJsonArray>
#include <QTest>

#include <array>
#include <utility>

// Reactions with servers' custom emoji, in channels and in conversations:
// who may use which emoji, the groups every answer and event carries, and
// what becomes of them when their emoji goes.
class TestEmojiReactions : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    // `owner` runs both servers; `member` is only in the crew, `friendOnly`
    // in neither.
    ServiceHarness::Account owner, member, friendOnly;
    QString crewId, otherId, channelId, directId, groupId;
    // Emoji as the catalogue lists them.
    QJsonObject wave, parrot, foreign;

    QJsonObject emoji(const QString& serverId, const QString& name, bool animated) {
        devservice::EmojiRecord e;
        e.id = devservice::newId();
        e.serverId = serverId;
        e.name = name;
        e.objectKey = "emoji/" + e.id + ".png";
        e.isAnimated = animated;
        e.createdAt = devservice::nowIso();
        h.service().context().emojis.create(e, owner.id);
        for (const auto& listed :
             h.call("GET", "/api/servers/" + serverId + "/emojis", {}, owner.accessToken)
                 .json.toArray()) {
            if (listed.toObject().value("id").toString() == e.id)
                return listed.toObject();
        }
        return {};
    }

    QString server(const QString& name) {
        return h.call("POST", "/api/servers", QJsonObject{{"name", name}}, owner.accessToken)
            .object()
            .value("id")
            .toString();
    }

    // The timeline base of a place: "channel", "direct" or "group".
    QString base(const QString& place) const {
        if (place == "channel")
            return "/api/channels/" + channelId;
        return "/api/conversations/" + (place == "direct" ? directId : groupId);
    }

    QString send(const QString& place, const ServiceHarness::Account& who) {
        return h
            .call("POST", base(place) + "/messages", QJsonObject{{"content", "react here"}},
                  who.accessToken)
            .object()
            .value("id")
            .toString();
    }

    std::unique_ptr<HubTestClient> listening(const ServiceHarness::Account& who,
                                             const QString& place) {
        auto client = std::make_unique<HubTestClient>();
        const bool channel = place == "channel";
        const QString id = base(place).section('/', -1);
        if (!client->connectTo(h.origin(), who.accessToken) ||
            client->invoke(channel ? "JoinChannel" : "JoinConversation", {id}).contains("error"))
            return nullptr;
        client->received.clear();
        return client;
    }

    static QString eventOf(const QString& place) {
        return place == "channel" ? "MessageReactionUpdated" : "ConversationMessageReactionUpdated";
    }

    static QJsonObject group(const QJsonArray& reactions, const QString& key) {
        for (const auto& r : reactions) {
            if (r.toObject().value("key").toString() == key)
                return r.toObject();
        }
        return {};
    }

    // The message's reactions in its page, as `who` reads them.
    QJsonArray inPage(const QString& place, const QString& messageId,
                      const ServiceHarness::Account& who) {
        for (const auto& m : h.call("GET", base(place) + "/messages", {}, who.accessToken)
                                 .object()
                                 .value("messages")
                                 .toArray()) {
            if (m.toObject().value("id").toString() == messageId)
                return m.toObject().value("reactions").toArray();
        }
        return {};
    }

    // A custom group names its emoji as the catalogue does.
    static void verifyCustomGroup(const QJsonObject& g, const QJsonObject& emoji, int count,
                                  bool mine) {
        QCOMPARE(g.value("key").toString(), emoji.value("id").toString());
        QCOMPARE(g.value("kind").toString(), QString("custom"));
        QVERIFY(g.value("unicodeEmoji").isNull());
        const auto custom = g.value("customEmoji").toObject();
        for (const char* field : {"id", "name", "imageUrl", "isAnimated"})
            QCOMPARE(custom.value(field), emoji.value(field));
        QCOMPARE(g.value("count").toInt(), count);
        QCOMPARE(g.value("reactedByCurrentUser").toBool(), mine);
    }

    QJsonArray detailUserIds(const QString& path, const ServiceHarness::Account& who) {
        const auto groups =
            h.call("GET", path, {}, who.accessToken).object().value("reactions").toArray();
        QJsonArray ids;
        for (const auto& u : groups.first().toObject().value("users").toArray())
            ids.append(u.toObject().value("userId"));
        return ids;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        owner = h.signUp("owner");
        member = h.signUp("member");
        friendOnly = h.signUp("friendonly");
        crewId = server("Crew");
        otherId = server("Other");
        h.addMember(crewId, member.id);
        for (const auto& c :
             h.call("GET", "/api/servers/" + crewId + "/channels", {}, owner.accessToken)
                 .json.toArray()) {
            if (c.toObject().value("type").toString() == "text")
                channelId = c.toObject().value("id").toString();
        }
        QVERIFY(!channelId.isEmpty());
        h.befriend(owner, member);
        h.befriend(owner, friendOnly);
        directId = h.call("POST", "/api/conversations/direct/" + member.id, {}, owner.accessToken)
                       .object()
                       .value("id")
                       .toString();
        groupId = h.call("POST", "/api/conversations/group",
                         QJsonObject{{"memberUserIds", QJsonArray{member.id, friendOnly.id}}},
                         owner.accessToken)
                      .object()
                      .value("id")
                      .toString();
        QVERIFY(!directId.isEmpty() && !groupId.isEmpty());
        wave = emoji(crewId, "wave", false);
        parrot = emoji(crewId, "party_parrot", true);
        foreign = emoji(otherId, "elsewhere", false);
        QVERIFY(!wave.isEmpty() && !parrot.isEmpty() && !foreign.isEmpty());
    }

    // Add, look into, take back, have taken and clear a custom reaction,
    // beside a unicode one, with what the other member hears each time.
    void lifecycle_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("channel") << "channel";
        QTest::newRow("conversation") << "direct";
    }

    void lifecycle() {
        QFETCH(QString, place);
        const bool channel = place == "channel";
        const QString id = send(place, owner);
        const QString msg = base(place) + "/messages/" + id;
        const QString me = msg + "/reactions/me";
        const QString key = parrot.value("id").toString();
        const QJsonObject custom{{"customEmojiId", key}};
        QCOMPARE(h.call("PUT", me, QJsonObject{{"unicodeEmoji", "👍"}}, owner.accessToken).status,
                 200);
        auto ownerHub = listening(owner, place);
        QVERIFY(ownerHub);
        const auto added = h.call("PUT", me, custom, member.accessToken);
        QCOMPARE(added.status, 200);
        const auto answered = added.object().value("reactions").toArray();
        QCOMPARE(answered.size(), 2);
        // Groups keep the order they came in; the unicode one is as it was.
        QCOMPARE(answered.at(0).toObject().value("kind").toString(), QString("unicode"));
        QCOMPARE(answered.at(0).toObject().value("key").toString(), QString("👍"));
        QVERIFY(answered.at(0).toObject().value("customEmoji").isNull());
        verifyCustomGroup(answered.at(1).toObject(), parrot, 1, true);

        // The other member hears it, and reads it in the page, with their
        // own flag.
        auto heard = ownerHub->waitForEvent(eventOf(place));
        QVERIFY(heard);
        QCOMPARE(heard->value("messageId").toString(), id);
        verifyCustomGroup(group(heard->value("reactions").toArray(), key), parrot, 1, false);
        verifyCustomGroup(group(inPage(place, id, owner), key), parrot, 1, false);

        QCOMPARE(h.call("PUT", me, custom, owner.accessToken).status, 200);
        const QString detailsPath = msg + "/reactions/details?customEmojiId=" + key;
        const auto details =
            h.call("GET", detailsPath, {}, owner.accessToken).object().value("reactions").toArray();
        QCOMPARE(details.size(), 1);
        const auto detail = details.first().toObject();
        QCOMPARE(detail.value("kind").toString(), QString("custom"));
        QCOMPARE(detail.value("customEmoji").toObject().value("name"), parrot.value("name"));
        QCOMPARE(detailUserIds(detailsPath, owner), (QJsonArray{member.id, owner.id}));

        if (channel) {
            const auto removed =
                h.call("DELETE", msg + "/reactions/users/" + member.id, custom, owner.accessToken);
            QCOMPARE(removed.status, 200);
            verifyCustomGroup(group(removed.object().value("reactions").toArray(), key), parrot, 1,
                              true);
            QCOMPARE(detailUserIds(detailsPath, member), QJsonArray{owner.id});
            QCOMPARE(h.call("PUT", me, custom, member.accessToken).status, 200);
        }
        // Taking one back names it in the body, or in the query of a DELETE
        // without one.
        const auto own = h.call("DELETE", me, custom, member.accessToken);
        QCOMPARE(own.status, 200);
        verifyCustomGroup(group(own.object().value("reactions").toArray(), key), parrot, 1, false);
        const auto last = h.call("DELETE", me + "?customEmojiId=" + key, {}, owner.accessToken);
        QCOMPARE(last.status, 200);
        QVERIFY(group(last.object().value("reactions").toArray(), key).isEmpty());
        QCOMPARE(last.object().value("reactions").toArray().size(), 1);

        if (channel) {
            QCOMPARE(h.call("PUT", me, custom, member.accessToken).status, 200);
            QVERIFY(ownerHub->sync());
            ownerHub->received.clear();
            QCOMPARE(h.call("DELETE", msg + "/reactions", {}, owner.accessToken).status, 204);
            heard = ownerHub->waitForEvent(eventOf(place));
            QVERIFY(heard);
            QVERIFY(heard->value("reactions").toArray().isEmpty());
            QVERIFY(inPage(place, id, member).isEmpty());
        }
    }

    // Search results and pins carry the same groups as pages.
    void searchAndPinsCarryCustomGroups() {
        const QString id = send("channel", owner);
        const QString msg = base("channel") + "/messages/" + id;
        QCOMPARE(h.call("PUT", msg + "/reactions/me",
                        QJsonObject{{"customEmojiId", wave.value("id")}}, member.accessToken)
                     .status,
                 200);
        QCOMPARE(h.call("PUT", msg + "/pin", {}, owner.accessToken).status, 200);
        const auto pins = h.call("GET", base("channel") + "/pins", {}, member.accessToken)
                              .json.toArray()
                              .first()
                              .toObject();
        verifyCustomGroup(pins.value("reactions").toArray().first().toObject(), wave, 1, true);
        const auto found =
            h.call("GET", base("channel") + "/messages/search?q=react", {}, owner.accessToken)
                .object()
                .value("messages")
                .toArray()
                .first()
                .toObject()
                .value("message")
                .toObject();
        QCOMPARE(found.value("id").toString(), id);
        verifyCustomGroup(found.value("reactions").toArray().first().toObject(), wave, 1, false);
    }

    void refusals_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("code");
        const QString invalid = "messages.request_invalid";
        const QString unusable = "messages.reaction_emoji_invalid";
        const QString me = "/reactions/me";
        const QJsonObject unknown{{"customEmojiId", devservice::newId()}};
        const QJsonObject other{{"customEmojiId", foreign.value("id")}};
        const QJsonObject both{{"customEmojiId", wave.value("id")}, {"unicodeEmoji", "👍"}};
        const QByteArray put("PUT"), del("DELETE"), get("GET");
        QTest::newRow("unknown id") << "channel"
                                    << "member" << put << me << unknown << unusable;
        QTest::newRow("not an id")
            << "channel"
            << "member" << put << me << QJsonObject{{"customEmojiId", "wave"}} << unusable;
        QTest::newRow("not a string")
            << "channel"
            << "member" << put << me << QJsonObject{{"customEmojiId", 7}} << invalid;
        // The owner is in both servers: still only the channel's own emoji.
        QTest::newRow("another server's") << "channel"
                                          << "owner" << put << me << other << unusable;
        QTest::newRow("another server's, taken back") << "channel"
                                                      << "owner" << del << me << other << unusable;
        QTest::newRow("another server's, removed from someone")
            << "channel"
            << "owner" << del << "/reactions/users/{member}" << other << unusable;
        QTest::newRow("both") << "channel"
                              << "member" << put << me << both << invalid;
        QTest::newRow("neither") << "channel"
                                 << "member" << put << me << QJsonObject() << invalid;
        QTest::newRow("neither, taken back")
            << "channel"
            << "member" << del << me << QJsonObject{{"reason", "x"}} << invalid;
        QTest::newRow("details of another server's")
            << "channel"
            << "member" << get
            << "/reactions/details?customEmojiId=" + foreign.value("id").toString() << QJsonObject()
            << unusable;
        QTest::newRow("details of both")
            << "channel"
            << "member" << get
            << "/reactions/details?unicodeEmoji=x&customEmojiId=" + wave.value("id").toString()
            << QJsonObject() << invalid;
        // In a conversation a new reaction takes the person's own servers'.
        QTest::newRow("conversation, a server the member is not in")
            << "direct"
            << "member" << put << me << other << unusable;
        QTest::newRow("conversation, no server at all")
            << "group"
            << "friendOnly" << put << me << QJsonObject{{"customEmojiId", wave.value("id")}}
            << unusable;
        QTest::newRow("conversation, unknown id") << "direct"
                                                  << "owner" << put << me << unknown << unusable;
        QTest::newRow("conversation, both") << "direct"
                                            << "owner" << put << me << both << invalid;
        QTest::newRow("conversation, details of an unknown id")
            << "direct"
            << "owner" << get
            << "/reactions/details?customEmojiId=" + unknown.value("customEmojiId").toString()
            << QJsonObject() << unusable;
    }

    void refusals() {
        QFETCH(QString, place);
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        QFETCH(QJsonObject, body);
        QFETCH(QString, code);
        const QHash<QString, ServiceHarness::Account> people{
            {"owner", owner}, {"member", member}, {"friendOnly", friendOnly}};
        const QString id = send(place, owner);
        suffix.replace("{member}", member.id);
        const QString before = h.databaseFingerprint();
        const auto reply = h.call(method, base(place) + "/messages/" + id + suffix, body,
                                  people.value(who).accessToken);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.code(), code);
        QCOMPARE(h.databaseFingerprint(), before);
    }

    // Someone else's emoji stays on a conversation message for everyone:
    // the member, who is not in its server, sees it, looks into it, and
    // hears it, but cannot add it themselves.
    void conversationsShowEveryServersEmoji() {
        const QString id = send("direct", member);
        const QString msg = base("direct") + "/messages/" + id;
        const QString key = foreign.value("id").toString();
        auto memberHub = listening(member, "direct");
        QVERIFY(memberHub);
        QCOMPARE(h.call("PUT", msg + "/reactions/me", QJsonObject{{"customEmojiId", key}},
                        owner.accessToken)
                     .status,
                 200);
        const auto heard = memberHub->waitForEvent("ConversationMessageReactionUpdated");
        QVERIFY(heard);
        QCOMPARE(heard->value("conversationId").toString(), directId);
        verifyCustomGroup(group(heard->value("reactions").toArray(), key), foreign, 1, false);
        verifyCustomGroup(group(inPage("direct", id, member), key), foreign, 1, false);
        QCOMPARE(detailUserIds(msg + "/reactions/details?customEmojiId=" + key, member),
                 QJsonArray{owner.id});
        QCOMPARE(h.call("PUT", msg + "/reactions/me", QJsonObject{{"customEmojiId", key}},
                        member.accessToken)
                     .code(),
                 QString("messages.reaction_emoji_invalid"));
    }

    // A deleted emoji takes its reactions along, and whoever shows them
    // hears so; unicode reactions stay.
    void deletedEmojiTakesItsReactions() {
        const auto doomed = emoji(crewId, "doomed", false);
        const QString key = doomed.value("id").toString();
        QStringList ids;
        for (const QString& place : QStringList{"channel", "direct"}) {
            const QString id = send(place, owner);
            const QString me = base(place) + "/messages/" + id + "/reactions/me";
            QCOMPARE(
                h.call("PUT", me, QJsonObject{{"customEmojiId", key}}, member.accessToken).status,
                200);
            QCOMPARE(
                h.call("PUT", me, QJsonObject{{"unicodeEmoji", "🎉"}}, member.accessToken).status,
                200);
            ids.append(id);
        }
        auto channelHub = listening(owner, "channel");
        auto directHub = listening(owner, "direct");
        QVERIFY(channelHub && directHub);
        QCOMPARE(
            h.call("DELETE", "/api/servers/" + crewId + "/emojis/" + key, {}, owner.accessToken)
                .status,
            204);
        const QStringList places{"channel", "direct"};
        const std::array hubs{channelHub.get(), directHub.get()};
        for (int i = 0; i < 2; ++i) {
            const auto heard = hubs[i]->waitForEvent(eventOf(places[i]));
            QVERIFY(heard);
            QCOMPARE(heard->value("messageId").toString(), ids[i]);
            const auto left = heard->value("reactions").toArray();
            QCOMPARE(left.size(), 1);
            QCOMPARE(left.first().toObject().value("key").toString(), QString("🎉"));
            QCOMPARE(inPage(places[i], ids[i], owner), left);
        }
    }

    // A database written before custom reactions keeps its unicode ones.
    void olderDatabaseKeepsItsReactions() {
        const QString id = send("channel", member);
        const QString me = base("channel") + "/messages/" + id + "/reactions/me";
        QCOMPARE(h.call("PUT", me, QJsonObject{{"unicodeEmoji", "👍"}}, owner.accessToken).status,
                 200);
        const auto before = inPage("channel", id, owner);
        auto& db = h.service().context().db;
        const int version = db.scalar("PRAGMA user_version").toInt();
        // Both reaction tables as they were, with their unicode rows.
        for (const auto& [table, messages] :
             {std::pair{QString("message_reactions"), QString("messages")},
              std::pair{QString("conversation_message_reactions"),
                        QString("conversation_messages")}}) {
            // Names come from this test, never from input.
            db.exec("DROP INDEX " + table + "_custom");
            db.exec("CREATE TABLE old_reactions (message_id TEXT NOT NULL REFERENCES " + messages +
                    "(id) ON DELETE CASCADE, user_id TEXT NOT NULL REFERENCES users(id) ON "
                    "DELETE CASCADE, emoji TEXT NOT NULL, created_at TEXT NOT NULL, PRIMARY KEY "
                    "(message_id, emoji, user_id))");
            db.exec("INSERT INTO old_reactions SELECT message_id, user_id, emoji, created_at "
                    "FROM " +
                    table + " WHERE custom_emoji_id IS NULL ORDER BY rowid");
            db.exec("DROP TABLE " + table);
            db.exec("ALTER TABLE old_reactions RENAME TO " + table);
        }
        // Nor had the step after it, the moderation tables, run yet.
        db.exec("DROP TABLE server_bans");
        db.exec("DROP TABLE moderation_log");
        db.exec(QString("PRAGMA user_version = %1").arg(version - 2));
        QVERIFY(h.restart());
        QCOMPARE(h.service().context().db.scalar("PRAGMA user_version").toInt(), version);
        QCOMPARE(inPage("channel", id, owner), before);
        QCOMPARE(
            h.call("PUT", me, QJsonObject{{"customEmojiId", wave.value("id")}}, member.accessToken)
                .status,
            200);
        QCOMPARE(inPage("channel", id, owner).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestEmojiReactions)
#include "tst_devservice_emojireactions.moc"
