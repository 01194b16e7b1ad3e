/*
 * Runs short scripted actions against one live service and compares which notifications they
 * produce, what the records hold, what is pushed to live connections and how the counts fall as
 * things are read. initTestCase builds a fixed cast with roles, blocks, friendships, a hidden
 * channel and a group, and the expected results follow from that setup. run() turns a step into a
 * request, while seen() and madeSince() take the difference between two points in time, so
 * notifications left by earlier steps do not disturb a row. Slots share the service and run in
 * declaration order; the demo seed test starts a service of its own.
 */
#include "HubTestClient.h"
#include "ServiceHarness.h"
#include "devservice/seed/DemoSeed.h"

#include <QJsonArray>
#include <QTest>

#include <algorithm>

// Who is notified of what: mentions, role mentions, replies, reactions,
// friend requests and acceptances, conversation messages and additions;
// the live events that go with them; and marking them read.
class TestNotifications : public QObject {
    Q_OBJECT

private:
    // Shared by the slots, so notifications pile up over the run. Tests therefore compare
    // differences, look at the newest entry or use freshly signed-up accounts.
    ServiceHarness h;
    QString serverId;
    // Channels, conversations and roles by the names the steps use.
    QHash<QString, QString> channels, conversations, roles;
    // Steps name their actors by these keys, withIds() replaces mentions from them, and seen() and
    // madeSince() walk the whole table, so an account added here takes part in all three.
    QHash<QString, ServiceHarness::Account> people;

    // A name that is not in the table gives a default-constructed account rather than an error
    // here, so a misspelt name shows up only later, in the request made with it.
    ServiceHarness::Account who(const QString& name) const { return people.value(name); }

    QString serverPath(const QString& suffix) const { return "/api/servers/" + serverId + suffix; }

    // The list comes newest first, which is why callers take first() right after a step to get the
    // record that step made.
    QJsonArray notificationsOf(const ServiceHarness::Account& account) {
        return h.call("GET", "/api/notifications", {}, account.accessToken).json.toArray();
    }

    // Joins the two count endpoints into one object of the same shape as the
    // NotificationCountsUpdated event, so tests can compare the two as a whole.
    QJsonObject counts(const ServiceHarness::Account& account) {
        return QJsonObject{
            {"unreadCount",
             h.call("GET", "/api/notifications/unread-count", {}, account.accessToken)
                 .object()
                 .value("unreadCount")},
            {"channelTagCounts",
             h.call("GET", "/api/notifications/channel-tag-counts", {}, account.accessToken).json}};
    }

    // "<@bob>" and "<@&crew>" written with the real ids.
    QString withIds(QString text) const {
        // The closing bracket is part of the search text, so a name that begins another name
        // cannot match it. Roles have the extra "&", which keeps the two loops apart, and an
        // unknown name is left as written.
        for (auto it = people.cbegin(); it != people.cend(); ++it)
            text.replace("<@" + it.key() + ">", "<@" + it.value().id + ">");
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            text.replace("<@&" + it.key() + ">", "<@&" + it.value() + ">");
        return text;
    }

    QString messagesPath(const QString& place) const {
        // Channels are looked up first, so a channel and a conversation must not share a key. A
        // place found in neither gives a path with an empty id.
        return channels.contains(place)
                   ? "/api/channels/" + channels[place] + "/messages"
                   : "/api/conversations/" + conversations[place] + "/messages";
    }

    // A page runs from oldest to newest, so the last entry is the latest message the reader can
    // see. The place must already hold a message, as last() needs a non-empty array.
    QString lastMessageId(const QString& place, const ServiceHarness::Account& reader) {
        const auto page =
            h.call("GET", messagesPath(place), {}, reader.accessToken).object().value("messages");
        return page.toArray().last().toObject().value("id").toString();
    }

    // Leaves notifications behind for both sides, a request for one and an acceptance for the
    // other. It is called during setup, before any snapshot is taken.
    void befriend(const QString& a, const QString& b) {
        const auto sent = h.call("POST", "/api/friends/requests",
                                 QJsonObject{{"targetUserId", who(b).id}}, who(a).accessToken);
        // In a helper this macro marks the running test as failed but returns just from the
        // helper; the caller carries on.
        QCOMPARE(h.call("POST",
                        "/api/friends/requests/" + sent.object().value("friendshipId").toString() +
                            "/accept",
                        {}, who(b).accessToken)
                     .status,
                 200);
    }

    // Returns the id the service gave the role, which steps then reach as "<@&name>" through the
    // roles table. The role has no permissions, so it changes who can be mentioned and nothing
    // else.
    QString createRole(const QString& name, bool mentionable) {
        return h
            .call("POST", serverPath("/roles"),
                  QJsonObject{
                      {"name", name}, {"permissions", QJsonArray()}, {"mentionable", mentionable}},
                  who("owner").accessToken)
            .object()
            .value("id")
            .toString();
    }

    void giveRoles(const QString& name, const QStringList& roleIds) {
        QCOMPARE(h.call("PUT", serverPath("/members/" + who(name).id + "/roles"),
                        QJsonObject{{"roleIds", QJsonArray::fromStringList(roleIds)}},
                        who("owner").accessToken)
                     .status,
                 204);
    }

    // One step, "actor:verb[:place[:text]]"; fails the test when the
    // service refuses it.
    void run(const QString& step) {
        // "owner:say:general:hi <@bob>" gives the actor owner, the verb say, the place general and
        // the text "hi <@bob>" with bob's real id. value() yields an empty string for parts that
        // are missing, so short steps such as "judy:accept" need no special case.
        const QStringList parts = step.split(':');
        // who() returns by value; binding the result to a const reference keeps that copy alive
        // until the function ends.
        const auto& actor = who(parts.value(0));
        const QString verb = parts.value(1);
        const QString place = parts.value(2);
        // Joining the rest with colons puts back those that split() removed, so message text may
        // contain them.
        const QString text = withIds(parts.mid(3).join(':'));
        ServiceHarness::Reply reply;
        if (verb == "say") {
            reply = h.call("POST", messagesPath(place), QJsonObject{{"content", text}},
                           actor.accessToken);
        } else if (verb == "reply") {
            // Answers the latest message in the place as the actor sees it, so a step before it
            // has to write the message meant. Without text a stock answer is sent, since blank
            // content is refused.
            reply = h.call("POST", messagesPath(place),
                           QJsonObject{{"content", text.isEmpty() ? "Agreed" : text},
                                       {"replyToMessageId", lastMessageId(place, actor)}},
                           actor.accessToken);
        } else if (verb == "react") {
            reply = h.call(
                "PUT", messagesPath(place) + "/" + lastMessageId(place, actor) + "/reactions/me",
                QJsonObject{{"unicodeEmoji", "👍"}}, actor.accessToken);
        } else if (verb == "request") {
            // Here the third part names a person, not a place; the same goes for "group" below.
            reply = h.call("POST", "/api/friends/requests",
                           QJsonObject{{"targetUserId", who(place).id}}, actor.accessToken);
        } else if (verb == "accept") {
            // Accepts the first incoming request in the list, so the actor should have just one
            // pending for the result to be clear.
            const auto incoming = h.call("GET", "/api/friends", {}, actor.accessToken)
                                      .object()
                                      .value("incomingRequests")
                                      .toArray();
            reply =
                h.call("POST",
                       "/api/friends/requests/" +
                           incoming.first().toObject().value("friendshipId").toString() + "/accept",
                       {}, actor.accessToken);
        } else if (verb == "group") {
            reply = h.call("POST", "/api/conversations/group",
                           QJsonObject{{"memberUserIds", QJsonArray{who(place).id}}},
                           actor.accessToken);
        } else if (verb == "add") {
            // The place is the conversation and the text is the name of the person to add.
            // withIds() leaves a bare name alone, so it can still be looked up.
            reply = h.call("POST", "/api/conversations/" + conversations[place] + "/members",
                           QJsonObject{{"userIds", QJsonArray{who(text).id}}}, actor.accessToken);
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
        // Any 2xx status counts, because the verbs answer with different ones. On a refusal the
        // message shows the step together with the status and code.
        QVERIFY2(
            reply.status >= 200 && reply.status < 300,
            qPrintable(step + " answered " + QString::number(reply.status) + " " + reply.code()));
        // The group a step made is known by its second member's name.
        if (verb == "group")
            conversations.insert(place + "-group", reply.object().value("id").toString());
    }

    // Everyone's notification ids, to tell what a step added.
    QHash<QString, QStringList> seen() {
        QHash<QString, QStringList> out;
        // Someone without notifications gets no entry at all; madeSince() then reads an empty list
        // for them and treats whatever it finds as new.
        for (auto it = people.cbegin(); it != people.cend(); ++it) {
            for (const auto& n : notificationsOf(it.value()))
                out[it.key()].append(n.toObject().value("id").toString());
        }
        return out;
    }

    // "name=type" for every notification made since `before`, by name.
    QString madeSince(const QHash<QString, QStringList>& before) {
        QStringList out;
        for (auto it = people.cbegin(); it != people.cend(); ++it) {
            for (const auto& n : notificationsOf(it.value())) {
                const auto object = n.toObject();
                // Compared by id and not by count or type, so a second notification of the same
                // type for the same person still shows up.
                if (!before.value(it.key()).contains(object.value("id").toString()))
                    out.append(it.key() + "=" + object.value("type").toString());
            }
        }
        // The hash is walked in no fixed order, so sorting makes the text stable: carol and bob
        // tagged by a role always read "bob=role_tagged carol=role_tagged". Nothing new gives an
        // empty string.
        out.sort();
        return out.join(' ');
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        // The display name equals the sign-up name, which recordFields relies on. The names from
        // gina to quinn never join the server and are used in pairs for friend requests, so no
        // earlier tie affects those rows.
        for (const char* name : {"owner", "bob", "carol", "dave", "erin", "frank", "gina", "hank",
                                 "ivan", "judy", "pia", "quinn", "lara", "mike", "nina", "oscar"})
            people.insert(name, h.signUp(name));
        serverId =
            h.call("POST", "/api/servers", QJsonObject{{"name", "Crew"}}, who("owner").accessToken)
                .object()
                .value("id")
                .toString();
        for (const char* name : {"bob", "carol", "dave", "erin", "frank"})
            h.addMember(serverId, who(name).id);
        // Done before "secret" is created, so the list holds just the channels the server came
        // with, and "general" cannot end up pointing at the wrong one.
        for (const auto& c :
             h.call("GET", serverPath("/channels"), {}, who("owner").accessToken).json.toArray()) {
            if (c.toObject().value("type").toString() == "text")
                channels.insert("general", c.toObject().value("id").toString());
        }
        channels.insert("secret", h.call("POST", serverPath("/channels"),
                                         QJsonObject{{"name", "secret"}}, who("owner").accessToken)
                                      .object()
                                      .value("id")
                                      .toString());
        QVERIFY(!channels["general"].isEmpty() && !channels["secret"].isEmpty());
        // frank cannot see #secret.
        const QJsonObject hidden{{"targetType", "Member"},
                                 {"targetUserId", who("frank").id},
                                 {"allowPermissions", QJsonArray()},
                                 {"denyPermissions", QJsonArray{"ViewChannel"}}};
        QCOMPARE(h.call("PUT", serverPath("/channels/" + channels["secret"] + "/permissions"),
                        QJsonObject{{"overrides", QJsonArray{hidden}}}, who("owner").accessToken)
                     .status,
                 204);
        // Everyone but the owner and frank is in the mentionable crew; carol
        // also holds a role nobody may mention.
        roles.insert("crew", createRole("Crew", true));
        // The role exists and carol holds it, so when a mention of it notifies nobody, the reason
        // is the mentionable flag and not an unknown or empty role.
        roles.insert("quiet", createRole("Quiet", false));
        for (const char* name : {"bob", "dave", "erin"})
            giveRoles(name, {roles["crew"]});
        giveRoles("carol", {roles["crew"], roles["quiet"]});
        // dave takes no mention notifications here; erin blocks bob.
        QCOMPARE(h.call("PUT", serverPath("/membership/mentions"),
                        QJsonObject{{"mentionsEnabled", false}}, who("dave").accessToken)
                     .status,
                 200);
        QCOMPARE(h.call("POST", "/api/friends/blocks", QJsonObject{{"targetUserId", who("bob").id}},
                        who("erin").accessToken)
                     .status,
                 200);
        // lara's group "Trio" with mike, nina and oscar; oscar then blocks lara.
        for (const char* friendName : {"mike", "nina", "oscar"})
            befriend("lara", friendName);
        conversations.insert(
            "trio", h.call("POST", "/api/conversations/group",
                           QJsonObject{{"name", "Trio"},
                                       {"memberUserIds", QJsonArray{who("mike").id, who("nina").id,
                                                                    who("oscar").id}}},
                           who("lara").accessToken)
                        .object()
                        .value("id")
                        .toString());
        // Blocking after the group exists makes oscar a member who blocks another member, which is
        // the case the trio rows need.
        QCOMPARE(h.call("POST", "/api/friends/blocks",
                        QJsonObject{{"targetUserId", who("lara").id}}, who("oscar").accessToken)
                     .status,
                 200);
    }

    // Each row runs its steps; only what the last one made is compared.
    void whoIsNotified_data() {
        // Everything before the last step is preparation. "made" lists name=type pairs sorted by
        // name and separated by spaces, and is empty when nobody may be notified.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("made");
        QTest::newRow("mention") << QStringList{"owner:say:general:hi <@bob>"} << "bob=user_tagged";
        QTest::newRow("own mention") << QStringList{"owner:say:general:note to <@owner>"} << "";
        // The crew is bob, carol, dave and erin. dave has switched mentions off, which covers role
        // mentions too, so three are left.
        QTest::newRow("role mention") << QStringList{"owner:say:general:<@&crew> standup"}
                                      << "bob=role_tagged carol=role_tagged erin=role_tagged";
        QTest::newRow("role nobody may mention")
            << QStringList{"owner:say:general:<@&quiet>"} << "";
        // bob is named and also in the crew, yet gets a single notification, of the more personal
        // type; the others are reached through the role.
        QTest::newRow("a name comes before a role")
            << QStringList{"owner:say:general:<@bob> and <@&crew>"}
            << "bob=user_tagged carol=role_tagged erin=role_tagged";
        QTest::newRow("mentions turned off") << QStringList{"owner:say:general:<@dave>"} << "";
        QTest::newRow("blocked author") << QStringList{"bob:say:general:<@erin> look"} << "";
        // Starting from the four in the crew, bob drops out as the author, dave because mentions
        // are off and erin because she blocks bob, which leaves carol.
        QTest::newRow("author's own role")
            << QStringList{"bob:say:general:<@&crew>"} << "carol=role_tagged";
        // bob is mentioned as well to show that the message does notify those who can see the
        // channel, so frank's absence is due to the hidden channel.
        QTest::newRow("cannot see the channel")
            << QStringList{"owner:say:secret:<@frank> <@bob>"} << "bob=user_tagged";
        QTest::newRow("reply") << QStringList{"carol:say:general:question", "bob:reply:general"}
                               << "carol=reply_received";
        QTest::newRow("reply to oneself")
            << QStringList{"bob:say:general:first", "bob:reply:general"} << "";
        // carol could be told of both a reply and a mention, but one message gives her one
        // notification, and the mention wins.
        QTest::newRow("reply that mentions")
            << QStringList{"carol:say:general:question", "bob:reply:general:<@carol> yes"}
            << "carol=user_tagged";
        QTest::newRow("reaction") << QStringList{"carol:say:general:photo", "bob:react:general"}
                                  << "carol=message_reacted";
        QTest::newRow("reaction to oneself")
            << QStringList{"bob:say:general:mine", "bob:react:general"} << "";
        // The first reaction does notify carol, but before the snapshot. Repeating it succeeds and
        // adds nothing.
        QTest::newRow("same reaction again")
            << QStringList{"carol:say:general:again", "bob:react:general", "bob:react:general"}
            << "";
        QTest::newRow("reaction from someone blocked")
            << QStringList{"erin:say:general:hello", "bob:react:general"} << "";
        QTest::newRow("friend request")
            << QStringList{"gina:request:hank"} << "hank=friend_request_received";
        QTest::newRow("acceptance")
            << QStringList{"ivan:request:judy", "judy:accept"} << "ivan=friend_request_accepted";
        // A request towards someone who has already asked counts as accepting theirs, so pia hears
        // of an acceptance and quinn gets no request.
        QTest::newRow("asking back accepts")
            << QStringList{"pia:request:quinn", "quinn:request:pia"}
            << "pia=friend_request_accepted";
        // A conversation message needs no mention to notify: the members other than the author
        // hear of it. oscar is among them because his block is aimed at lara, not mike; the next
        // row is the same message from lara, without him.
        QTest::newRow("conversation message")
            << QStringList{"mike:say:trio:hello all"}
            << "lara=conversation_message_received nina=conversation_message_received "
               "oscar=conversation_message_received";
        QTest::newRow("conversation message, a member blocks the author")
            << QStringList{"lara:say:trio:plans"}
            << "mike=conversation_message_received nina=conversation_message_received";
        QTest::newRow("conversation reaction")
            << QStringList{"lara:say:trio:vote", "nina:react:trio"}
            << "lara=conversation_message_reacted";
        QTest::newRow("new group")
            << QStringList{"lara:group:mike"} << "mike=conversation_member_added";
        // The previous row already made a group for this pair. run() overwrites the key
        // "mike-group", so nina is added to the new one, and lara:group:mike falls before the
        // snapshot.
        QTest::newRow("added to a group")
            << QStringList{"lara:group:mike", "lara:add:mike-group:nina"}
            << "nina=conversation_member_added";
    }

    void whoIsNotified() {
        QFETCH(QStringList, steps);
        QFETCH(QString, made);
        // Runs the steps up to, but not including, the last; a row with one step skips the loop.
        // The snapshot has to be taken between this and the last step, or the preparation would be
        // counted as well.
        for (qsizetype i = 0; i + 1 < steps.size(); ++i)
            run(steps.at(i));
        const auto before = seen();
        run(steps.last());
        QCOMPARE(madeSince(before), made);
    }

    // What a record says, for a channel mention and a conversation message.
    void recordFields() {
        run("owner:say:general:<@bob>   look at\n this");
        const auto mention = notificationsOf(who("bob")).first().toObject();
        QCOMPARE(mention.value("type").toString(), QString("user_tagged"));
        QCOMPARE(mention.value("serverId").toString(), serverId);
        QCOMPARE(mention.value("serverName").toString(), QString("Crew"));
        QCOMPARE(mention.value("channelId").toString(), channels["general"]);
        QCOMPARE(mention.value("channelName").toString(), QString("general"));
        QCOMPARE(mention.value("messageId").toString(), lastMessageId("general", who("bob")));
        // A record for a channel message leaves the conversation and friendship fields null, and
        // the one for a conversation below leaves the server and channel fields null, so a reader
        // can tell the source from what is filled in.
        QVERIFY(mention.value("conversationId").isNull());
        QVERIFY(mention.value("conversationMessageId").isNull());
        QVERIFY(mention.value("friendshipId").isNull());
        const auto actor = mention.value("actor").toObject();
        QCOMPARE(actor.value("userId").toString(), who("owner").id);
        QCOMPARE(actor.value("displayName").toString(), QString("owner"));
        QVERIFY(actor.contains("avatarUrl"));
        // The headline is the reader's to word; the body is the text, its
        // mention written as a name.
        QCOMPARE(mention.value("title").toString(), QString());
        // Runs of blanks and the line break in "<@bob>   look at\n this" shrink to single spaces,
        // and the mention's id becomes the name.
        QCOMPARE(mention.value("body").toString(), QString("@bob look at this"));
        QCOMPARE(mention.value("isRead").toBool(), false);
        QVERIFY(mention.value("readAt").isNull());
        QVERIFY(!mention.value("createdAt").toString().isEmpty());

        run("mike:say:trio:" + QString(300, 'x'));
        const auto message = notificationsOf(who("nina")).first().toObject();
        QCOMPARE(message.value("conversationId").toString(), conversations["trio"]);
        QCOMPARE(message.value("conversationName").toString(), QString("Trio"));
        QCOMPARE(message.value("conversationMessageId").toString(),
                 lastMessageId("trio", who("nina")));
        QVERIFY(message.value("serverId").isNull());
        QVERIFY(message.value("channelId").isNull());
        // The 300 characters are cut to 199 plus an ellipsis, so the shortened body is 200
        // characters long in all.
        QCOMPARE(message.value("body").toString(), QString(199, 'x') + "…");
    }

    // The recipient's own connections hear of it at once, with the counts;
    // the actor's do not.
    void liveEvents() {
        HubTestClient bob, owner;
        QVERIFY(bob.connectTo(h.origin(), who("bob").accessToken));
        QVERIFY(owner.connectTo(h.origin(), who("owner").accessToken));
        // Drops whatever arrived while connecting, so the events found below belong to the step
        // that follows.
        bob.received.clear();
        owner.received.clear();
        run("owner:say:secret:<@bob> live");
        const auto created = bob.waitForEvent("NotificationCreated");
        QVERIFY(created);
        // The pushed record has to equal the one the list returns, field for field, so a client
        // can add it without fetching again.
        QCOMPARE(*created, notificationsOf(who("bob")).first().toObject());
        const auto updated = bob.waitForEvent("NotificationCountsUpdated");
        QVERIFY(updated);
        QCOMPARE(*updated, counts(who("bob")));
        // Absence is checked after the connection has been synced; looking too early would pass
        // even with an event still on its way.
        QVERIFY(owner.sync());
        QVERIFY(!owner.hasEvent("NotificationCreated"));
        QVERIFY(!owner.hasEvent("NotificationCountsUpdated"));
    }

    // The four ways of marking read, each answered and announced with the
    // counts that follow; ids of someone else's notifications change nothing.
    void markRead() {
        // New accounts start without notifications, which makes exact counts possible. They join
        // the people table so that the steps can name and mention them.
        const auto reader = h.signUp("reader");
        const auto writer = h.signUp("writer");
        people.insert("reader", reader);
        people.insert("writer", writer);
        for (const auto& account : {reader, writer})
            h.addMember(serverId, account.id);
        conversations.insert("direct", h.call("POST", "/api/conversations/direct/" + reader.id, {},
                                              writer.accessToken)
                                           .object()
                                           .value("id")
                                           .toString());
        // For the reader this makes two mentions in general, one in secret, one reply and two
        // direct messages, six in all. "my point" notifies nobody but has to come right before the
        // reply, which answers the latest message in general.
        for (const char* step :
             {"writer:say:general:<@reader> one", "writer:say:general:<@reader> two",
              "writer:say:secret:<@reader> three", "reader:say:general:my point",
              "writer:reply:general", "writer:say:direct:hi", "writer:say:direct:there"})
            run(step);
        HubTestClient live;
        QVERIFY(live.connectTo(h.origin(), reader.accessToken));

        // Builds the expected channel counts. A channel with none is left out rather than listed
        // as zero, so tags(0, 1) has a single entry and tags(0, 0) is empty.
        const auto tags = [this](int general, int secret) {
            QJsonArray list;
            // Listed in channel id order.
            QList<QPair<QString, int>> entries{{channels["general"], general},
                                               {channels["secret"], secret}};
            // Channel ids differ from run to run, so which one comes first is not known in
            // advance. Pairs compare by their first part, the id.
            std::sort(entries.begin(), entries.end());
            for (const auto& [id, count] : entries) {
                if (count > 0)
                    list.append(QJsonObject{{"channelId", id}, {"count", count}});
            }
            return list;
        };
        // The tag counts add up to three although six are unread: replies and conversation
        // messages are not counted as channel tags. The outer parentheses stop the macro from
        // splitting at the commas inside the braces.
        QCOMPARE(counts(reader),
                 (QJsonObject{{"unreadCount", 6}, {"channelTagCounts", tags(2, 1)}}));

        // Newest first.
        const auto list = notificationsOf(reader);
        QCOMPARE(list.size(), 6);
        QCOMPARE(list.first().toObject().value("type").toString(),
                 QString("conversation_message_received"));
        QCOMPARE(list.last().toObject().value("body").toString(), QString("@reader one"));
        const QString oldest = list.last().toObject().value("id").toString();
        // bob has notifications from the slots before this one, which this line relies on.
        const QString someoneElses =
            notificationsOf(who("bob")).first().toObject().value("id").toString();
        const auto bobBefore = counts(who("bob"));

        // The request body, then how many records it should newly mark, the unread total
        // afterwards, and the tags still open in general and secret.
        struct Mark {
            QJsonObject body;
            int updated, unread, general, secret;
        };
        // Rows build on each other. From six unread, the reader's own id takes one, with the other
        // two ids ignored and not refused; general takes the second mention and the reply; the
        // conversation takes its two messages; markAll takes the one left in secret. The last row
        // finds nothing to mark but is still answered and announced.
        const Mark marks[] = {
            {{{"notificationIds", QJsonArray{oldest, someoneElses, "not-an-id"}}}, 1, 5, 1, 1},
            {{{"channelId", channels["general"]}}, 2, 3, 0, 1},
            {{{"conversationId", conversations["direct"]}}, 2, 1, 0, 1},
            {{{"markAll", true}}, 1, 0, 0, 0},
            {{{"markAll", true}}, 0, 0, 0, 0},
        };
        for (const auto& mark : marks) {
            // Without this the wait below could be met by the event of an earlier row, above all
            // in the last row, whose counts equal those before it.
            live.received.clear();
            const auto reply =
                h.call("POST", "/api/notifications/read", mark.body, reader.accessToken);
            QCOMPARE(reply.status, 200);
            const QJsonObject expected{{"unreadCount", mark.unread},
                                       {"channelTagCounts", tags(mark.general, mark.secret)}};
            QCOMPARE(reply.object().value("updated").toInt(), mark.updated);
            QCOMPARE(reply.object().value("unreadCount"), expected.value("unreadCount"));
            QCOMPARE(reply.object().value("channelTagCounts"), expected.value("channelTagCounts"));
            QCOMPARE(counts(reader), expected);
            const auto announced = live.waitForEvent("NotificationCountsUpdated");
            QVERIFY(announced);
            QCOMPARE(*announced, expected);
        }
        const auto read = notificationsOf(reader);
        QVERIFY(std::all_of(read.begin(), read.end(), [](const QJsonValue& n) {
            return n.toObject().value("isRead").toBool() &&
                   !n.toObject().value("readAt").toString().isEmpty();
        }));
        // bob's id was in the first request, so his unchanged counts and still unread record show
        // that marking is limited to the caller's own notifications.
        QCOMPARE(counts(who("bob")), bobBefore);
        QCOMPARE(notificationsOf(who("bob")).first().toObject().value("isRead").toBool(), false);
    }

    // ada finds a few notifications in the demo workspace, once however
    // often it is seeded.
    void demoSeed() {
        // A separate service keeps the seeded records apart from the shared cast, so the list can
        // be compared in full.
        ServiceHarness demo;
        QVERIFY(demo.start());
        auto& ctx = demo.service().context();
        const auto accounts = devservice::seedDemo(ctx);
        const QString ada = demo.call("POST", "/api/auth/login",
                                      QJsonObject{{"identifier", accounts.first().username},
                                                  {"password", accounts.first().password}})
                                .object()
                                .value("accessToken")
                                .toString();
        const auto check = [&] {
            QStringList types;
            for (const auto& n : demo.call("GET", "/api/notifications", {}, ada).json.toArray())
                types.append(n.toObject().value("type").toString());
            // Newest first, five records in all. Four are unread, so one is seeded as already
            // read, and the one tag count belongs to the single user_tagged record.
            QCOMPARE(types, (QStringList{"conversation_message_reacted", "user_tagged",
                                         "conversation_message_received", "friend_request_received",
                                         "friend_request_accepted"}));
            QCOMPARE(demo.call("GET", "/api/notifications/unread-count", {}, ada)
                         .object()
                         .value("unreadCount")
                         .toInt(),
                     4);
            const auto tags =
                demo.call("GET", "/api/notifications/channel-tag-counts", {}, ada).json.toArray();
            QCOMPARE(tags.size(), 1);
            QCOMPARE(tags.first().toObject().value("count").toInt(), 1);
        };
        check();
        // Seeding the same database again must neither repeat records nor reset what is read. The
        // token from before stays in use, so the account must remain valid as well.
        devservice::seedDemo(ctx);
        check();
    }

    void markReadRefusals_data() {
        // A request has to take exactly one of the four forms that markRead uses. Sending none,
        // sending two, or giving markAll as false is refused, as is a field or body of the wrong
        // type.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no shape") << QByteArray("{}");
        QTest::newRow("two shapes") << QByteArray(R"({"markAll":true,"channelId":"x"})");
        QTest::newRow("markAll false") << QByteArray(R"({"markAll":false})");
        QTest::newRow("ids not a list") << QByteArray(R"({"notificationIds":"x"})");
        QTest::newRow("not an object") << QByteArray("[]");
    }

    void markReadRefusals() {
        QFETCH(QByteArray, body);
        // callRaw sends the bytes as written, which allows a body such as "[]" that is valid JSON
        // but not an object.
        const auto reply =
            h.callRaw("POST", "/api/notifications/read", body, who("bob").accessToken);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.code(), QString("notifications.request_invalid"));
    }
};

// As the tests need an event loop for the live connections but no windows, this main() creates an
// application object without a GUI.
QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_devservice_notifications.moc"
