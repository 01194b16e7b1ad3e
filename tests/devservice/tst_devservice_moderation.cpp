#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"

#include <QJsonArray>
#include <QTest>

// Moderating members: who may kick, mute, time out and ban whom, what each
// action changes, the log and the bans it leaves, and the hub events.
class TestModeration : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    // By name: the owner; "senior" ranks above everyone else; "mod" and
    // "peer" share a role with the four moderation rights; "weak" ranks
    // above "plain" with none; "muter" holds MuteMembers only; "admin"
    // holds Administrator in the lowest role; "plain", "target" and
    // "watcher" hold nothing.
    QHash<QString, ServiceHarness::Account> people;
    QString serverId, generalId;

    QString base() const { return "/api/servers/" + serverId; }
    ServiceHarness::Account at(const QString& name) const { return people.value(name); }
    QString memberPath(const QString& name) const { return base() + "/members/" + at(name).id; }

    QString createRole(const QString& name, const QJsonArray& perms) {
        return h
            .call("POST", base() + "/roles", QJsonObject{{"name", name}, {"permissions", perms}},
                  at("owner").accessToken)
            .object()
            .value("id")
            .toString();
    }

    ServiceHarness::Reply act(const QString& action, const QString& actor, const QString& target) {
        const QString path = memberPath(target);
        const QString token = at(actor).accessToken;
        if (action == "kick")
            return h.call("DELETE", path, {}, token);
        if (action == "mute")
            return h.call("PUT", path + "/mute", QJsonObject{{"isMuted", true}}, token);
        if (action == "timeout")
            return h.call("PUT", path + "/timeout",
                          QJsonObject{{"durationMinutes", 60}, {"untilUtc", QJsonValue::Null}},
                          token);
        return h.call("PUT", path + "/ban", QJsonObject{{"reason", "rude"}, {"isActive", true}},
                      token);
    }

    // Undoes an applied action as the owner, so every row starts alike.
    void undo(const QString& action, const QString& target) {
        const QString path = memberPath(target);
        const QString token = at("owner").accessToken;
        if (action == "mute")
            QCOMPARE(h.call("PUT", path + "/mute", QJsonObject{{"isMuted", false}}, token).status,
                     204);
        if (action == "timeout")
            QCOMPARE(h.call("DELETE", path + "/timeout", {}, token).status, 204);
        if (action == "ban")
            QCOMPARE(h.call("DELETE", path + "/ban", {}, token).status, 204);
        if (action == "kick" || action == "ban")
            h.addMember(serverId, at(target).id);
    }

    std::optional<QJsonObject> memberRecord(const QString& name) {
        for (const auto& m :
             h.call("GET", base() + "/members", {}, at("owner").accessToken).json.toArray()) {
            if (m.toObject().value("userId").toString() == at(name).id)
                return m.toObject();
        }
        return std::nullopt;
    }

    QJsonArray logs(const QString& query = {}) {
        return h.call("GET", base() + "/moderation/logs" + query, {}, at("owner").accessToken)
            .json.toArray();
    }

    std::unique_ptr<HubTestClient> connect(const QString& who) {
        auto client = std::make_unique<HubTestClient>();
        if (!client->connectTo(h.origin(), at(who).accessToken))
            return nullptr;
        if (!client->invoke("JoinServer", {serverId}).value("error").isUndefined())
            return nullptr;
        return client;
    }

    QString invite() {
        return h.call("POST", base() + "/invites", QJsonObject{}, at("owner").accessToken)
            .object()
            .value("code")
            .toString();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        for (const char* name : {"owner", "senior", "mod", "peer", "weak", "muter", "admin",
                                 "plain", "target", "watcher"})
            people.insert(name, h.signUp(name));
        serverId = h.call("POST", "/api/servers", QJsonObject{{"name", "Moderated"}},
                          at("owner").accessToken)
                       .object()
                       .value("id")
                       .toString();
        QVERIFY(!serverId.isEmpty());
        for (const auto& name : people.keys()) {
            if (name != "owner")
                h.addMember(serverId, at(name).id);
        }
        // Each new role starts at the bottom: the first one made ends highest.
        const QString seniors = createRole("Seniors", {});
        const QString mods =
            createRole("Mods", {"KickMembers", "MuteMembers", "BanMembers", "TimeoutMembers"});
        const QString weak = createRole("Weak", {});
        const QString muters = createRole("Muters", {"MuteMembers"});
        const QString admins = createRole("Admins", {"Administrator"});
        const auto assign = [&](const char* who, const QString& role) {
            QCOMPARE(h.call("PUT", memberPath(who) + "/roles",
                            QJsonObject{{"roleIds", QJsonArray{role}}}, at("owner").accessToken)
                         .status,
                     204);
        };
        assign("senior", seniors);
        assign("mod", mods);
        assign("peer", mods);
        assign("weak", weak);
        assign("muter", muters);
        assign("admin", admins);
        for (const auto& c :
             h.call("GET", base() + "/channels", {}, at("owner").accessToken).json.toArray()) {
            if (c.toObject().value("name").toString() == "general")
                generalId = c.toObject().value("id").toString();
        }
        QVERIFY(!generalId.isEmpty());
    }

    void gating_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        for (const char* action : {"kick", "mute", "timeout", "ban"}) {
            const auto row = [&](const char* actor, const char* target, int status,
                                 const char* code) {
                QTest::addRow("%s %s on %s", action, actor, target)
                    << QString(action) << QString(actor) << QString(target) << status
                    << QString(code);
            };
            row("owner", "plain", 204, "");
            const bool undoable = QByteArray(action) == "mute" || QByteArray(action) == "timeout";
            // Removal would cost "senior" the role the other rows rely on.
            if (undoable)
                row("owner", "senior", 204, "");
            row("admin", "plain", 204, "");
            row("mod", "plain", 204, "");
            row("weak", "plain", 403, "permissions.missing");
            const bool mutes = QByteArray(action) == "mute";
            row("muter", "plain", mutes ? 204 : 403, mutes ? "" : "permissions.missing");
            row("mod", "peer", 403, "moderation.hierarchy_violation");
            row("mod", "senior", 403, "moderation.hierarchy_violation");
            row("admin", "mod", 403, "moderation.hierarchy_violation");
            row("mod", "owner", 403, "moderation.hierarchy_violation");
            row("admin", "owner", 403, "moderation.hierarchy_violation");
            row("mod", "mod", 400, "moderation.self_target_invalid");
            row("owner", "owner", 400, "moderation.self_target_invalid");
        }
    }

    void gating() {
        QFETCH(QString, action);
        QFETCH(QString, actor);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, code);
        const QString before = h.databaseFingerprint();
        const auto reply = act(action, actor, target);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        if (status == 204)
            undo(action, target);
        else
            QCOMPARE(h.databaseFingerprint(), before);
    }

    void unknownMemberIsNotFound() {
        const auto reply = h.call("DELETE", base() + "/members/" + devservice::newId(), {},
                                  at("owner").accessToken);
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.code(), QString("moderation.member_not_found"));
    }

    void timeoutBodyNeedsExactlyOneEnd_data() {
        QTest::addColumn<QJsonObject>("body");
        const QString future = devservice::isoTime(QDateTime::currentDateTimeUtc().addDays(1));
        const QString past = devservice::isoTime(QDateTime::currentDateTimeUtc().addSecs(-60));
        QTest::addRow("neither") << QJsonObject{{"reason", "x"}};
        QTest::addRow("both") << QJsonObject{{"durationMinutes", 30}, {"untilUtc", future}};
        QTest::addRow("zero minutes") << QJsonObject{{"durationMinutes", 0}};
        QTest::addRow("fractional") << QJsonObject{{"durationMinutes", 1.5}};
        QTest::addRow("too long") << QJsonObject{{"durationMinutes", 40321}};
        QTest::addRow("past end") << QJsonObject{{"untilUtc", past}};
        QTest::addRow("unreadable end") << QJsonObject{{"untilUtc", "tomorrow"}};
    }

    void timeoutBodyNeedsExactlyOneEnd() {
        QFETCH(QJsonObject, body);
        const auto reply =
            h.call("PUT", memberPath("target") + "/timeout", body, at("owner").accessToken);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.code(), QString("moderation.timeout_duration_invalid"));
    }

    void timeoutBlocksPostingUntilItEnds() {
        const auto watcher = connect("watcher");
        QVERIFY(watcher);
        const QString end = devservice::isoTime(QDateTime::currentDateTimeUtc().addDays(2));
        QCOMPARE(h.call("PUT", memberPath("target") + "/timeout",
                        QJsonObject{{"untilUtc", end}, {"reason", "  cool down  "}},
                        at("mod").accessToken)
                     .status,
                 204);
        QCOMPARE(memberRecord("target")->value("timedOutUntil").toString(), end);
        const auto event = watcher->waitForEvent("ServerTimeoutStateChanged");
        QVERIFY(event);
        QCOMPARE(event->value("userId").toString(), at("target").id);
        QCOMPARE(event->value("timedOutUntil").toString(), end);
        const auto entry = logs().first().toObject();
        QCOMPARE(entry.value("actionType").toString(), QString("timeout"));
        QCOMPARE(entry.value("actorDisplayName").toString(), QString("mod"));
        QCOMPARE(entry.value("targetDisplayName").toString(), QString("target"));
        QCOMPARE(entry.value("reason").toString(), QString("cool down"));

        const QString post = "/api/channels/" + generalId + "/messages";
        const auto refused =
            h.call("POST", post, QJsonObject{{"content", "hello"}}, at("target").accessToken);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.code(), QString("messages.send_blocked"));
        // Time passes without the service: the stored end lies behind us.
        h.service().context().db.exec(
            "UPDATE members SET timed_out_until = ? WHERE server_id = ? AND user_id = ?",
            {devservice::isoTime(QDateTime::currentDateTimeUtc().addSecs(-1)), serverId,
             at("target").id});
        QCOMPARE(h.call("POST", post, QJsonObject{{"content", "hello"}}, at("target").accessToken)
                     .status,
                 201);
        // Clearing a timeout that ran out by itself logs nothing.
        QCOMPARE(
            h.call("DELETE", memberPath("target") + "/timeout", {}, at("owner").accessToken).status,
            204);
        QCOMPARE(logs().first().toObject().value("actionType").toString(), QString("timeout"));
        QVERIFY(memberRecord("target")->value("timedOutUntil").isNull());
    }

    void muteReachesTheMemberAndIsLogged() {
        const auto target = connect("target");
        const auto watcher = connect("watcher");
        QVERIFY(target && watcher);
        QCOMPARE(act("mute", "muter", "target").status, 204);
        const auto own = target->waitForEvent("ServerMuteStateChanged");
        QVERIFY(own);
        QCOMPARE(own->value("isMuted").toBool(), true);
        QVERIFY(watcher->waitForEvent("ServerMembersChanged"));
        QCOMPARE(memberRecord("target")->value("isMuted").toBool(), true);
        QCOMPARE(logs().first().toObject().value("actionType").toString(), QString("mute"));
        QCOMPARE(h.call("PUT", memberPath("target") + "/mute", QJsonObject{{"isMuted", false}},
                        at("muter").accessToken)
                     .status,
                 204);
        QCOMPARE(memberRecord("target")->value("isMuted").toBool(), false);
        QCOMPARE(logs().first().toObject().value("actionType").toString(), QString("unmute"));
    }

    void kickRemovesTheMember() {
        const auto target = connect("target");
        const auto watcher = connect("watcher");
        QVERIFY(target && watcher);
        QCOMPARE(act("kick", "mod", "target").status, 204);
        const auto removed = target->waitForEvent("ServerRemoved");
        QVERIFY(removed);
        QCOMPARE(removed->value("serverId").toString(), serverId);
        QVERIFY(watcher->waitForEvent("ServerMembersChanged"));
        QVERIFY(!memberRecord("target"));
        QCOMPARE(logs().first().toObject().value("actionType").toString(), QString("kick"));
        // A kick is no ban: an invite brings them back.
        QCOMPARE(h.call("POST", "/api/invites/" + invite() + "/join", {}, at("target").accessToken)
                     .status,
                 200);
    }

    void banKeepsTheMemberOutUntilLifted() {
        const auto target = connect("target");
        const auto watcher = connect("watcher");
        QVERIFY(target && watcher);
        QCOMPARE(act("ban", "mod", "target").status, 204);
        const auto banned = watcher->waitForEvent("ServerBanStateChanged");
        QVERIFY(banned);
        QCOMPARE(banned->value("userId").toString(), at("target").id);
        QCOMPARE(banned->value("isActive").toBool(), true);
        QVERIFY(target->waitForEvent("ServerBanStateChanged"));
        QVERIFY(target->waitForEvent("ServerRemoved"));
        QVERIFY(!memberRecord("target"));

        const QString code = invite();
        const auto refused =
            h.call("POST", "/api/invites/" + code + "/join", {}, at("target").accessToken);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.code(), QString("invites.server_banned"));

        auto list = h.call("GET", base() + "/bans", {}, at("mod").accessToken).json.toArray();
        // The rows of the gating table left lifted bans of "plain" behind.
        int active = 0;
        for (const auto& entry : list)
            active += entry.toObject().value("isActive").toBool() ? 1 : 0;
        QCOMPARE(active, 1);
        auto ban = list.first().toObject();
        QCOMPARE(ban.value("userId").toString(), at("target").id);
        QCOMPARE(ban.value("username").toString(), QString("target"));
        QCOMPARE(ban.value("actorDisplayName").toString(), QString("mod"));
        QCOMPARE(ban.value("isActive").toBool(), true);
        QCOMPARE(ban.value("reason").toString(), QString("rude"));
        QVERIFY(ban.value("liftedAt").isNull());

        QCOMPARE(h.call("DELETE", memberPath("target") + "/ban", {}, at("mod").accessToken).status,
                 204);
        const auto lifted =
            h.call("DELETE", memberPath("target") + "/ban", {}, at("mod").accessToken);
        QCOMPARE(lifted.code(), QString("moderation.ban_not_found"));
        list = h.call("GET", base() + "/bans", {}, at("mod").accessToken).json.toArray();
        ban = list.first().toObject();
        QCOMPARE(ban.value("isActive").toBool(), false);
        QVERIFY(ban.value("liftedAt").isString());
        QCOMPARE(logs().first().toObject().value("actionType").toString(), QString("ban_lifted"));
        QCOMPARE(logs().at(1).toObject().value("actionType").toString(), QString("ban"));
        QCOMPARE(
            h.call("POST", "/api/invites/" + code + "/join", {}, at("target").accessToken).status,
            200);
    }

    void logIsNewestFirstInPages() {
        const QJsonArray all = logs();
        QVERIFY(all.size() >= 4);
        for (int i = 1; i < all.size(); ++i)
            QVERIFY(all.at(i - 1).toObject().value("createdAt").toString() >=
                    all.at(i).toObject().value("createdAt").toString());
        const QJsonArray first = logs("?limit=2");
        QCOMPARE(first.size(), 2);
        const QJsonArray second =
            logs("?limit=2&before=" + first.at(1).toObject().value("id").toString());
        QCOMPARE(second.first().toObject().value("id"), all.at(2).toObject().value("id"));
        const auto bad = h.call("GET", base() + "/moderation/logs?before=" + devservice::newId(),
                                {}, at("owner").accessToken);
        QCOMPARE(bad.code(), QString("moderation.cursor_invalid"));
    }

    void onlyModeratorsReadTheLogAndBans() {
        for (const char* path : {"/moderation/logs", "/bans"}) {
            QCOMPARE(h.call("GET", base() + path, {}, at("muter").accessToken).status, 200);
            QCOMPARE(h.call("GET", base() + path, {}, at("weak").accessToken).status, 403);
        }
    }
};

QTEST_GUILESS_MAIN(TestModeration)
#include "tst_devservice_moderation.moc"
