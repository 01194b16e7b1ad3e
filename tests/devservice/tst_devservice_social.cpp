/*
 * Drives friend requests, blocks, direct conversations, presence and profiles through a service's
 * HTTP API and hub, and mostly checks the outcome from both people's side. The tests of one class
 * share a running service, so they sign up accounts under names of their own instead of clearing
 * data. Helpers send calls as a given account, and a table of short step strings replays the
 * history of a friendship. The demo seed is tested on a second service, where its exact counts
 * hold.
 */
#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/seed/DemoSeed.h"

#include <QJsonArray>
#include <QTest>

namespace {

// The presence test logs in again with this, so it has to be the password that the harness gives
// to accounts it signs up.
const QString password = QStringLiteral("correct horse battery");

// Gives the first match, or an empty object when there is none. Callers use isEmpty() to test for
// absence, and a value() chained onto a miss reads as an empty string. An item that lacks the
// field also reads as empty, so a search for an empty value would match it.
QJsonObject byField(const QJsonArray& list, const QString& field, const QString& value) {
    for (const auto& item : list) {
        if (item.toObject().value(field).toString() == value)
            return item.toObject();
    }
    return {};
}

} // namespace

class TestSocial : public QObject {
    Q_OBJECT

private:
    // Qt Test runs every slot on the same object, so accounts, friendships and blocks left by one
    // test are still there for the next.
    ServiceHarness h;
    // Signed up once and shared by the rows of requestsAndSearchAreChecked. They can share it
    // because each row must leave the database as it was.
    ServiceHarness::Account checker;
    // Raised once per row by the two data-driven tests that need a fresh pair of accounts. In a
    // full run the 18 rows of requestTransitions use pair1 to pair18, and the privacy rows go on
    // with privacy19.
    int m_pairs = 0;

    QJsonObject overview(const ServiceHarness::Account& who) {
        return h.call("GET", "/api/friends", {}, who.accessToken).object();
    }

    // How `who` sees `other` in search.
    QString stateSeenBy(const ServiceHarness::Account& who, const ServiceHarness::Account& other) {
        // A search may return several people, so the entry is picked by id and not by position.
        // Someone who is not found gives an empty string, which differs from the "none" of a
        // stranger, so a missing entry cannot pass for one.
        const auto results =
            h.call("GET", "/api/friends/search?q=" + other.username, {}, who.accessToken)
                .json.toArray();
        return byField(results, "userId", other.id).value("relationshipState").toString();
    }

    // Makes two accounts friends the long way: a asks, then b accepts under the friendshipId taken
    // from the reply to a. Only the reply to the accept is returned, and callers compare its
    // status with 200.
    ServiceHarness::Reply befriend(const ServiceHarness::Account& a,
                                   const ServiceHarness::Account& b) {
        const auto sent = h.call("POST", "/api/friends/requests",
                                 QJsonObject{{"targetUserId", b.id}}, a.accessToken);
        return h.call("POST",
                      "/api/friends/requests/" + sent.object().value("friendshipId").toString() +
                          "/accept",
                      {}, b.accessToken);
    }

    // Returns null when the connection fails, because QVERIFY cannot be used in a function that
    // returns a value; callers verify the pointer themselves. Inside this class the name hides
    // QObject::connect, which would have to be called with its qualifier.
    std::unique_ptr<HubTestClient> connect(const QString& accessToken) {
        auto client = std::make_unique<HubTestClient>();
        if (!client->connectTo(h.origin(), accessToken))
            return nullptr;
        // Events that arrived while connecting are dropped, so a test sees only what its own
        // actions cause.
        client->received.clear();
        return client;
    }

    // One step of a friendship between a and b, by "a:verb" or "b:verb".
    ServiceHarness::Reply step(const QString& spec, const ServiceHarness::Account& a,
                               const ServiceHarness::Account& b) {
        // The first letter picks the actor and the verb starts at the third character: "b:accept"
        // makes b the actor, a the other and "accept" the verb.
        const auto& actor = spec.startsWith('a') ? a : b;
        const auto& other = spec.startsWith('a') ? b : a;
        const QString verb = spec.mid(2);
        // The request the actor would act on: theirs to answer first, else their own.
        const auto requestId = [&](const char* first, const char* second) {
            // The lists are fetched anew for each step, since the steps before it may have created
            // or ended a request.
            const auto mine = overview(actor);
            // Falling back to the second list lets a step aim at a real request from the wrong
            // side. For "a:accept" after "a:request", a has nothing incoming, so the id of a's own
            // outgoing request is sent, and the service has to refuse it. Taking the first entry
            // is enough because the pair is new and has at most one request between them.
            for (const char* list : {first, second}) {
                const auto requests = mine.value(list).toArray();
                if (!requests.isEmpty())
                    return requests.first().toObject().value("friendshipId").toString();
            }
            return QString("none");
        };
        if (verb == "request")
            return h.call("POST", "/api/friends/requests", QJsonObject{{"targetUserId", other.id}},
                          actor.accessToken);
        // Both verbs answer a request, so the incoming list is looked at first.
        if (verb == "accept" || verb == "reject")
            return h.call("POST",
                          "/api/friends/requests/" +
                              requestId("incomingRequests", "outgoingRequests") + "/" + verb,
                          {}, actor.accessToken);
        // Cancelling is for the sender, so the lists are tried the other way round: "b:cancel"
        // after "a:request" finds nothing outgoing for b and sends the id of a's request.
        if (verb == "cancel")
            return h.call("DELETE",
                          "/api/friends/requests/" +
                              requestId("outgoingRequests", "incomingRequests"),
                          {}, actor.accessToken);
        if (verb == "remove")
            return h.call("DELETE", "/api/friends/" + other.id, {}, actor.accessToken);
        if (verb == "block")
            return h.call("POST", "/api/friends/blocks", QJsonObject{{"targetUserId", other.id}},
                          actor.accessToken);
        if (verb == "unblock")
            return h.call("DELETE", "/api/friends/blocks/" + other.id, {}, actor.accessToken);
        // An unknown verb sends nothing and yields an empty reply.
        return {};
    }

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them all if it fails, so they can rely on
    // a started service.
    void initTestCase() {
        QVERIFY(h.start());
        checker = h.signUp("checked.self");
    }

    // Each row lists steps for a fresh pair, then the status and error code of the last step
    // alone, then the relationship as each side finds it in search. An empty code means that the
    // last step succeeds.
    void requestTransitions_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("seenByA");
        QTest::addColumn<QString>("seenByB");
        QTest::newRow("request") << QStringList{"a:request"} << 201 << ""
                                 << "outgoing"
                                 << "incoming";
        QTest::newRow("accept") << QStringList{"a:request", "b:accept"} << 200 << ""
                                << "friends"
                                << "friends";
        QTest::newRow("reject") << QStringList{"a:request", "b:reject"} << 204 << ""
                                << "rejected"
                                << "rejected";
        // A rejection is not final: the same person may ask again, which creates a pending request
        // with 201 as the first time.
        QTest::newRow("ask again after a no")
            << QStringList{"a:request", "b:reject", "a:request"} << 201 << ""
            << "outgoing"
            << "incoming";
        QTest::newRow("cancel") << QStringList{"a:request", "a:cancel"} << 204 << ""
                                << "none"
                                << "none";
        // A request that meets one from the other side acts as an acceptance. That is why the
        // answer is 200 and not 201, and why both are friends at once.
        QTest::newRow("both ask") << QStringList{"a:request", "b:request"} << 200 << ""
                                  << "friends"
                                  << "friends";
        // The second request is refused, but the first stays pending, so the states are those of a
        // single request.
        QTest::newRow("ask twice")
            << QStringList{"a:request", "a:request"} << 409 << "friends.request_already_pending"
            << "outgoing"
            << "incoming";
        QTest::newRow("already friends")
            << QStringList{"a:request", "b:accept", "b:request"} << 409 << "friends.already_friends"
            << "friends"
            << "friends";
        // The request exists, yet its sender is told that it was not found, and it stays pending.
        // The fallback in step() supplies the real id.
        QTest::newRow("own request not acceptable")
            << QStringList{"a:request", "a:accept"} << 404 << "friends.request_not_found"
            << "outgoing"
            << "incoming";
        QTest::newRow("their request not cancellable")
            << QStringList{"a:request", "b:cancel"} << 404 << "friends.request_not_found"
            << "outgoing"
            << "incoming";
        // Either friend may end the friendship, here the one who had accepted it, and it ends for
        // both.
        QTest::newRow("remove friend")
            << QStringList{"a:request", "b:accept", "b:remove"} << 204 << ""
            << "none"
            << "none";
        QTest::newRow("remove a stranger")
            << QStringList{"a:remove"} << 404 << "friends.friend_not_found"
            << "none"
            << "none";
        // The state reads "blocked" on both sides whoever did the blocking, so search does not
        // tell the direction. The next row has the blocker ask and expects the same refusal.
        QTest::newRow("blocked asks")
            << QStringList{"b:block", "a:request"} << 403 << "friends.user_blocked"
            << "blocked"
            << "blocked";
        QTest::newRow("blocker asks")
            << QStringList{"a:block", "a:request"} << 403 << "friends.user_blocked"
            << "blocked"
            << "blocked";
        QTest::newRow("block ends friendship")
            << QStringList{"a:request", "b:accept", "a:block"} << 200 << ""
            << "blocked"
            << "blocked";
        // Blocking also clears a pending request. The overview checks in the test expect no
        // outgoing entry for a and no incoming one for b.
        QTest::newRow("block drops request") << QStringList{"a:request", "b:block"} << 200 << ""
                                             << "blocked"
                                             << "blocked";
        QTest::newRow("unblock") << QStringList{"a:block", "a:unblock"} << 204 << ""
                                 << "none"
                                 << "none";
        // Each side holds a block of its own. When a lifts one, that of b still stands, so the
        // request by a is refused and both still see "blocked".
        QTest::newRow("one side unblocks")
            << QStringList{"a:block", "b:block", "a:unblock", "a:request"} << 403
            << "friends.user_blocked"
            << "blocked"
            << "blocked";
    }

    // Replays a row's steps on two new accounts, then compares the last reply, the search results
    // and the overview lists with one another.
    void requestTransitions() {
        QFETCH(QStringList, steps);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, seenByA);
        QFETCH(QString, seenByB);
        ++m_pairs;
        const auto a = h.signUp(QString("pair%1.first").arg(m_pairs));
        const auto b = h.signUp(QString("pair%1.second").arg(m_pairs));
        ServiceHarness::Reply last;
        // Only the last reply is kept. Replies to earlier steps are not compared; their effect
        // shows in the final state.
        for (const auto& s : std::as_const(steps))
            last = step(s, a, b);
        QCOMPARE(last.status, status);
        QCOMPARE(last.code(), code);
        QCOMPARE(stateSeenBy(a, b), seenByA);
        QCOMPARE(stateSeenBy(b, a), seenByB);

        // The overview lists agree with the state.
        const auto mine = overview(a);
        const auto theirs = overview(b);
        // The comparison turns into the expected size, 1 or 0, which works because these accounts
        // know nobody else. For "ask twice" that is 0 friends, 1 outgoing request for a and 1
        // incoming request for b.
        QCOMPARE(mine.value("friends").toArray().size(), int(seenByA == "friends"));
        QCOMPARE(mine.value("outgoingRequests").toArray().size(), int(seenByA == "outgoing"));
        QCOMPARE(theirs.value("incomingRequests").toArray().size(), int(seenByB == "incoming"));
        // Since "blocked" does not say who blocked, no expected value is derived from it. Instead
        // the block by a must appear in both overviews or in neither. In "block drops request"
        // only b has blocked, so both flags are false.
        const bool aBlocks =
            !byField(mine.value("blockedUsers").toArray(), "userId", b.id).isEmpty();
        const bool bBlocked =
            !byField(theirs.value("blockedByUsers").toArray(), "userId", a.id).isEmpty();
        QCOMPARE(aBlocks, bBlocked);
        if (seenByA == "friends") {
            const auto entry = mine.value("friends").toArray().first().toObject();
            QCOMPARE(entry.value("userId").toString(), b.id);
            QVERIFY(!entry.value("friendsSince").toString().isEmpty());
            // These two are checked for presence only, as no conversation has been opened between
            // the pair.
            QVERIFY(entry.contains("directConversationId") && entry.contains("status"));
        }
        // One friendshipId must identify the request everywhere: in the outgoing list of a, in the
        // incoming list of b and in the search result of b.
        if (seenByB == "incoming") {
            const auto request = theirs.value("incomingRequests").toArray().first().toObject();
            QCOMPARE(request.value("user").toObject().value("userId").toString(), a.id);
            QCOMPARE(
                mine.value("outgoingRequests").toArray().first().toObject().value("friendshipId"),
                request.value("friendshipId"));
            const auto found =
                byField(h.call("GET", "/api/friends/search?q=" + a.username, {}, b.accessToken)
                            .json.toArray(),
                        "userId", a.id);
            QCOMPARE(found.value("friendshipId"), request.value("friendshipId"));
        }
    }

    // The body column holds the target's id. The word "self" stands for the id of the checker
    // account, and a null value means that no target is sent.
    void requestsAndSearchAreChecked_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("to oneself")
            << "/api/friends/requests" << QJsonValue("self") << 400 << "friends.self_request";
        QTest::newRow("to nobody")
            << "/api/friends/requests" << QJsonValue("00000000-0000-0000-0000-000000000000") << 404
            << "friends.user_not_found";
        QTest::newRow("no target")
            << "/api/friends/requests" << QJsonValue() << 400 << "friends.request_invalid";
        QTest::newRow("block oneself")
            << "/api/friends/blocks" << QJsonValue("self") << 400 << "friends.self_block";
        // A missing person has a different code here than in a friend request: it comes from
        // "users." and not "friends.".
        QTest::newRow("block nobody")
            << "/api/friends/blocks" << QJsonValue("00000000-0000-0000-0000-000000000000") << 404
            << "users.user_not_found";
        // The query decodes to an "a" with a space on either side. Three characters are still too
        // short, so the surrounding spaces do not count.
        QTest::newRow("search of one letter") << "/api/friends/search?q=%20a%20" << QJsonValue()
                                              << 400 << "friends.search_query_too_short";
        QTest::newRow("unknown request") << "/api/friends/requests/nope/accept" << QJsonValue()
                                         << 404 << "friends.request_not_found";
    }

    // Every row is a refusal, and besides the status and code it must leave no trace: the database
    // fingerprint is the same before and after the call.
    void requestsAndSearchAreChecked() {
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const auto& me = checker;
        QJsonObject object;
        // Without a target the object stays empty, and a POST still sends it, so the service has
        // to notice the missing field itself.
        if (!body.isUndefined() && !body.isNull())
            object.insert("targetUserId", body.toString() == "self" ? me.id : body.toString());
        // The path decides the method. Only the search is a GET without a body; the other rows are
        // POSTs.
        const bool read = path.contains("/search");
        const auto before = h.databaseFingerprint();
        const auto reply = h.call(read ? "GET" : "POST", path,
                                  read ? QJsonValue() : QJsonValue(object), me.accessToken);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        QCOMPARE(h.databaseFingerprint(), before);
    }

    void searchFindsPeopleButNotOneself() {
        const auto seeker = h.signUp("seeker.one");
        // Padding to two digits gives crowd00 to crowd24. These are 25 matches, five more than a
        // search returns, so the limit of 20 becomes visible.
        for (int i = 0; i < 25; ++i)
            h.signUp(QString("crowd%1").arg(i, 2, 10, QChar('0')));
        const auto crowd =
            h.call("GET", "/api/friends/search?q=crowd", {}, seeker.accessToken).json.toArray();
        QCOMPARE(crowd.size(), 20);
        // The exact name comes first, whatever sorts before it.
        const auto exact =
            h.call("GET", "/api/friends/search?q=crowd07", {}, seeker.accessToken).json.toArray();
        QCOMPARE(exact.first().toObject().value("username").toString(), QString("crowd07"));
        for (const char* key : {"userId", "username", "displayName", "avatarUrl", "status",
                                "relationshipState", "friendshipId"})
            QVERIFY2(exact.first().toObject().contains(key), key);
        // The query is the beginning of the searcher's own name, so it would find that account if
        // it were not left out.
        const auto self =
            h.call("GET", "/api/friends/search?q=seeker", {}, seeker.accessToken).json.toArray();
        QVERIFY(byField(self, "userId", seeker.id).isEmpty());
        // Wildcards are searched for, not obeyed.
        QVERIFY(h.call("GET", "/api/friends/search?q=%25%25", {}, seeker.accessToken)
                    .json.toArray()
                    .isEmpty());
    }

    // A block ends the friendship and stops the direct conversation both
    // ways, though its history stays readable.
    void blockEndsFriendshipAndConversation() {
        const auto a = h.signUp("blocking.a");
        const auto b = h.signUp("blocking.b");
        QCOMPARE(befriend(a, b).status, 200);
        // The conversation is opened and used once while the two are friends. The single "hi" is
        // the history that must still be readable after the block.
        const auto opened = h.call("POST", "/api/conversations/direct/" + b.id, {}, a.accessToken);
        QCOMPARE(opened.status, 201);
        const QString id = opened.object().value("id").toString();
        const QString messages = "/api/conversations/" + id + "/messages";
        QCOMPARE(h.call("POST", messages, QJsonObject{{"content", "hi"}}, b.accessToken).status,
                 201);
        QCOMPARE(byField(overview(a).value("friends").toArray(), "userId", b.id)
                     .value("directConversationId")
                     .toString(),
                 id);

        // The blocked person listens, and connects before the block, so that both events can reach
        // this client.
        auto bHub = connect(b.accessToken);
        QVERIFY(bHub);
        QCOMPARE(step("a:block", a, b).status, 200);
        QVERIFY(bHub->waitForEvent("FriendshipRemoved"));
        QVERIFY(bHub->waitForEvent("UserBlockUpdated"));
        QVERIFY(overview(a).value("friends").toArray().isEmpty());
        // The first pass tries the blocker and the second the blocked person; both get the same
        // refusal for sending and for opening.
        for (const auto& [who, other] : {std::pair(a, b), std::pair(b, a)}) {
            const auto refused = h.call("POST", "/api/conversations/" + id + "/messages",
                                        QJsonObject{{"content", "still there?"}}, who.accessToken);
            QCOMPARE(refused.status, 403);
            QCOMPARE(refused.code(), QString("messages.direct_message_blocked"));
            QCOMPARE(
                h.call("POST", "/api/conversations/direct/" + other.id, {}, who.accessToken).code(),
                QString("messages.direct_message_blocked"));
            // One message is the "hi" from before. The count also shows that the refused messages
            // were not stored, since the second pass reads it after both attempts.
            QCOMPARE(h.call("GET", messages, {}, who.accessToken)
                         .object()
                         .value("messages")
                         .toArray()
                         .size(),
                     1);
        }
        // The friendship ended with the block, so b is turned down as a group member for not being
        // a friend.
        QCOMPARE(h.call("POST", "/api/conversations/group",
                        QJsonObject{{"memberUserIds", QJsonArray{b.id}}}, a.accessToken)
                     .code(),
                 QString("conversations.member_not_friend"));
    }

    // Whether someone who is not a friend may open a direct conversation
    // depends on the recipient's setting; a friend always may.
    void directMessagesFollowThePrivacySetting_data() {
        // The setting is that of the recipient, and the status is what the sender gets on opening
        // a conversation. The last row shows that friendship outweighs a closed setting.
        QTest::addColumn<bool>("allowsStrangers");
        QTest::addColumn<bool>("friends");
        QTest::addColumn<int>("status");
        QTest::newRow("stranger, open") << true << false << 201;
        QTest::newRow("stranger, closed") << false << false << 403;
        QTest::newRow("friend, closed") << false << true << 201;
    }

    void directMessagesFollowThePrivacySetting() {
        QFETCH(bool, allowsStrangers);
        QFETCH(bool, friends);
        QFETCH(int, status);
        ++m_pairs;
        // Both accounts are new in each row, because the setting and the friendship would
        // otherwise carry over to the next one.
        const auto sender = h.signUp(QString("privacy%1.sender").arg(m_pairs));
        const auto recipient = h.signUp(QString("privacy%1.recipient").arg(m_pairs));
        const auto patched =
            h.call("PATCH", "/api/users/me",
                   QJsonObject{{"allowDirectMessagesFromNonFriends", allowsStrangers}},
                   recipient.accessToken);
        QCOMPARE(patched.object().value("allowDirectMessagesFromNonFriends").toBool(),
                 allowsStrangers);
        if (friends)
            QCOMPARE(befriend(sender, recipient).status, 200);
        const auto opened =
            h.call("POST", "/api/conversations/direct/" + recipient.id, {}, sender.accessToken);
        QCOMPARE(opened.status, status);
        // A refused row has no conversation to go on with, so it ends here.
        if (status != 201) {
            QCOMPARE(opened.code(), QString("messages.direct_message_blocked"));
            return;
        }
        // Opening again answers the same conversation.
        const auto again =
            h.call("POST", "/api/conversations/direct/" + recipient.id, {}, sender.accessToken);
        // The first call creates the conversation and answers 201; the second finds it and answers
        // 200 with the same id.
        QCOMPARE(again.status, 200);
        QCOMPARE(again.object().value("id"), opened.object().value("id"));
        // Once the friendship ends, the setting decides again.
        if (friends) {
            // The only row with friends has the setting closed. With the friendship gone, the
            // conversation still exists, but a message to it is refused as from any stranger.
            QCOMPARE(step("a:remove", sender, recipient).status, 204);
            QCOMPARE(
                h.call("POST",
                       "/api/conversations/" + opened.object().value("id").toString() + "/messages",
                       QJsonObject{{"content", "hello?"}}, sender.accessToken)
                    .code(),
                QString("messages.direct_message_blocked"));
        }
    }

    // Two sign-ins of one person: others see the most available status of
    // those connected, live, as friends and as server co-members.
    void presenceOfTwoSessions() {
        const auto person = h.signUp("presence.person");
        const auto watcher = h.signUp("presence.watcher");
        // The watcher is tied to the person twice, as a friend here and as a member of the same
        // server below. A change of status should therefore bring one event of each kind.
        QCOMPARE(befriend(person, watcher).status, 200);
        const QString server =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Presence"}}, person.accessToken)
                .object()
                .value("id")
                .toString();
        h.addMember(server, watcher.id);
        auto watching = connect(watcher.accessToken);
        QVERIFY(watching);
        QVERIFY(!watching->invoke("JoinServer", {server}).contains("error"));

        // Each login gives its own token, and the token decides which session connects or changes
        // its status. The token from the sign-up opens no hub connection here, so these two are
        // the only sessions that count.
        QStringList tokens;
        for (int i = 0; i < 2; ++i) {
            const auto login =
                h.call("POST", "/api/auth/login",
                       QJsonObject{{"identifier", person.username}, {"password", password}});
            QCOMPARE(login.status, 200);
            tokens.append(login.object().value("accessToken").toString());
        }
        // Indexed by Step::session, and kept outside the loop so that a connection lives on from
        // one step to the next.
        std::unique_ptr<HubTestClient> sessions[2];
        struct Step {
            int session;
            const char* action; // "connect", "close" or a status to choose
            const char* seen;   // what the watcher is told, or "" for nothing new
            const char* shown;  // what the watcher's lists show
        };
        // The rows build on each other and must stay in order. Session 0 is on dnd when session 1
        // connects, and that alone changes nothing. Then idle from session 1 outranks dnd, online
        // from session 0 outranks idle, and closing session 0 leaves idle. A remaining session
        // that chooses offline is shown as offline although it is still connected.
        const Step steps[] = {
            {0, "connect", "online", "online"},
            {0, "dnd", "dnd", "dnd"},
            {1, "connect", "", "dnd"},
            {1, "idle", "idle", "idle"},
            {0, "online", "online", "online"},
            {0, "close", "idle", "idle"},
            {1, "offline", "offline", "offline"},
            {1, "online", "online", "online"},
            {1, "close", "offline", "offline"},
        };
        for (const auto& s : steps) {
            const QString action = s.action;
            const QString label = QString("session %1 %2").arg(s.session).arg(action);
            // Cleared before the action, so that the events counted below belong to this step
            // alone.
            watching->received.clear();
            if (action == "connect") {
                sessions[s.session] = connect(tokens.at(s.session));
                QVERIFY2(sessions[s.session], qPrintable(label));
            } else if (action == "close") {
                // Only the socket is closed; the client object stays in the array.
                sessions[s.session]->socket().close();
            } else {
                const auto patched = h.call("PATCH", "/api/users/me",
                                            QJsonObject{{"status", action}}, tokens.at(s.session));
                QCOMPARE(patched.object().value("status").toString(), action);
            }
            // A closed connection is noticed in its own time: wait for its news.
            if (!QString(s.seen).isEmpty()) {
                QVERIFY2(watching->waitForEvent("FriendPresenceChanged"), qPrintable(label));
                QVERIFY2(watching->waitForEvent("PresenceChanged"), qPrintable(label));
            }
            // Runs for quiet steps too, where no event was waited for, before the events are
            // counted.
            QVERIFY(watching->sync());
            const auto friendEvents = watching->events("FriendPresenceChanged");
            const auto memberEvents = watching->events("PresenceChanged");
            if (QString(s.seen).isEmpty()) {
                QVERIFY2(friendEvents.isEmpty() && memberEvents.isEmpty(), qPrintable(label));
            } else {
                // Exactly one event of each kind: a second one would mean that the same change was
                // announced twice.
                QVERIFY2(friendEvents.size() == 1 && memberEvents.size() == 1, qPrintable(label));
                QCOMPARE(friendEvents.first().value("userId").toString(), person.id);
                QCOMPARE(friendEvents.first().value("status").toString(), QString(s.seen));
                QCOMPARE(memberEvents.first().value("status").toString(), QString(s.seen));
            }
            // The list is read in every step, so a quiet step still proves what a newly loaded
            // page would show.
            QCOMPARE(byField(overview(watcher).value("friends").toArray(), "userId", person.id)
                         .value("status")
                         .toString(),
                     QString(s.shown));
        }
    }

    void profileShowsWhatTwoPeopleShare() {
        const auto me = h.signUp("profile.me");
        const auto them = h.signUp("profile.them");
        const auto both = h.signUp("profile.both");
        const auto mineOnly = h.signUp("profile.mine");
        // The friendships are chosen so that the counts differ: me knows all three others, while
        // them knows only me and both. The one friend that me and them have in common is therefore
        // both.
        QCOMPARE(befriend(me, them).status, 200);
        QCOMPARE(befriend(me, both).status, 200);
        QCOMPARE(befriend(them, both).status, 200);
        QCOMPARE(befriend(me, mineOnly).status, 200);
        const QString shared =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Shared"}}, me.accessToken)
                .object()
                .value("id")
                .toString();
        h.addMember(shared, them.id);
        // A second server without the other person, which must not appear among the mutual ones.
        h.call("POST", "/api/servers", QJsonObject{{"name", "Mine"}}, me.accessToken);
        const QString direct =
            h.call("POST", "/api/conversations/direct/" + them.id, {}, me.accessToken)
                .object()
                .value("id")
                .toString();

        const auto profile =
            h.call("GET", "/api/users/" + them.id + "/profile", {}, me.accessToken).object();
        QCOMPARE(profile.value("isFriend").toBool(), true);
        QVERIFY(!profile.value("friendsSince").toString().isEmpty());
        QCOMPARE(profile.value("directConversationId").toString(), direct);
        QCOMPARE(profile.value("mutualServers").toArray().size(), 1);
        QCOMPARE(profile.value("mutualServers")
                     .toArray()
                     .first()
                     .toObject()
                     .value("serverId")
                     .toString(),
                 shared);
        const auto mutual = profile.value("mutualFriends").toArray();
        QCOMPARE(mutual.size(), 1);
        QCOMPARE(mutual.first().toObject().value("userId").toString(), both.id);

        // One's own profile lists everything as shared: both servers and all three friends. There
        // is no direct conversation with oneself, so that id is null.
        const auto own =
            h.call("GET", "/api/users/" + me.id + "/profile", {}, me.accessToken).object();
        QCOMPARE(own.value("isCurrentUser").toBool(), true);
        QCOMPARE(own.value("mutualServers").toArray().size(), 2);
        QCOMPARE(own.value("mutualFriends").toArray().size(), 3);
        QVERIFY(own.value("directConversationId").isNull());

        // Seen by them, mineOnly is a stranger, yet the two share one friend, me. Mutual friends
        // are thus reported without a friendship.
        const auto stranger =
            h.call("GET", "/api/users/" + mineOnly.id + "/profile", {}, them.accessToken).object();
        QCOMPARE(stranger.value("isFriend").toBool(), false);
        QVERIFY(stranger.value("friendsSince").isNull());
        QCOMPARE(stranger.value("mutualFriends").toArray().size(), 1);
    }

    void demoSeedHasSocialData() {
        // A service of its own, because the people and friendships of the other tests would not
        // matter to the seed but its exact counts need a known start.
        ServiceHarness demo;
        QVERIFY(demo.start());
        auto& ctx = demo.service().context();
        const auto accounts = devservice::seedDemo(ctx);
        // Signs in with the name and password that the seed returned for the account at this
        // index.
        const auto signIn = [&demo, &accounts](int i) {
            return demo
                .call("POST", "/api/auth/login",
                      QJsonObject{{"identifier", accounts.at(i).username},
                                  {"password", accounts.at(i).password}})
                .object()
                .value("accessToken")
                .toString();
        };
        const QString ada = signIn(0);
        // Reads everything anew through the API on each call, so the same expectations can be
        // repeated after every round of seeding.
        const auto check = [&] {
            const auto friends = demo.call("GET", "/api/friends", {}, ada).object();
            QStringList names;
            for (const auto& f : friends.value("friends").toArray())
                names.append(f.toObject().value("username").toString());
            // The order counts here: alan has to come before grace.
            QCOMPARE(names, QStringList({"alan", "grace"}));
            const auto incoming = friends.value("incomingRequests").toArray();
            QCOMPARE(incoming.size(), 1);
            QCOMPARE(
                incoming.first().toObject().value("user").toObject().value("username").toString(),
                QString("katherine"));
            const auto conversations =
                demo.call("GET", "/api/conversations", {}, ada).json.toArray();
            QCOMPARE(conversations.size(), 2);
            const auto group = byField(conversations, "type", "group");
            QCOMPARE(group.value("name").toString(), QString("Launch crew"));
            QCOMPARE(group.value("members").toArray().size(), 3);
            const auto direct = byField(conversations, "type", "direct");
            // The direct conversation is not recognised by a name but by its id, which must be the
            // one that the friends list gives for grace.
            QCOMPARE(direct.value("id"),
                     byField(friends.value("friends").toArray(), "username", "grace")
                         .value("directConversationId"));
            QCOMPARE(demo.call("GET",
                               "/api/conversations/" + direct.value("id").toString() + "/messages",
                               {}, ada)
                         .object()
                         .value("messages")
                         .toArray()
                         .size(),
                     4);
            const auto linus = demo.call("GET", "/api/friends", {}, signIn(4)).object();
            QCOMPARE(linus.value("blockedUsers").toArray().size(), 1);
        };
        check();
        // Seeding again adds nothing; a workspace seeded before people had
        // friends gets them once.
        QCOMPARE(devservice::seedDemo(ctx).size(), accounts.size());
        check();
        // Emptying these tables while the accounts stay imitates a workspace seeded before there
        // was social data.
        for (const char* table : {"conversations", "friendships", "user_blocks"})
            ctx.db.exec(QString("DELETE FROM ") + table);
        // The first call has to fill the gap and the second must add nothing. Doubled friends,
        // conversations or messages would break the exact counts in check().
        devservice::seedDemo(ctx);
        devservice::seedDemo(ctx);
        check();
    }
};

QTEST_GUILESS_MAIN(TestSocial)
#include "tst_devservice_social.moc"
