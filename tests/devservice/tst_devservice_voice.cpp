/*
 * Drives a running dev service over HTTP and checks each answer three ways: the reply's status and
 * error code, the voice state as the owner reads it, and the events that reach hub connections.
 * The setup builds one cast of accounts, roles and rooms, and the tests after it share that server
 * and its database, so a seat taken in one test is still there in the next unless something ends
 * it. For that reason the tests first put the seats they depend on into a known state, then take a
 * database fingerprint or open a hub connection, and then act. Refused requests are held to leave
 * the fingerprint unchanged.
 */
#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"

#include <QJsonArray>
#include <QTest>

// Server voice rooms: joining and leaving, the voice-state snapshot, and
// moving members between rooms under the permission and hierarchy rules.
class TestVoice : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    // By name: the owner; "mover" and "peer" hold MoveMembers in the same
    // role; "senior" ranks above them; "admin" holds Administrator below
    // them; "low", "plain", "idle" and "roamer" hold nothing; "outsider"
    // is in no server of the test.
    QHash<QString, ServiceHarness::Account> people;
    // Both are filled by initTestCase; the helpers that build paths from serverId work only after
    // that.
    QString serverId, elsewhereId;
    // By name: Lounge, Stage, Backstage (no Connect for "low"), Vault (hidden
    // from "mover"), general (text), elsewhere (a room of another server).
    QHash<QString, QString> rooms;

    QString base() const { return "/api/servers/" + serverId; }
    // A name that was never signed up gives a default-constructed account rather than a failure,
    // so a typo shows up later as a refused request.
    ServiceHarness::Account at(const QString& name) const { return people.value(name); }

    // Returns an empty string when the reply carries no id. The setup catches that for the rooms
    // it stores by checking the whole hash at its end.
    QString createRoom(const QString& server, const QString& name, const QString& type) {
        return h
            .call("POST", "/api/servers/" + server + "/channels",
                  QJsonObject{{"name", name}, {"type", type}}, at("owner").accessToken)
            .object()
            .value("id")
            .toString();
    }

    // Finds a room by listing the channels as the owner. The setup uses it for Lounge and general,
    // which a new server has without the test creating them. Returns an empty string when no
    // channel has the name.
    QString roomNamed(const QString& server, const QString& name) {
        for (const auto& c :
             h.call("GET", "/api/servers/" + server + "/channels", {}, at("owner").accessToken)
                 .json.toArray()) {
            if (c.toObject().value("name").toString() == name)
                return c.toObject().value("id").toString();
        }
        return {};
    }

    // Roles are created by the owner, and the order of the calls decides their rank, so the
    // setup's sequence of calls matters.
    QString createRole(const QString& name, const QJsonArray& perms) {
        return h
            .call("POST", base() + "/roles", QJsonObject{{"name", name}, {"permissions", perms}},
                  at("owner").accessToken)
            .object()
            .value("id")
            .toString();
    }

    // Denies permissions to one user in one channel, as a member override sent by the owner.
    void rule(const QString& channel, const QString& userId, const QJsonArray& deny) {
        const QJsonObject member{
            {"targetType", "Member"}, {"targetUserId", userId}, {"denyPermissions", deny}};
        // A failed QCOMPARE returns from this helper only: the test is marked as failed, but the
        // caller carries on with its next line.
        QCOMPARE(h.call("PUT", base() + "/channels/" + channel + "/permissions",
                        QJsonObject{{"overrides", QJsonArray{member}}}, at("owner").accessToken)
                     .status,
                 204);
    }

    ServiceHarness::Reply join(const QString& who, const QString& channelId) {
        return h.call("POST", "/api/channels/" + channelId + "/voice/join", {},
                      at(who).accessToken);
    }

    // Who sits where in the server, as its owner sees it: user id to room id.
    QHash<QString, QString> seats(const QString& server) {
        // The reply is a list of rooms, each with its participants; this turns it round so that a
        // test can look up one user. Someone without a seat has no entry, and value() then gives
        // an empty string.
        QHash<QString, QString> out;
        for (const auto& entry :
             h.call("GET", "/api/servers/" + server + "/voice-state", {}, at("owner").accessToken)
                 .json.toArray()) {
            for (const auto& p : entry.toObject().value("participants").toArray())
                out.insert(p.toObject().value("userId").toString(),
                           entry.toObject().value("channelId").toString());
        }
        return out;
    }

    // Opens a hub connection and subscribes it to the test server with JoinServer. Returns null
    // when either step fails, so callers verify the pointer before using it.
    std::unique_ptr<HubTestClient> connect(const QString& who) {
        auto client = std::make_unique<HubTestClient>();
        if (!client->connectTo(h.origin(), at(who).accessToken))
            return nullptr;
        if (!client->invoke("JoinServer", {serverId}).value("error").isUndefined())
            return nullptr;
        return client;
    }

    // The voice events about one user that a client received, as
    // "action room" lines.
    QStringList voiceEvents(const HubTestClient& client, const QString& userId) {
        // Room ids are turned back into names by a reverse lookup in rooms. A room that was never
        // stored there, such as the Pop-up one, would give an empty name, as in "joined ".
        QStringList out;
        for (const auto& e : client.events("VoiceStateChanged")) {
            if (e.value("userId").toString() == userId)
                out.append(e.value("action").toString() + ' ' +
                           rooms.key(e.value("channelId").toString()));
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        for (const char* name : {"owner", "mover", "peer", "senior", "admin", "low", "plain",
                                 "idle", "roamer", "outsider", "late"})
            people.insert(name, h.signUp(name));
        serverId =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Voice"}}, at("owner").accessToken)
                .object()
                .value("id")
                .toString();
        QVERIFY(!serverId.isEmpty());
        // The owner is left out because creating the server made it a member, and "outsider"
        // because the tests need someone who is not one.
        for (const char* name :
             {"mover", "peer", "senior", "admin", "low", "plain", "idle", "roamer", "late"})
            h.addMember(serverId, at(name).id);
        // Each new role starts at the bottom: senior's ends highest, admin's lowest.
        const QString seniors = createRole("Seniors", {});
        const QString movers = createRole("Movers", {"MoveMembers"});
        const QString admins = createRole("Admins", {"Administrator"});
        const auto assign = [&](const char* who, const QString& role) {
            QCOMPARE(h.call("PUT", base() + "/members/" + at(who).id + "/roles",
                            QJsonObject{{"roleIds", QJsonArray{role}}}, at("owner").accessToken)
                         .status,
                     204);
        };
        // Sharing one role gives "mover" and "peer" the same top rank, which the equal-rank row of
        // moveMember relies on.
        assign("mover", movers);
        assign("peer", movers);
        assign("senior", seniors);
        assign("admin", admins);

        rooms.insert("Lounge", roomNamed(serverId, "Lounge"));
        rooms.insert("general", roomNamed(serverId, "general"));
        rooms.insert("Stage", createRoom(serverId, "Stage", "voice"));
        rooms.insert("Backstage", createRoom(serverId, "Backstage", "voice"));
        rooms.insert("Vault", createRoom(serverId, "Vault", "voice"));
        // The two denials lead to different refusals: without Connect the room is still visible
        // and a join answers 403, while without ViewChannel it answers 404, as if the room did not
        // exist.
        rule(rooms["Backstage"], at("low").id, {"Connect"});
        rule(rooms["Vault"], at("mover").id, {"ViewChannel"});

        elsewhereId = h.call("POST", "/api/servers", QJsonObject{{"name", "Elsewhere"}},
                             at("owner").accessToken)
                          .object()
                          .value("id")
                          .toString();
        // "roamer" belongs to both servers, so it can sit in a room of the other one and still be
        // a valid target in this one.
        h.addMember(elsewhereId, at("roamer").id);
        rooms.insert("elsewhere", roomNamed(elsewhereId, "Lounge"));
        // The room helpers report failure as an empty id, so one pass here catches a room that was
        // not created or not found.
        for (const auto& id : std::as_const(rooms))
            QVERIFY(!id.isEmpty());
    }

    void joinRules_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const auto row = [](const char* name, const char* who, const char* room, int status,
                            const char* code) {
            // Values are streamed in the order in which the columns were added; the conversion to
            // QString is needed because the columns are declared with that type.
            QTest::newRow(name) << QString(who) << QString(room) << status << QString(code);
        };
        row("voice channel", "low", "Lounge", 200, "");
        row("text channel", "low", "general", 400, "voice.channel_type_invalid");
        // "nowhere" is not a key of rooms, so joinRules falls back to the all-zero id. This row
        // and the next two expect the same code: a caller cannot tell a hidden room from a missing
        // one.
        row("unknown channel", "low", "nowhere", 404, "voice.channel_not_found");
        row("hidden channel", "mover", "Vault", 404, "voice.channel_not_found");
        row("not a member", "outsider", "Lounge", 404, "voice.channel_not_found");
        row("without Connect", "low", "Backstage", 403, "permissions.missing");
        row("timed out", "late", "Lounge", 403, "voice.join_blocked_by_timeout");
    }

    void joinRules() {
        QFETCH(QString, who);
        QFETCH(QString, room);
        QFETCH(int, status);
        QFETCH(QString, code);
        // The timeout is written straight to the database, ten minutes ahead, so it is still
        // running when "late" tries to join. It is renewed before each row and must come before
        // the fingerprint, or it would count as a change.
        h.service().context().db.exec(
            "UPDATE members SET timed_out_until = ? WHERE user_id = ?",
            {devservice::isoTime(QDateTime::currentDateTimeUtc().addSecs(600)), at("late").id});
        // Clears a seat left by an earlier row. The status is not checked, because the caller may
        // hold no seat or, like "outsider", have no access to the room.
        h.call("POST", "/api/channels/" + rooms["Lounge"] + "/voice/leave", {},
               at(who).accessToken);
        const QString before = h.databaseFingerprint();
        const auto reply = join(who, rooms.value(room, "00000000-0000-0000-0000-000000000000"));
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        if (status != 200) {
            QCOMPARE(h.databaseFingerprint(), before);
            return;
        }
        const auto answer = reply.object();
        QVERIFY(!answer.value("token").toString().isEmpty());
        QVERIFY(answer.value("url").toString().startsWith("ws"));
        QCOMPARE(answer.value("canPublishMicrophone").toBool(), true);
        QCOMPARE(answer.value("canShareScreen").toBool(), true);
        QCOMPARE(seats(serverId).value(at(who).id), rooms[room]);
    }

    // Joins and leaves are announced to those who can see the room and kept
    // in the voice state; a seat goes with its channel and its membership,
    // and no seat outlives a restart.
    void seatsFollowJoinsLeavesAndRemovals() {
        // Empties the seats this test counts, so that it also works after other tests have run.
        // The observer connects afterwards and therefore does not see these leaves.
        for (const char* who : {"low", "peer"})
            h.call("POST", "/api/channels/" + rooms["Lounge"] + "/voice/leave", {},
                   at(who).accessToken);
        auto observer = connect("plain");
        QVERIFY(observer);
        QCOMPARE(join("peer", rooms["Lounge"]).status, 200);
        const auto joined = join("low", rooms["Lounge"]);
        QCOMPARE(joined.status, 200);
        // The reply lists the others in the room and not the one joining: with "peer" and "low"
        // both in Lounge, "low" gets one entry.
        const auto others = joined.object().value("participants").toArray();
        QCOMPARE(others.size(), 1);
        QCOMPARE(others.at(0).toObject().value("userId").toString(), at("peer").id);
        QCOMPARE(others.at(0).toObject().value("displayName").toString(), QString("peer"));
        QVERIFY(others.at(0).toObject().contains("avatarUrl"));

        // Joining the room one is in changes nothing and tells nobody.
        QCOMPARE(join("low", rooms["Lounge"]).status, 200);
        // Joining a second room without leaving the first gives up the old seat, which observers
        // see as "left Lounge" followed by "joined Stage".
        QCOMPARE(join("low", rooms["Stage"]).status, 200);
        // A stale leave of a room one has left already is accepted and ignored.
        QCOMPARE(h.call("POST", "/api/channels/" + rooms["Lounge"] + "/voice/leave", {},
                        at("low").accessToken)
                     .status,
                 204);
        QCOMPARE(seats(serverId).value(at("low").id), rooms["Stage"]);
        QCOMPARE(h.call("POST", "/api/channels/" + rooms["Stage"] + "/voice/leave", {},
                        at("low").accessToken)
                     .status,
                 204);
        // Events arrive on a separate connection from the HTTP replies, so the observer is synced
        // before its list is read.
        QVERIFY(observer->sync());
        // Five accepted calls by "low" after the first join's reply and before this check come
        // down to four lines in total: the repeated join and the stale leave add none.
        QCOMPARE(voiceEvents(*observer, at("low").id),
                 QStringList({"joined Lounge", "left Lounge", "joined Stage", "left Stage"}));
        const auto first = observer->events("VoiceStateChanged").first();
        QCOMPARE(first.value("displayName").toString(), QString("peer"));
        QVERIFY(first.contains("avatarUrl"));
        QVERIFY(!seats(serverId).contains(at("low").id));

        // Deleting the room or leaving the server ends the seat.
        const QString pop = createRoom(serverId, "Pop-up", "voice");
        QCOMPARE(join("low", pop).status, 200);
        QCOMPARE(h.call("DELETE", base() + "/channels/" + pop, {}, at("owner").accessToken).status,
                 204);
        QVERIFY(!seats(serverId).contains(at("low").id));
        QCOMPARE(join("idle", rooms["Lounge"]).status, 200);
        QCOMPARE(h.call("DELETE", base() + "/membership", {}, at("idle").accessToken).status, 204);
        QVERIFY(!seats(serverId).contains(at("idle").id));
        // Membership is restored because moveMember needs "idle" as a member without a seat;
        // otherwise its row would get 404 instead of 400.
        h.addMember(serverId, at("idle").id);

        // Without a seat before the restart, the empty voice state after it would prove nothing.
        QVERIFY(seats(serverId).contains(at("peer").id));
        observer.reset();
        QVERIFY(h.restart());
        QVERIFY(seats(serverId).isEmpty());
    }

    void moveMember_data() {
        QTest::addColumn<QString>("mover");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("room"); // empty: no channel id in the body
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const auto row = [](const char* name, const char* mover, const char* target,
                            const char* room, int status, const char* code) {
            QTest::newRow(name) << QString(mover) << QString(target) << QString(room) << status
                                << QString(code);
        };
        const char* hierarchy = "moderation.hierarchy_violation";
        const char* invalid = "moderation.move_target_channel_invalid";
        const char* missing = "moderation.move_target_channel_not_found";
        const char* notInVoice = "moderation.move_target_member_not_in_voice";
        row("owner moves a member", "owner", "low", "Stage", 204, "");
        row("MoveMembers, lower member", "mover", "low", "Stage", 204, "");
        row("MoveMembers, oneself", "mover", "mover", "Stage", 204, "");
        row("owner moves themselves", "owner", "owner", "Stage", 204, "");
        row("Administrator counts", "admin", "low", "Stage", 204, "");
        // Everyone who joins Lounge in moveMember starts there, so this move succeeds without
        // moving anybody and is checked like a refusal: no change and no events.
        row("already there", "owner", "low", "Lounge", 204, "");
        row("no MoveMembers", "plain", "low", "Stage", 403, "permissions.missing");
        // Moving oneself still takes the permission. What it skips is the rank check, since
        // "mover" may move itself although its rank equals its own.
        row("no MoveMembers, oneself", "plain", "plain", "Stage", 403, "permissions.missing");
        row("target is the owner", "mover", "owner", "Stage", 403, hierarchy);
        row("target's top role equal", "mover", "peer", "Stage", 403, hierarchy);
        row("target's top role higher", "mover", "senior", "Stage", 403, hierarchy);
        // Administrator stands in for MoveMembers but does not lift the rank rule: the Admins role
        // lies below Movers.
        row("Administrator below the target", "admin", "mover", "Stage", 403, hierarchy);
        row("destination is a text channel", "owner", "low", "general", 400, invalid);
        // Entry is judged by the target's permissions, not the mover's: the owner may enter
        // Backstage, "low" may not.
        row("destination the target may not enter", "owner", "low", "Backstage", 400, invalid);
        // Visibility is judged from the mover's side: Vault is hidden from "mover" but not from
        // "low", and the answer is the same as for an unknown room.
        row("destination hidden from the mover", "mover", "low", "Vault", 404, missing);
        row("destination in another server", "owner", "low", "elsewhere", 404, missing);
        row("unknown destination", "owner", "low", "nowhere", 404, missing);
        row("no destination", "owner", "low", "", 400, "moderation.request_invalid");
        row("target not in voice", "owner", "idle", "Stage", 400, notInVoice);
        row("target in voice in another server", "owner", "roamer", "Stage", 400, notInVoice);
        row("target not a member", "owner", "outsider", "Stage", 404,
            "moderation.member_not_found");
        row("mover not a member", "outsider", "low", "Stage", 404, "moderation.server_not_found");
    }

    void moveMember() {
        QFETCH(QString, mover);
        QFETCH(QString, target);
        QFETCH(QString, room);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Brings the seats back to Lounge after a row that moved someone. This has to happen
        // before the hub connections open, or these joins would appear among the events being
        // checked.
        for (const char* who : {"owner", "mover", "peer", "senior", "admin", "low", "plain"})
            QCOMPARE(join(who, rooms["Lounge"]).status, 200);
        QCOMPARE(join("roamer", rooms["elsewhere"]).status, 200);
        // The target hears of a move on their own connection; a bystander
        // who sees both rooms hears of the seats changing.
        HubTestClient targetHub;
        // This connection skips JoinServer, so the move request has to reach the target without a
        // subscription to the server.
        QVERIFY(targetHub.connectTo(h.origin(), at(target).accessToken));
        auto observer = connect("plain");
        QVERIFY(observer);

        QJsonObject body;
        if (!room.isEmpty())
            body.insert("channelId", rooms.value(room, "00000000-0000-0000-0000-000000000000"));
        // Taken after the joins and connections, so that the move request is the one call between
        // the two fingerprints.
        const QString before = h.databaseFingerprint();
        const auto reply = h.call("PUT", base() + "/members/" + at(target).id + "/voice-channel",
                                  body, at(mover).accessToken);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        // Both connections are synced before the checks that no event came; otherwise one still on
        // its way would go unnoticed.
        QVERIFY(targetHub.sync());
        QVERIFY(observer->sync());

        // A 204 alone does not mean a move: the "already there" row has 204 with Lounge and gives
        // false, while 204 with Stage gives true.
        const bool moved = status == 204 && room != "Lounge";
        if (!moved) {
            QCOMPARE(h.databaseFingerprint(), before);
            QVERIFY(!targetHub.hasEvent("VoiceChannelMoveRequested"));
            QVERIFY(voiceEvents(*observer, at(target).id).isEmpty());
            return;
        }
        QCOMPARE(seats(serverId).value(at(target).id), rooms[room]);
        const auto requested = targetHub.events("VoiceChannelMoveRequested");
        QCOMPARE(requested.size(), 1);
        // The whole payload is compared, so an additional field would fail the test as well.
        QCOMPARE(requested.first(),
                 (QJsonObject{{"fromChannelId", rooms["Lounge"]}, {"toChannelId", rooms[room]}}));
        QCOMPARE(voiceEvents(*observer, at(target).id),
                 QStringList({"left Lounge", "joined " + room}));
        // The moved client then switches rooms itself: its leave of the old
        // room and join of the new one change nothing more.
        QCOMPARE(h.call("POST", "/api/channels/" + rooms["Lounge"] + "/voice/leave", {},
                        at(target).accessToken)
                     .status,
                 204);
        QCOMPARE(join(target, rooms[room]).status, 200);
        QCOMPARE(seats(serverId).value(at(target).id), rooms[room]);
    }
};

// The guiless main provides an event loop without needing a display.
QTEST_GUILESS_MAIN(TestVoice)
#include "tst_devservice_voice.moc"
