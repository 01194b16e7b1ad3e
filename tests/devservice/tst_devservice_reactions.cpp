#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/core/ServiceContext.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

// Reactions, pins, reports and search on channel messages, with the rights
// that each needs and the live events that follow.
class TestReactions : public QObject {
    Q_OBJECT

private:
    // One service and one database serve the whole class, so whatever a function leaves behind is
    // there for the next.
    ServiceHarness h;
    // noReact belongs to the server but a channel rule denies it AddReactions, while outsider is
    // not added to the server, so one is answered with 403 and the other with 404.
    ServiceHarness::Account owner, admin, moderator, member, noReact, outsider;
    QString serverId, channelId;
    // Holds copies taken at the end of initTestCase. value() on a name that is not in it gives a
    // default Account, and so an empty token, not an error at the lookup.
    QHash<QString, ServiceHarness::Account> people;

    QString path(const QString& suffix) const { return "/api/channels/" + channelId + suffix; }
    // The suffix may be a further path or carry a query: "/reactions/me" gives
    // /api/channels/<channelId>/messages/<id>/reactions/me.
    QString messagePath(const QString& id, const QString& suffix = {}) const {
        return path("/messages/" + id + suffix);
    }

    // Gives the new message's id, which messagePath needs. The status is not looked at: a reply
    // without an id turns into an empty string.
    QString send(const ServiceHarness::Account& who, const QString& content) {
        return h.call("POST", path("/messages"), QJsonObject{{"content", content}}, who.accessToken)
            .object()
            .value("id")
            .toString();
    }

    // Acts as the owner, so the caller can ask for any permission names it likes; the id it
    // returns is meant for give().
    QString role(const QString& name, const QJsonArray& permissions) {
        return h
            .call("POST", "/api/servers/" + serverId + "/roles",
                  QJsonObject{{"name", name}, {"permissions", permissions}}, owner.accessToken)
            .object()
            .value("id")
            .toString();
    }

    // Sends the role list with this single role in it. A failed QCOMPARE returns from this helper
    // alone by default: the test is marked as failed, but the caller carries on.
    void give(const ServiceHarness::Account& who, const QString& roleId) {
        QCOMPARE(h.call("PUT", "/api/servers/" + serverId + "/members/" + who.id + "/roles",
                        QJsonObject{{"roleIds", QJsonArray{roleId}}}, owner.accessToken)
                     .status,
                 204);
    }

    // Connects first and joins the channel only if that worked, and gives null when either step
    // fails, so callers must check the pointer before using it.
    std::unique_ptr<HubTestClient> listening(const ServiceHarness::Account& who) {
        auto client = std::make_unique<HubTestClient>();
        if (!client->connectTo(h.origin(), who.accessToken) ||
            client->invoke("JoinChannel", {channelId}).contains("error"))
            return nullptr;
        // What arrived while connecting and joining is dropped, so that a later wait sees only
        // events from after this point.
        client->received.clear();
        return client;
    }

    // Finds the entry for one emoji; for unicode reactions the emoji itself is the key. With no
    // match the empty object makes count read as 0 and the flag as false.
    static QJsonObject group(const QJsonArray& reactions, const QString& key) {
        for (const auto& r : reactions) {
            if (r.toObject().value("key").toString() == key)
                return r.toObject();
        }
        return {};
    }

    // A search hit wraps its message beside the excerpt, so the id sits one level deeper than in a
    // message list. The reply's order is kept, since callers check the ranking too.
    QStringList resultIds(const QJsonObject& page) const {
        QStringList ids;
        for (const auto& r : page.value("messages").toArray())
            ids.append(r.toObject().value("message").toObject().value("id").toString());
        return ids;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        owner = h.signUp("owner");
        admin = h.signUp("admin");
        moderator = h.signUp("moderator");
        member = h.signUp("member");
        noReact = h.signUp("noreact");
        outsider = h.signUp("outsider");
        serverId = h.call("POST", "/api/servers", QJsonObject{{"name", "Crew"}}, owner.accessToken)
                       .object()
                       .value("id")
                       .toString();
        // The outsider is left out, which the 404 rows rest on. The owner needs no adding, having
        // created the server.
        for (const auto& who : {admin, moderator, member, noReact})
            h.addMember(serverId, who.id);
        // Picks the channel by its type and not by its place in the list, as a new server has a
        // voice channel too. With several text channels the last one listed would win.
        for (const auto& c :
             h.call("GET", "/api/servers/" + serverId + "/channels", {}, owner.accessToken)
                 .json.toArray()) {
            if (c.toObject().value("type").toString() == "text")
                channelId = c.toObject().value("id").toString();
        }
        QVERIFY(!channelId.isEmpty());
        // The admin holds nothing but Administrator, so rows where they pin, react or remove
        // reactions show that this one permission covers the others.
        give(admin, role("Admins", {"Administrator"}));
        give(moderator, role("Moderators", {"ManageMessages", "ManageReactions"}));
        // One member may not react here: a rule of this channel takes it away.
        const QJsonObject rule{{"targetType", "Member"},
                               {"targetUserId", noReact.id},
                               {"allowPermissions", QJsonArray()},
                               {"denyPermissions", QJsonArray{"AddReactions"}}};
        // The rule takes away AddReactions and nothing else, so noReact still reads the channel,
        // can report messages and may take a reaction back.
        QCOMPARE(h.call("PUT",
                        "/api/servers/" + serverId + "/channels/" + channelId + "/permissions",
                        QJsonObject{{"overrides", QJsonArray{rule}}}, owner.accessToken)
                     .status,
                 204);
        // Comes last because the accounts are copied: one signed up after this point would be
        // missing from the hash.
        people = {{"owner", owner},   {"admin", admin},     {"moderator", moderator},
                  {"member", member}, {"noReact", noReact}, {"outsider", outsider}};
    }

    // Who may do what with reactions. Each row acts on a fresh message that
    // `member` wrote and reacted to with 👍 (and the owner with 🎉).
    void reactionRights_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QJsonObject thumbs{{"unicodeEmoji", "👍"}};
        const QJsonObject party{{"unicodeEmoji", "🎉"}};
        const QString me = "/reactions/me";
        QTest::newRow("owner adds") << "owner" << QByteArray("PUT") << me << party << 200 << "";
        QTest::newRow("administrator adds")
            << "admin" << QByteArray("PUT") << me << thumbs << 200 << "";
        QTest::newRow("member adds") << "member" << QByteArray("PUT") << me << party << 200 << "";
        QTest::newRow("denied by the channel") << "noReact" << QByteArray("PUT") << me << thumbs
                                               << 403 << "messages.operation_forbidden";
        QTest::newRow("denied member may still take one back")
            << "noReact" << QByteArray("DELETE") << me << thumbs << 200 << "";
        QTest::newRow("outsider") << "outsider" << QByteArray("PUT") << me << thumbs << 404
                                  << "channels.channel_not_found";
        QTest::newRow("unknown custom emoji")
            << "member" << QByteArray("PUT") << me << QJsonObject{{"customEmojiId", "x"}} << 400
            << "messages.reaction_emoji_invalid";
        QTest::newRow("no emoji") << "member" << QByteArray("PUT") << me << QJsonObject() << 400
                                  << "messages.request_invalid";
        QTest::newRow("two emoji in one")
            << "member" << QByteArray("PUT") << me << QJsonObject{{"unicodeEmoji", "👍 👍"}} << 400
            << "messages.request_invalid";
        QTest::newRow("member removes the owner's")
            << "member" << QByteArray("DELETE") << "/reactions/users/{owner}" << party << 403
            << "messages.operation_forbidden";
        QTest::newRow("member removes their own that way")
            << "member" << QByteArray("DELETE") << "/reactions/users/{member}" << thumbs << 200
            << "";
        QTest::newRow("moderator removes the member's")
            << "moderator" << QByteArray("DELETE") << "/reactions/users/{member}" << thumbs << 200
            << "";
        QTest::newRow("administrator removes the member's")
            << "admin" << QByteArray("DELETE") << "/reactions/users/{member}" << thumbs << 200
            << "";
        QTest::newRow("member clears") << "member" << QByteArray("DELETE") << "/reactions"
                                       << QJsonObject() << 403 << "messages.operation_forbidden";
        QTest::newRow("moderator clears")
            << "moderator" << QByteArray("DELETE") << "/reactions" << QJsonObject() << 204 << "";
        QTest::newRow("owner clears")
            << "owner" << QByteArray("DELETE") << "/reactions" << QJsonObject() << 204 << "";
    }

    // Prepares a message with two reactions, sends the row's request as the row's account, then
    // reads the message back as the member to see the effect.
    void reactionRights() {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const QString id = send(member, "react to me");
        QCOMPARE(h.call("PUT", messagePath(id, "/reactions/me"), QJsonObject{{"unicodeEmoji", "👍"}},
                        member.accessToken)
                     .status,
                 200);
        QCOMPARE(h.call("PUT", messagePath(id, "/reactions/me"), QJsonObject{{"unicodeEmoji", "🎉"}},
                        owner.accessToken)
                     .status,
                 200);
        // QFETCH gave a local copy of the suffix, so replacing the placeholders here leaves the
        // table row untouched.
        suffix.replace("{owner}", owner.id).replace("{member}", member.id);
        // Taken after the two reactions are in and before the request, so a difference later can
        // only come from the request under test.
        const QString before = h.databaseFingerprint();
        const auto reply =
            h.call(method, messagePath(id, suffix), body, people.value(who).accessToken);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        // A refusal must leave no trace: with a status of 400 or above the database has to be the
        // same as before the call.
        if (status >= 400)
            QCOMPARE(h.databaseFingerprint(), before);
        // With no neighbours asked for on either side, the context route returns just this
        // message, so the first entry is the right one.
        const auto seen = h.call("GET", path("/messages/" + id + "/context?before=0&after=0"), {},
                                 member.accessToken)
                              .object()
                              .value("messages")
                              .toArray()
                              .first()
                              .toObject()
                              .value("reactions")
                              .toArray();
        if (suffix == "/reactions" && status == 204)
            QVERIFY(seen.isEmpty());
        // The member's 👍 was the only one, so removing it takes the count from 1 to 0. A group
        // that is gone altogether reads as 0 as well, through the empty object from group().
        if (suffix.startsWith("/reactions/users/" + member.id) && status == 200)
            QVERIFY(group(seen, "👍").value("count").toInt() == 0);
    }

    // Everyone hears a reaction change at once, each with their own flag,
    // and pages say the same.
    void reactionsLiveThroughTheHub() {
        const QString id = send(owner, "live");
        // The hubs open after the message is sent, so its creation is not among their events. Two
        // viewers are needed because the flag in the event differs by receiver.
        auto ownerHub = listening(owner);
        auto memberHub = listening(member);
        QVERIFY(ownerHub && memberHub);
        const QString me = messagePath(id, "/reactions/me");
        const QJsonObject thumbs{{"unicodeEmoji", "👍"}};

        const auto answer = h.call("PUT", me, thumbs, member.accessToken).object();
        QCOMPARE(answer.value("messageId").toString(), id);
        QCOMPARE(group(answer.value("reactions").toArray(), "👍").value("reactedByCurrentUser"),
                 QJsonValue(true));
        auto seenByOwner = ownerHub->waitForEvent("MessageReactionUpdated");
        auto seenByMember = memberHub->waitForEvent("MessageReactionUpdated");
        QVERIFY(seenByOwner && seenByMember);
        QCOMPARE(seenByOwner->value("channelId").toString(), channelId);
        QCOMPARE(seenByOwner->value("messageId").toString(), id);
        // One reaction by the member gives both viewers a count of 1, but reactedByCurrentUser is
        // true for the member and false for the owner.
        auto ownerGroup = group(seenByOwner->value("reactions").toArray(), "👍");
        auto memberGroup = group(seenByMember->value("reactions").toArray(), "👍");
        QCOMPARE(ownerGroup.value("count").toInt(), 1);
        QCOMPARE(ownerGroup.value("reactedByCurrentUser").toBool(), false);
        QCOMPARE(memberGroup.value("count").toInt(), 1);
        QCOMPARE(memberGroup.value("reactedByCurrentUser").toBool(), true);
        QCOMPARE(ownerGroup.value("kind").toString(), QString("unicode"));
        QCOMPARE(ownerGroup.value("unicodeEmoji").toString(), QString("👍"));

        // Both lists are emptied before the next change, so that the events read below cannot be
        // left over from the step before.
        ownerHub->received.clear();
        memberHub->received.clear();
        h.call("PUT", me, thumbs, owner.accessToken);
        seenByOwner = ownerHub->waitForEvent("MessageReactionUpdated");
        seenByMember = memberHub->waitForEvent("MessageReactionUpdated");
        QVERIFY(seenByOwner && seenByMember);
        QCOMPARE(group(seenByOwner->value("reactions").toArray(), "👍").value("count").toInt(), 2);
        QCOMPARE(group(seenByOwner->value("reactions").toArray(), "👍")
                     .value("reactedByCurrentUser")
                     .toBool(),
                 true);
        // The owner acted this time, yet the member's flag must stay true: it tells whether the
        // receiver has reacted, not whether they caused the event.
        QCOMPARE(group(seenByMember->value("reactions").toArray(), "👍")
                     .value("reactedByCurrentUser")
                     .toBool(),
                 true);

        ownerHub->received.clear();
        memberHub->received.clear();
        // The emoji to take back travels in the body of the DELETE, just as it does when adding.
        h.call("DELETE", me, thumbs, member.accessToken);
        seenByOwner = ownerHub->waitForEvent("MessageReactionUpdated");
        seenByMember = memberHub->waitForEvent("MessageReactionUpdated");
        QVERIFY(seenByOwner && seenByMember);
        // The count goes from 2 back to 1 and the flags now differ the other way round: false for
        // the member, true for the owner.
        QCOMPARE(group(seenByMember->value("reactions").toArray(), "👍").value("count").toInt(), 1);
        QCOMPARE(group(seenByMember->value("reactions").toArray(), "👍")
                     .value("reactedByCurrentUser")
                     .toBool(),
                 false);
        QCOMPARE(group(seenByOwner->value("reactions").toArray(), "👍")
                     .value("reactedByCurrentUser")
                     .toBool(),
                 true);

        // Here the emoji goes percent-encoded into the query, where the other reaction routes take
        // it from the body.
        const auto details =
            h.call("GET", messagePath(id, "/reactions/details?unicodeEmoji=%F0%9F%91%8D"), {},
                   owner.accessToken)
                .object()
                .value("reactions")
                .toArray();
        // The member has taken theirs back, so one group with one user is left, the owner, who is
        // also the one asking.
        QCOMPARE(details.size(), 1);
        const auto users = details.first().toObject().value("users").toArray();
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().toObject().value("userId").toString(), owner.id);
        QCOMPARE(users.first().toObject().value("isCurrentUser").toBool(), true);

        ownerHub->received.clear();
        memberHub->received.clear();
        // Clearing is announced like any other change, with an empty list, so clients need no
        // separate case for it.
        QCOMPARE(h.call("DELETE", messagePath(id, "/reactions"), {}, moderator.accessToken).status,
                 204);
        seenByMember = memberHub->waitForEvent("MessageReactionUpdated");
        QVERIFY(seenByMember);
        QVERIFY(seenByMember->value("reactions").toArray().isEmpty());
    }

    // Pins need ManageMessages; each change is announced as MessageUpdated.
    void pinsAndTheirEvents() {
        const QString first = send(member, "pin me first");
        const QString second = send(member, "pin me second");
        // Opened after both messages are posted, so the events it collects begin with the pin
        // requests.
        auto hub = listening(member);
        QVERIFY(hub);
        QCOMPARE(h.call("PUT", messagePath(first, "/pin"), {}, member.accessToken).code(),
                 QString("messages.operation_forbidden"));
        // Absence can only be checked once earlier events have had time to arrive, hence the sync
        // before looking; without it the check could pass too early.
        QVERIFY(hub->sync());
        QVERIFY(!hub->hasEvent("MessageUpdated"));

        const auto pinned = h.call("PUT", messagePath(first, "/pin"), {}, moderator.accessToken);
        QCOMPARE(pinned.status, 200);
        QVERIFY(!pinned.object().value("pinnedAt").isNull());
        const auto event = hub->waitForEvent("MessageUpdated");
        QVERIFY(event);
        QCOMPARE(event->value("id").toString(), first);
        QCOMPARE(event->value("pinnedAt"), pinned.object().value("pinnedAt"));
        // Pinned after the first message, which decides the order of the list read further down.
        QCOMPARE(h.call("PUT", messagePath(second, "/pin"), {}, admin.accessToken).status, 200);

        // Pinning a pinned message changes nothing and says nothing.
        QVERIFY(hub->sync());
        // The sync has let the event of the second pin come in; it is dropped so that it does not
        // count against the repeated pin.
        hub->received.clear();
        // The time must be the one from the first pin, although another user asks now. A new time
        // would move the message ahead of the second one in the list.
        QCOMPARE(h.call("PUT", messagePath(first, "/pin"), {}, owner.accessToken)
                     .object()
                     .value("pinnedAt"),
                 pinned.object().value("pinnedAt"));
        QVERIFY(hub->sync());
        QVERIFY(!hub->hasEvent("MessageUpdated"));

        const auto list = h.call("GET", path("/pins"), {}, member.accessToken).json.toArray();
        // Ordered by pinning time with the latest first: second was pinned after first and so
        // leads.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).toObject().value("id").toString(), second);
        QCOMPARE(list.at(1).toObject().value("id").toString(), first);
        QCOMPARE(h.call("GET", path("/pins"), {}, outsider.accessToken).status, 404);

        const auto unpinned =
            h.call("DELETE", messagePath(second, "/pin"), {}, moderator.accessToken).object();
        QVERIFY(unpinned.value("pinnedAt").isNull());
        // The list was cleared and then seen to hold no MessageUpdated, so the event found here is
        // the one for the unpinning.
        const auto unpinEvent = hub->waitForEvent("MessageUpdated");
        QVERIFY(unpinEvent);
        QVERIFY(unpinEvent->value("pinnedAt").isNull());
        // A deleted message leaves the pins.
        QCOMPARE(h.call("DELETE", messagePath(first), {}, member.accessToken).status, 204);
        // One message was unpinned and the other deleted by its author, so nothing remains.
        QVERIFY(h.call("GET", path("/pins"), {}, member.accessToken).json.toArray().isEmpty());
    }

    void reports_data() {
        // The rows act on one message in the order given: "twice" expects the owner's report from
        // "with a reason" to be there. In the last column a null stands both for a report without
        // a reason and for no report.
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("with a reason")
            << "owner" << QJsonObject{{"reason", "  spam  "}} << 204 << "" << QVariant("spam");
        // The reason is trimmed first, and what is then empty is stored as null, not as an empty
        // text.
        QTest::newRow("blank reason is none")
            << "moderator" << QJsonObject{{"reason", "   "}} << 204 << "" << QVariant();
        QTest::newRow("no body") << "admin" << QJsonObject() << 204 << "" << QVariant();
        // The second report has no reason and is refused; the "spam" of the first must not be
        // overwritten.
        QTest::newRow("twice") << "owner" << QJsonObject() << 409
                               << "messages.report_already_exists" << QVariant("spam");
        QTest::newRow("own message")
            << "member" << QJsonObject() << 400 << "messages.self_report_forbidden" << QVariant();
        QTest::newRow("too long") << "noReact" << QJsonObject{{"reason", QString(501, 'x')}} << 400
                                  << "messages.report_reason_too_long" << QVariant();
        QTest::newRow("outsider") << "outsider" << QJsonObject() << 404
                                  << "channels.channel_not_found" << QVariant();
    }

    void reports() {
        QFETCH(QString, who);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QVariant, stored);
        // Qt Test calls this function once per row, so a static keeps the message for all of them.
        // It is made on first use because the service must be running.
        static QString id;
        if (id.isEmpty())
            id = send(member, "something to report");
        const auto reply =
            h.call("POST", messagePath(id, "/report"), body, people.value(who).accessToken);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        const auto row = h.service().context().db.selectOne(
            "SELECT reason FROM message_reports WHERE message_id = ? AND reporter_id = ?",
            {id, people.value(who).id});
        // A 409 finds a row too, the one from the earlier report. The accounts in the 400 and 404
        // rows have not reported before, so nothing may be there for them.
        QCOMPARE(row.has_value(), status == 204 || status == 409);
        if (row) {
            // Null is compared on its own because toString() turns null and an empty text into the
            // same thing, which would let a stored empty reason pass.
            QCOMPARE(row->first().isNull(), stored.isNull());
            QCOMPARE(row->first().toString(), stored.toString());
        }
    }

    void search() {
        // A channel of its own, so that only these messages are in it.
        const QString searchChannel =
            h.call("POST", "/api/servers/" + serverId + "/channels",
                   QJsonObject{{"name", "search"}, {"type", "text"}}, owner.accessToken)
                .object()
                .value("id")
                .toString();
        QVERIFY(!searchChannel.isEmpty());
        const auto post = [&](const ServiceHarness::Account& who, const QString& content) {
            return h
                .call("POST", "/api/channels/" + searchChannel + "/messages",
                      QJsonObject{{"content", content}}, who.accessToken)
                .object()
                .value("id")
                .toString();
        };
        // Posting order matters, as results come newest first. Some texts are there to be left
        // out: with % or _ taken as wildcards, "100%" would also find "1000 tests pass" and
        // "file_name" would also find "fileXname".
        const QString deploy1 = post(owner, "Deploy the build tonight");
        const QString percent = post(member, "We are 100% done");
        const QString hundred = post(member, "1000 tests pass");
        const QString underscore = post(member, "see file_name.txt");
        const QString similar = post(member, "see fileXname.txt");
        // Ç and İ lie outside ASCII, so finding this text with "çay saati" needs case folding
        // beyond A to Z.
        const QString tea = post(member, "ÇAY SAATİ herkese");
        const QString deleted = post(owner, "deploy this one is gone");
        const QString deploy2 = post(member, "deploy again, the Build is green");
        // This text matches "deploy" and was posted between the other two, so it would show up in
        // the middle of the results if deleted messages were searched.
        QCOMPARE(h.call("DELETE", "/api/channels/" + searchChannel + "/messages/" + deleted, {},
                        owner.accessToken)
                     .status,
                 204);
        // Without an account the search runs as the member, recognised by the empty token. The
        // query goes into the URL as given, so texts have to pass through q() first.
        const auto find = [&](const QString& query, const ServiceHarness::Account& who = {}) {
            const auto& account = who.accessToken.isEmpty() ? member : who;
            return h.call("GET", "/api/channels/" + searchChannel + "/messages/search?" + query, {},
                          account.accessToken);
        };
        // Encoding keeps spaces and pattern characters intact: the % in "100%" is sent as %25 and
        // not read as the start of an escape.
        const auto q = [](const QString& text) {
            return "q=" + QString::fromLatin1(QUrl::toPercentEncoding(text));
        };

        QCOMPARE(find(q("de")).code(), QString("messages.search_query_too_short"));
        // Six characters with the spaces but two without, so the length is taken after trimming.
        // "see" below has three and is accepted.
        QCOMPARE(find(q("  de  ")).code(), QString("messages.search_query_too_short"));
        // A limit that is too high is refused, not lowered to the permitted one.
        QCOMPARE(find(q("deploy") + "&limit=500").code(), QString("messages.request_invalid"));
        QCOMPARE(find(q("deploy"), outsider).status, 404);

        // Newest first, whatever the case, deleted ones never.
        const auto deploys = find(q("DEPLOY")).object();
        QCOMPARE(resultIds(deploys), QStringList({deploy2, deploy1}));
        QVERIFY(deploys.value("beforeMessageId").isNull());
        const auto first = deploys.value("messages").toArray().first().toObject();
        // A text this short comes back whole as its own excerpt.
        QCOMPARE(first.value("excerpt").toString(), QString("deploy again, the Build is green"));
        QCOMPARE(first.value("message").toObject().value("channelId").toString(), searchChannel);
        // Every word must be there, in any order.
        QCOMPARE(resultIds(find(q("build deploy")).object()), QStringList({deploy2, deploy1}));
        QCOMPARE(resultIds(find(q("green deploy")).object()), QStringList({deploy2}));
        // Pattern characters stand for themselves.
        QCOMPARE(resultIds(find(q("100%")).object()), QStringList({percent}));
        QCOMPARE(resultIds(find(q("file_name")).object()), QStringList({underscore}));
        // Three characters pass the length check. Taken as wildcards they would match every
        // message here; taken literally they match none.
        QCOMPARE(resultIds(find(q("%%%")).object()), QStringList());
        QCOMPARE(resultIds(find(q("___")).object()), QStringList());
        Q_UNUSED(hundred);
        Q_UNUSED(similar);
        // Beyond ASCII too.
        QCOMPARE(resultIds(find(q("çay saati")).object()), QStringList({tea}));
        // One author's.
        QCOMPARE(resultIds(find(q("deploy") + "&authorId=" + owner.id).object()),
                 QStringList({deploy1}));
        // Pages: the cursor is the last result's id, until nothing follows.
        const auto page1 = find(q("see") + "&limit=1").object();
        // Both "see" messages match and the newer one comes first, so a page of one holds
        // fileXname.txt, and its id is the cursor for the next page.
        QCOMPARE(resultIds(page1), QStringList({similar}));
        QCOMPARE(page1.value("beforeMessageId").toString(), similar);
        const auto page2 = find(q("see") + "&limit=1&beforeMessageId=" + similar).object();
        QCOMPARE(resultIds(page2), QStringList({underscore}));
        // This page is full too, with one result of one, yet the cursor is null: it depends on
        // whether more results follow, not on the page being full.
        QVERIFY(page2.value("beforeMessageId").isNull());
        QCOMPARE(find(q("see") + "&beforeMessageId=nope").status, 404);

        // Readers only: without history, no search.
        const QJsonObject rule{{"targetType", "Member"},
                               {"targetUserId", member.id},
                               {"allowPermissions", QJsonArray()},
                               {"denyPermissions", QJsonArray{"ReadMessageHistory"}}};
        // Kept to the end, because find() searches as the member unless told otherwise and would
        // be refused from here on.
        QCOMPARE(h.call("PUT",
                        "/api/servers/" + serverId + "/channels/" + searchChannel + "/permissions",
                        QJsonObject{{"overrides", QJsonArray{rule}}}, owner.accessToken)
                     .status,
                 204);
        // The channel itself is still visible to the member, so the answer is 403 and not the 404
        // that the outsider gets.
        QCOMPARE(find(q("deploy")).status, 403);
    }
};

// Runs the tests with a QCoreApplication, which gives networking an event loop without needing a
// display. The moc file is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestReactions)
#include "tst_devservice_reactions.moc"
