#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

// Invites: the two lifetimes, who may make, list and delete them, the
// preview, joining and every reason a join is refused, and invites sent as
// direct messages.
class TestInvites : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    ServiceHarness::Account owner, creator, keeper, member;
    QString serverId;

    QString base() const { return "/api/servers/" + serverId; }

    ServiceHarness::Account memberWith(const QString& username, const QJsonArray& perms) {
        const auto account = h.signUp(username);
        h.addMember(serverId, account.id);
        const QString role = h.call("POST", base() + "/roles", QJsonObject{{"permissions", perms}},
                                    owner.accessToken)
                                 .object()
                                 .value("id")
                                 .toString();
        h.call("PUT", base() + "/members/" + account.id + "/roles",
               QJsonObject{{"roleIds", QJsonArray{role}}}, owner.accessToken);
        return account;
    }

    QJsonObject invite(const QJsonObject& body = {}) {
        return h.call("POST", base() + "/invites", body, owner.accessToken).object();
    }

    static qint64 secondsFromNow(const QJsonValue& time) {
        return QDateTime::currentDateTimeUtc().secsTo(devservice::parseIso(time.toString()));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        owner = h.signUp("owner");
        serverId =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Studio"}}, owner.accessToken)
                .object()
                .value("id")
                .toString();
        // Nobody invites through the defaults here: each right comes from a role.
        const auto roles = h.call("GET", base() + "/roles", {}, owner.accessToken).json.toArray();
        for (const auto& r : roles) {
            if (r.toObject().value("isSystemDefault").toBool())
                QCOMPARE(
                    h.call("PATCH", base() + "/roles/" + r.toObject().value("id").toString(),
                           QJsonObject{{"permissions", QJsonArray{"ViewChannel", "SendMessages"}}},
                           owner.accessToken)
                        .status,
                    200);
        }
        creator = memberWith("creator", {"CreateInvites"});
        keeper = memberWith("keeper", {"ManageInvites"});
        member = memberWith("member", {});
    }

    void invitesLastADayOrForever_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("hours"); // -1: permanent
        QTest::addColumn<QString>("code");
        QTest::newRow("nothing said") << QJsonObject{} << 24 << QString();
        QTest::newRow("24 hours") << QJsonObject{{"expiresInHours", 24}, {"isUnlimited", false}}
                                  << 24 << QString();
        QTest::newRow("permanent")
            << QJsonObject{{"expiresInHours", QJsonValue::Null}, {"isUnlimited", true}} << -1
            << QString();
        QTest::newRow("48 hours") << QJsonObject{{"expiresInHours", 48}} << 0
                                  << "invites.expiry_invalid";
        QTest::newRow("null but limited")
            << QJsonObject{{"expiresInHours", QJsonValue::Null}, {"isUnlimited", false}} << 0
            << "invites.expiry_invalid";
        QTest::newRow("permanent with hours")
            << QJsonObject{{"expiresInHours", 24}, {"isUnlimited", true}} << 0
            << "invites.expiry_invalid";
        QTest::newRow("no uses") << QJsonObject{{"maxUses", 0}} << 0 << "invites.max_uses_invalid";
        QTest::newRow("fractional uses")
            << QJsonObject{{"maxUses", 1.5}} << 0 << "invites.max_uses_invalid";
        QTest::newRow("flag not a bool")
            << QJsonObject{{"isUnlimited", "yes"}} << 0 << "invites.request_invalid";
    }

    void invitesLastADayOrForever() {
        QFETCH(QJsonObject, body);
        QFETCH(int, hours);
        QFETCH(QString, code);
        const auto reply = h.call("POST", base() + "/invites", body, owner.accessToken);
        if (!code.isEmpty()) {
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.code(), code);
            return;
        }
        QCOMPARE(reply.status, 201);
        const auto made = reply.object();
        QCOMPARE(made.value("code").toString().size(), 8);
        QCOMPARE(made.value("useCount").toInt(), 0);
        QVERIFY(made.value("maxUses").isNull());
        QCOMPARE(made.value("creatorDisplayName").toString(), QString("owner"));
        if (hours < 0)
            QVERIFY(made.value("expiresAt").isNull());
        else
            QVERIFY(qAbs(secondsFromNow(made.value("expiresAt")) - hours * 3600) <= 60);
    }

    void invitePermissions_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("create24h");
        QTest::addColumn<int>("createPermanent");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("remove");
        QTest::newRow("create only") << "creator" << 201 << 403 << 403 << 403;
        QTest::newRow("manage only") << "keeper" << 403 << 403 << 200 << 204;
        QTest::newRow("neither") << "member" << 403 << 403 << 403 << 403;
        QTest::newRow("owner") << "owner" << 201 << 201 << 200 << 204;
    }

    void invitePermissions() {
        QFETCH(QString, who);
        QFETCH(int, create24h);
        QFETCH(int, createPermanent);
        QFETCH(int, list);
        QFETCH(int, remove);
        const auto& account = who == "creator"  ? creator
                              : who == "keeper" ? keeper
                              : who == "member" ? member
                                                : owner;
        QCOMPARE(h.call("POST", base() + "/invites", QJsonObject{}, account.accessToken).status,
                 create24h);
        QCOMPARE(h.call("POST", base() + "/invites", QJsonObject{{"isUnlimited", true}},
                        account.accessToken)
                     .status,
                 createPermanent);
        const auto listed = h.call("GET", base() + "/invites", {}, account.accessToken);
        QCOMPARE(listed.status, list);
        const QString id = invite().value("id").toString();
        QCOMPARE(h.call("DELETE", base() + "/invites/" + id, {}, account.accessToken).status,
                 remove);
        if (list == 200) {
            const auto all =
                h.call("GET", base() + "/invites", {}, owner.accessToken).json.toArray();
            const bool present = std::any_of(all.begin(), all.end(), [&id](const QJsonValue& v) {
                return v.toObject().value("id").toString() == id;
            });
            QCOMPARE(present, remove != 204);
        }
    }

    void previewThenJoinCountsOnce() {
        const auto made = invite();
        const QString code = made.value("code").toString();
        const auto joiner = h.signUp("joiner");
        const auto preview = h.call("GET", "/api/invites/" + code, {}, joiner.accessToken).object();
        QCOMPARE(preview.value("serverId").toString(), serverId);
        QCOMPARE(preview.value("serverName").toString(), QString("Studio"));
        QVERIFY(preview.value("serverIconUrl").isNull());
        QCOMPARE(preview.value("memberCount").toInt(), 4);
        QCOMPARE(preview.value("useCount").toInt(), 0);
        QCOMPARE(preview.value("expiresAt"), made.value("expiresAt"));

        // Someone who has the server open hears that its members changed.
        HubTestClient hub;
        QVERIFY(hub.connectTo(h.origin(), member.accessToken));
        QVERIFY(!hub.invoke("JoinServer", {serverId}).contains("error"));
        const auto joined =
            h.call("POST", "/api/invites/" + code + "/join", {}, joiner.accessToken);
        QCOMPARE(joined.status, 200);
        QCOMPARE(joined.object().value("id").toString(), serverId);
        QCOMPARE(joined.object().value("memberCount").toInt(), 5);
        QVERIFY(joined.object().value("currentUserPermissions").toArray().contains("ViewChannel"));
        const auto event = hub.waitForEvent("ServerMembersChanged");
        QVERIFY(event);
        QCOMPARE(event->value("serverId").toString(), serverId);

        QCOMPARE(h.call("POST", "/api/invites/" + code + "/join", {}, joiner.accessToken).code(),
                 QString("invites.already_member"));
        QCOMPARE(h.call("GET", "/api/invites/" + code, {}, joiner.accessToken)
                     .object()
                     .value("useCount")
                     .toInt(),
                 1);
    }

    void joinsAreRefused_data() {
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown") << "unknown" << 404 << "invites.not_found";
        QTest::newRow("malformed") << "malformed" << 404 << "invites.not_found";
        QTest::newRow("deleted") << "deleted" << 404 << "invites.not_found";
        QTest::newRow("expired") << "expired" << 410 << "invites.expired";
        QTest::newRow("used up") << "used up" << 410 << "invites.max_uses_exceeded";
        QTest::newRow("already member") << "already member" << 409 << "invites.already_member";
    }

    void joinsAreRefused() {
        QFETCH(QString, why);
        QFETCH(int, status);
        QFETCH(QString, code);
        auto& db = h.service().context().db;
        auto made = invite(why == "used up" ? QJsonObject{{"maxUses", 1}} : QJsonObject{});
        QString inviteCode = made.value("code").toString();
        auto joiner = h.signUp("joiner_" + QString(why).replace(' ', '_'));
        if (why == "unknown")
            inviteCode = "Nope1234";
        else if (why == "malformed")
            inviteCode = "not-a-code";
        else if (why == "deleted")
            h.call("DELETE", base() + "/invites/" + made.value("id").toString(), {},
                   owner.accessToken);
        else if (why == "expired")
            db.exec("UPDATE invites SET expires_at = ? WHERE id = ?",
                    {devservice::isoTime(QDateTime::currentDateTimeUtc().addSecs(-1)),
                     made.value("id").toString()});
        else if (why == "used up")
            QCOMPARE(h.call("POST", "/api/invites/" + inviteCode + "/join", {},
                            h.signUp("first_taker").accessToken)
                         .status,
                     200);
        else if (why == "already member")
            joiner = member;
        const QString before = h.databaseFingerprint();
        const auto reply =
            h.call("POST", "/api/invites/" + inviteCode + "/join", {}, joiner.accessToken);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        QCOMPARE(h.databaseFingerprint(), before);
        // The preview says the same, except to a member, who may look.
        if (why != "already member")
            QCOMPARE(h.call("GET", "/api/invites/" + inviteCode, {}, joiner.accessToken).code(),
                     code);
    }

    void inviteByDirectMessage() {
        const auto friendly = h.signUp("friendly");
        h.befriend(owner, friendly);
        HubTestClient hub;
        QVERIFY(hub.connectTo(h.origin(), friendly.accessToken));
        const auto reply = h.call("POST", base() + "/invites/direct-messages",
                                  QJsonObject{{"targetUserId", friendly.id}}, owner.accessToken);
        QCOMPARE(reply.status, 201);
        const QString code = reply.object().value("invite").toObject().value("code").toString();
        const QString conversationId = reply.object().value("conversationId").toString();
        QVERIFY(!code.isEmpty());
        const auto updated = hub.waitForEvent("ConversationUpdated");
        QVERIFY(updated);
        QCOMPARE(updated->value("conversationId").toString(), conversationId);
        const auto messages = h.call("GET", "/api/conversations/" + conversationId + "/messages",
                                     {}, friendly.accessToken)
                                  .object()
                                  .value("messages")
                                  .toArray();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().toObject().value("content").toString(), "parlevo-invite:" + code);
        QCOMPARE(messages.first().toObject().value("authorId").toString(), owner.id);
        // A second invite goes into the same conversation.
        QCOMPARE(h.call("POST", base() + "/invites/direct-messages",
                        QJsonObject{{"targetUserId", friendly.id}}, owner.accessToken)
                     .object()
                     .value("conversationId")
                     .toString(),
                 conversationId);
        QCOMPARE(h.call("POST", "/api/invites/" + code + "/join", {}, friendly.accessToken).status,
                 200);
    }

    void directMessageInvitesAreRefused_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("code");
        QTest::newRow("myself") << "self"
                                << "invites.target_user_invalid";
        QTest::newRow("not an id") << "garbage"
                                   << "invites.target_user_invalid";
        QTest::newRow("nobody") << "unknown"
                                << "invites.target_user_not_found";
        QTest::newRow("a member") << "member"
                                  << "invites.target_already_member";
        QTest::newRow("blocked") << "blocked"
                                 << "invites.direct_message_blocked";
        QTest::newRow("closed to strangers") << "closed"
                                             << "invites.direct_message_disabled";
        QTest::newRow("without the right") << "no right"
                                           << "permissions.missing";
    }

    void directMessageInvitesAreRefused() {
        QFETCH(QString, target);
        QFETCH(QString, code);
        auto sender = owner;
        QString targetId;
        if (target == "self")
            targetId = owner.id;
        else if (target == "garbage")
            targetId = "../users";
        else if (target == "unknown")
            targetId = devservice::newId();
        else if (target == "member")
            targetId = member.id;
        else {
            const auto person = h.signUp("target_" + QString(target).replace(' ', '_'));
            targetId = person.id;
            if (target == "blocked")
                h.call("POST", "/api/friends/blocks", QJsonObject{{"targetUserId", owner.id}},
                       person.accessToken);
            else if (target == "closed")
                h.call("PATCH", "/api/users/me",
                       QJsonObject{{"allowDirectMessagesFromNonFriends", false}},
                       person.accessToken);
            else
                sender = keeper;
        }
        const QString before = h.databaseFingerprint();
        const auto reply = h.call("POST", base() + "/invites/direct-messages",
                                  QJsonObject{{"targetUserId", targetId}}, sender.accessToken);
        QCOMPARE(reply.code(), code);
        QCOMPARE(reply.status / 100, 4);
        QCOMPARE(h.databaseFingerprint(), before);
    }
};

QTEST_GUILESS_MAIN(TestInvites)
#include "tst_devservice_invites.moc"
