#include "HubTestClient.h"
#include "ServiceHarness.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Gives an empty object when nobody in the conversation has that id; its values then read as false
// or empty instead of failing.
QJsonObject member(const QJsonObject& conversation, const QString& userId) {
    for (const auto& m : conversation.value("members").toArray()) {
        if (m.toObject().value("userId").toString() == userId)
            return m.toObject();
    }
    return {};
}

} // namespace

class TestConversations : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    ServiceHarness::Account owner, ann, bea, outsider;
    // The group holds owner, ann and bea; the direct conversation holds owner and ann. messageId
    // is the owner's message in the group, so ann can see it but may not edit or delete it.
    QString groupId, directId, messageId;

    // The suffix is added as it stands, so it needs its own leading slash and carries any query
    // string.
    QString path(const QString& conversation, const QString& suffix = {}) const {
        return "/api/conversations/" + conversation + suffix;
    }

    // Returns the reply's object whatever the outcome: the new message, or on a refusal the error
    // with its code, which timelineOperations reads. Without a reply target the field is sent as
    // null.
    QJsonObject send(const QString& conversation, const ServiceHarness::Account& who,
                     const QString& content, const QJsonValue& replyTo = QJsonValue::Null) {
        return h
            .call("POST", path(conversation, "/messages"),
                  QJsonObject{{"content", content}, {"replyToMessageId", replyTo}}, who.accessToken)
            .object();
    }

    // Gives a client that is connected and has joined the conversation, or null if either step
    // fails, so callers check the pointer before using it.
    std::unique_ptr<HubTestClient> joined(const ServiceHarness::Account& who,
                                          const QString& conversation) {
        auto client = std::make_unique<HubTestClient>();
        if (!client->connectTo(h.origin(), who.accessToken) ||
            client->invoke("JoinConversation", {conversation}).contains("error"))
            return nullptr;
        // Drops what arrived while connecting and joining, so that a test starts with just the
        // events of its own actions.
        client->received.clear();
        return client;
    }

    // Creates the group as the owner, who is not in the list but becomes a member: two ids make a
    // group of three. An empty name is left out of the body, and a refused request gives an empty
    // id.
    QString newGroup(const QStringList& members, const QString& name = {}) {
        QJsonObject body{{"memberUserIds", QJsonArray::fromStringList(members)}};
        if (!name.isEmpty())
            body.insert("name", name);
        return h.call("POST", "/api/conversations/group", body, owner.accessToken)
            .object()
            .value("id")
            .toString();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        owner = h.signUp("owner");
        ann = h.signUp("ann");
        bea = h.signUp("bea");
        outsider = h.signUp("outsider");
        h.befriend(owner, ann);
        h.befriend(owner, bea);
        groupId = newGroup({ann.id, bea.id}, "  Trio  ");
        QVERIFY(!groupId.isEmpty());
        directId = h.call("POST", "/api/conversations/direct/" + ann.id, {}, owner.accessToken)
                       .object()
                       .value("id")
                       .toString();
        QVERIFY(!directId.isEmpty());
        messageId = send(groupId, owner, "first").value("id").toString();
        QVERIFY(!messageId.isEmpty());
    }

    void summariesHaveTheirShape() {
        const auto list = h.call("GET", "/api/conversations", {}, owner.accessToken).json.toArray();
        QCOMPARE(list.size(), 2);
        // The order of the list is not assumed: whichever entry comes first, the group is
        // recognised by its id and the other one is the direct conversation.
        const bool groupFirst = list.first().toObject().value("id").toString() == groupId;
        const auto group = list.at(groupFirst ? 0 : 1).toObject();
        QCOMPARE(group.value("id").toString(), groupId);
        QCOMPARE(group.value("type").toString(), QString("group"));
        QCOMPARE(group.value("name").toString(), QString("Trio"));
        QCOMPARE(group.value("lastMessage").toObject().value("content").toString(),
                 QString("first"));
        QCOMPARE(group.value("lastMessageAt"),
                 group.value("lastMessage").toObject().value("createdAt"));
        QVERIFY(!group.value("updatedAt").toString().isEmpty());
        QCOMPARE(group.value("members").toArray().size(), 3);
        QCOMPARE(member(group, owner.id).value("isOwner").toBool(), true);
        QCOMPARE(member(group, ann.id).value("isOwner").toBool(), false);
        // Checks that the keys are present, not what they hold, so a null avatar still passes. A
        // failure prints the missing key.
        for (const char* key :
             {"userId", "username", "displayName", "avatarUrl", "status", "isOwner"})
            QVERIFY2(member(group, ann.id).contains(key), key);
        const auto direct = list.at(groupFirst ? 1 : 0).toObject();
        QCOMPARE(direct.value("type").toString(), QString("direct"));
        QVERIFY(direct.value("name").isNull());
        QVERIFY(direct.value("lastMessage").isNull());
        QCOMPARE(member(direct, ann.id).value("isOwner").toBool(), false);
    }

    // The conversation timeline is the channel one keyed by conversation:
    // pages, context, replies, edits, deletes and reactions.
    void timelineOperations() {
        // The messages and reactions made here stay in the shared direct conversation; later tests
        // look at its members and not at its messages.
        const QString id = directId;
        QStringList ids;
        for (int i = 0; i < 5; ++i)
            ids.append(
                send(id, i % 2 ? ann : owner, QString("line %1").arg(i)).value("id").toString());
        const auto reply = send(id, ann, "agreed", ids.at(1));
        QCOMPARE(reply.value("conversationId").toString(), id);
        QVERIFY(!reply.contains("channelId"));
        QCOMPARE(reply.value("replyTo").toObject().value("content").toString(), QString("line 1"));

        const auto page =
            h.call("GET", path(id, "/messages?limit=3"), {}, ann.accessToken).object();
        QCOMPARE(page.value("messages").toArray().size(), 3);
        QCOMPARE(page.value("hasMore").toBool(), true);
        QCOMPARE(page.value("oldestId").toString(), ids.at(3));
        const auto older =
            h.call("GET", path(id, "/messages?limit=3&before=" + ids.at(3)), {}, ann.accessToken)
                .object();
        QCOMPARE(older.value("messages").toArray().size(), 3);
        QCOMPARE(older.value("hasMore").toBool(), false);
        const auto around =
            h.call("GET", path(id, "/messages/" + ids.at(2) + "/context?before=1&after=1"), {},
                   ann.accessToken)
                .object();
        QCOMPARE(around.value("messages").toArray().size(), 3);
        QCOMPARE(around.value("messageId").toString(), ids.at(2));

        const auto edited = h.call("PATCH", path(id, "/messages/" + ids.at(0)),
                                   QJsonObject{{"content", " line zero "}}, owner.accessToken)
                                .object();
        QCOMPARE(edited.value("content").toString(), QString("line zero"));
        QVERIFY(!edited.value("editedAt").isNull());

        // The path ends in me because the caller's token says whose reaction it is. The emoji
        // travels in the body, for removing as well as for adding.
        const QString reacted = path(id, "/messages/" + ids.at(2) + "/reactions/me");
        const QJsonObject thumbs{{"unicodeEmoji", "👍"}};
        h.call("PUT", reacted, thumbs, owner.accessToken);
        // This reply is ann's view: both reactions fall into one group with a count of 2, flagged
        // as including hers.
        const auto both = h.call("PUT", reacted, thumbs, ann.accessToken).object();
        const auto group = both.value("reactions").toArray().first().toObject();
        QCOMPARE(group.value("key").toString(), QString("👍"));
        QCOMPARE(group.value("kind").toString(), QString("unicode"));
        QCOMPARE(group.value("count").toInt(), 2);
        QCOMPARE(group.value("reactedByCurrentUser").toBool(), true);
        // Reacting twice counts once.
        QCOMPARE(h.call("PUT", reacted, thumbs, ann.accessToken)
                     .object()
                     .value("reactions")
                     .toArray()
                     .first()
                     .toObject()
                     .value("count")
                     .toInt(),
                 2);
        const auto details =
            h.call("GET", path(id, "/messages/" + ids.at(2) + "/reactions/details?unicodeEmoji=👍"),
                   {}, ann.accessToken)
                .object()
                .value("reactions")
                .toArray();
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first().toObject().value("users").toArray().size(), 2);
        // Ann takes back her reaction and the owner's stays, so the group remains with a count of
        // 1 and the flag turns false for her.
        const auto mine = h.call("DELETE", reacted, thumbs, ann.accessToken).object();
        QCOMPARE(mine.value("reactions").toArray().first().toObject().value("count").toInt(), 1);
        QCOMPARE(mine.value("reactions")
                     .toArray()
                     .first()
                     .toObject()
                     .value("reactedByCurrentUser")
                     .toBool(),
                 false);
        // In a page, each reader sees their own flag.
        const auto seen =
            h.call("GET", path(id, "/messages/" + ids.at(2) + "/context?before=0&after=0"), {},
                   owner.accessToken)
                .object()
                .value("messages")
                .toArray()
                .first()
                .toObject();
        // The same stored reaction gave false to ann and gives true here, since the flag depends
        // on who asks.
        QCOMPARE(seen.value("reactions")
                     .toArray()
                     .first()
                     .toObject()
                     .value("reactedByCurrentUser")
                     .toBool(),
                 true);

        QCOMPARE(h.call("DELETE", path(id, "/messages/" + ids.at(1)), {}, ann.accessToken).status,
                 204);
        const auto after = h.call("GET", path(id, "/messages?limit=2"), {}, owner.accessToken)
                               .object()
                               .value("messages")
                               .toArray();
        QCOMPARE(after.last().toObject().value("replyTo").toObject().value("isDeleted").toBool(),
                 true);
        QCOMPARE(send(id, owner, "late", ids.at(1)).value("code").toString(),
                 QString("messages.reply_target_not_found"));
        QCOMPARE(h.call("POST", path(id, "/messages/" + ids.at(0) + "/report"),
                        QJsonObject{{"reason", "spam"}}, ann.accessToken)
                     .status,
                 204);
        // A second report of the same message by the same person is a conflict, even though this
        // body gives no reason.
        QCOMPARE(h.call("POST", path(id, "/messages/" + ids.at(0) + "/report"), QJsonObject{},
                        ann.accessToken)
                     .status,
                 409);
    }

    // Members are refused what only the owner or the author may do.
    void membersAreLimited_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("rename") << QByteArray("PATCH") << "" << QJsonObject{{"name", "Mine"}} << 403
                                << "conversations.owner_required";
        QTest::newRow("add people")
            << QByteArray("POST") << "/members" << QJsonObject{{"userIds", QJsonArray{"x"}}} << 403
            << "conversations.owner_required";
        QTest::newRow("remove someone") << QByteArray("DELETE") << "/members/{owner}"
                                        << QJsonObject{} << 403 << "conversations.owner_required";
        QTest::newRow("edit another's message")
            << QByteArray("PATCH") << "/messages/{message}" << QJsonObject{{"content", "x"}} << 403
            << "messages.operation_forbidden";
        QTest::newRow("delete another's message")
            << QByteArray("DELETE") << "/messages/{message}" << QJsonObject{} << 403
            << "messages.operation_forbidden";
        QTest::newRow("clear reactions") << QByteArray("DELETE") << "/messages/{message}/reactions"
                                         << QJsonObject{} << 403 << "messages.operation_forbidden";
        QTest::newRow("unknown custom emoji")
            << QByteArray("PUT") << "/messages/{message}/reactions/me"
            << QJsonObject{{"customEmojiId", "e"}} << 400 << "messages.reaction_emoji_invalid";
        QTest::newRow("blank emoji")
            << QByteArray("PUT") << "/messages/{message}/reactions/me"
            << QJsonObject{{"unicodeEmoji", " "}} << 400 << "messages.request_invalid";
        QTest::newRow("long report") << QByteArray("POST") << "/messages/{message}/report"
                                     << QJsonObject{{"reason", QString(501, 'r')}} << 400
                                     << "messages.report_reason_too_long";
        QTest::newRow("name too long")
            << QByteArray("POST") << "!/api/conversations/group"
            << QJsonObject{{"memberUserIds", QJsonArray{"{owner}"}}, {"name", QString(65, 'n')}}
            << 400 << "conversations.name_invalid";
        QTest::newRow("group of strangers")
            << QByteArray("POST") << "!/api/conversations/group"
            << QJsonObject{{"memberUserIds", QJsonArray{"{outsider}"}}} << 403
            << "conversations.member_not_friend";
        QTest::newRow("group of nobody") << QByteArray("POST") << "!/api/conversations/group"
                                         << QJsonObject{{"memberUserIds", QJsonArray{}}} << 400
                                         << "conversations.members_required";
        QTest::newRow("direct with oneself")
            << QByteArray("POST") << "!/api/conversations/direct/{ann}" << QJsonObject{} << 400
            << "conversations.self_conversation";
        QTest::newRow("leave a direct conversation")
            << QByteArray("DELETE") << "!/api/conversations/{direct}/membership" << QJsonObject{}
            << 400 << "conversations.group_required";
    }

    void membersAreLimited() {
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // The text is taken by value, so the replacements work on a copy and the row's own string
        // stays as it was. Text without a placeholder comes through unchanged.
        const auto fill = [this](QString text) {
            return text.replace("{owner}", owner.id)
                .replace("{ann}", ann.id)
                .replace("{outsider}", outsider.id)
                .replace("{direct}", directId)
                .replace("{message}", messageId);
        };
        const QString target =
            suffix.startsWith('!') ? fill(suffix.mid(1)) : path(groupId, fill(suffix));
        // The body is turned into JSON text, filled and parsed again, so a placeholder is replaced
        // however deep it sits, such as inside the memberUserIds array.
        const auto filled =
            QJsonDocument::fromJson(fill(QString::fromUtf8(QJsonDocument(body).toJson())).toUtf8());
        const auto before = h.databaseFingerprint();
        const auto reply = h.call(method, target, filled.object(), ann.accessToken);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        QCOMPARE(h.databaseFingerprint(), before);
    }

    // Someone outside a conversation learns nothing of it, whatever they ask.
    void outsidersAreRefusedEverywhere_data() {
        // The rows carry no status or code, because every one of these requests has to get the
        // same answer.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject none;
        const QJsonObject emoji{{"unicodeEmoji", "🎉"}};
        QTest::newRow("get") << QByteArray("GET") << "" << none;
        QTest::newRow("rename") << QByteArray("PATCH") << "" << QJsonObject{{"name", "Mine"}};
        QTest::newRow("add members")
            << QByteArray("POST") << "/members" << QJsonObject{{"userIds", QJsonArray{"x"}}};
        QTest::newRow("remove member") << QByteArray("DELETE") << "/members/{ann}" << none;
        QTest::newRow("leave") << QByteArray("DELETE") << "/membership" << none;
        QTest::newRow("history") << QByteArray("GET") << "/messages" << none;
        QTest::newRow("send") << QByteArray("POST") << "/messages" << QJsonObject{{"content", "x"}};
        QTest::newRow("context") << QByteArray("GET") << "/messages/{message}/context" << none;
        QTest::newRow("edit") << QByteArray("PATCH") << "/messages/{message}"
                              << QJsonObject{{"content", "x"}};
        QTest::newRow("delete") << QByteArray("DELETE") << "/messages/{message}" << none;
        QTest::newRow("report") << QByteArray("POST") << "/messages/{message}/report" << none;
        QTest::newRow("react") << QByteArray("PUT") << "/messages/{message}/reactions/me" << emoji;
        QTest::newRow("unreact") << QByteArray("DELETE") << "/messages/{message}/reactions/me"
                                 << emoji;
        QTest::newRow("reaction details")
            << QByteArray("GET") << "/messages/{message}/reactions/details" << none;
        QTest::newRow("clear reactions")
            << QByteArray("DELETE") << "/messages/{message}/reactions" << none;
    }

    void outsidersAreRefusedEverywhere() {
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        QFETCH(QJsonObject, body);
        // Both placeholders become ids that exist, so the refusal comes from who is asking and not
        // from a wrong id.
        const QString target =
            path(groupId, QString(suffix).replace("{ann}", ann.id).replace("{message}", messageId));
        const auto before = h.databaseFingerprint();
        const auto reply = h.call(method, target, body.isEmpty() ? QJsonValue() : QJsonValue(body),
                                  outsider.accessToken);
        // The answer is not found instead of forbidden, since a 403 would confirm that the
        // conversation exists.
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.code(), QString("conversations.not_found"));
        QCOMPARE(h.databaseFingerprint(), before);
    }

    // The hub is a second way in besides HTTP, so it needs its own check. Connecting must work for
    // the outsider; joining or typing in the group must not.
    void outsidersCannotJoinOrType() {
        HubTestClient hub;
        QVERIFY(hub.connectTo(h.origin(), outsider.accessToken));
        for (const char* method : {"JoinConversation", "StartConversationTyping"})
            QVERIFY2(hub.invoke(method, {groupId}).contains("error"), method);
        QVERIFY(
            h.call("GET", "/api/conversations", {}, outsider.accessToken).json.toArray().isEmpty());
    }

    // A group of three, each with the conversation open: a message, typing,
    // a reaction, a rename and people leaving reach the others live.
    void groupOfThreeLive() {
        // Uses a group of its own, so the rename and the departures do not touch the one behind
        // groupId.
        const QString id = newGroup({ann.id, bea.id}, "Live");
        // All three have to join before the first message is sent, or they would miss its events.
        auto o = joined(owner, id);
        auto a = joined(ann, id);
        auto b = joined(bea, id);
        QVERIFY(o && a && b);

        const auto sent = send(id, owner, "hello both");
        // The sender is in the loop too: everyone with the conversation open gets both the message
        // and the notice that the conversation changed.
        for (auto* client : {o.get(), a.get(), b.get()}) {
            const auto created = client->waitForEvent("ConversationMessageCreated");
            QVERIFY(created);
            QCOMPARE(created->value("id"), sent.value("id"));
            QCOMPARE(created->value("conversationId").toString(), id);
            const auto updated = client->waitForEvent("ConversationUpdated");
            QVERIFY(updated);
            QCOMPARE(updated->value("conversationId").toString(), id);
        }

        QVERIFY(!a->invoke("StartConversationTyping", {id}).contains("error"));
        const auto typing = b->waitForEvent("ConversationTypingStarted");
        QVERIFY(typing);
        QCOMPARE(typing->value("conversationId").toString(), id);
        QCOMPARE(typing->value("userId").toString(), ann.id);
        QCOMPARE(typing->value("username").toString(), QString("ann"));
        // Looking for the event right away could pass just because it had not arrived yet, so the
        // sync comes first. The one who types is not told about it.
        QVERIFY(a->sync());
        QVERIFY(!a->hasEvent("ConversationTypingStarted"));

        const QString messagePath = path(id, "/messages/" + sent.value("id").toString());
        h.call("PUT", messagePath + "/reactions/me", QJsonObject{{"unicodeEmoji", "🎉"}},
               bea.accessToken);
        // Both get the same count but a different flag, false for ann and true for bea, who
        // reacted. One payload shared by all listeners would therefore be wrong for somebody.
        for (const auto& [client, mine] : {std::pair(a.get(), false), std::pair(b.get(), true)}) {
            const auto reaction = client->waitForEvent("ConversationMessageReactionUpdated");
            QVERIFY(reaction);
            QCOMPARE(reaction->value("messageId"), sent.value("id"));
            const auto first = reaction->value("reactions").toArray().first().toObject();
            QCOMPARE(first.value("count").toInt(), 1);
            QCOMPARE(first.value("reactedByCurrentUser").toBool(), mine);
        }

        h.call("PATCH", messagePath, QJsonObject{{"content", "hello you two"}}, owner.accessToken);
        const auto edited = a->waitForEvent("ConversationMessageUpdated");
        QVERIFY(edited);
        QCOMPARE(edited->value("content").toString(), QString("hello you two"));

        // The message sent earlier already caused ConversationUpdated events, so old ones are
        // cleared; otherwise they could pass for the rename.
        for (auto* client : {o.get(), a.get(), b.get()})
            client->received.clear();
        const auto renamed =
            h.call("PATCH", path(id), QJsonObject{{"name", " Renamed "}}, owner.accessToken);
        QCOMPARE(renamed.object().value("name").toString(), QString("Renamed"));
        QVERIFY(a->waitForEvent("ConversationUpdated"));
        QVERIFY(b->waitForEvent("ConversationUpdated"));

        // Bea leaves: the others hear of it, and she hears of nothing more.
        for (auto* client : {o.get(), a.get(), b.get()})
            client->received.clear();
        // Bea leaves by the membership path, which needs no id because the token says who goes.
        // Further down the owner leaves by the members path with an explicit id.
        QCOMPARE(h.call("DELETE", path(id, "/membership"), {}, bea.accessToken).status, 204);
        QVERIFY(a->waitForEvent("ConversationUpdated"));
        QCOMPARE(h.call("GET", path(id), {}, bea.accessToken).code(),
                 QString("conversations.not_found"));
        QCOMPARE(
            h.call("GET", path(id), {}, ann.accessToken).object().value("members").toArray().size(),
            2);
        // Bea's connection is still open and had joined the conversation, so leaving must also end
        // her live events. Waiting for the owner's copy first makes sure that the message has gone
        // out before hers is looked for.
        send(id, ann, "just us");
        QVERIFY(o->waitForEvent("ConversationMessageCreated"));
        QVERIFY(b->sync());
        QVERIFY(!b->hasEvent("ConversationMessageCreated"));

        // The owner leaving hands the group to who has been there longest.
        QCOMPARE(h.call("DELETE", path(id, "/members/" + owner.id), {}, owner.accessToken).status,
                 204);
        // Bea has already left, so ann is the one person who can take over.
        const auto left = h.call("GET", path(id), {}, ann.accessToken).object();
        QCOMPARE(member(left, ann.id).value("isOwner").toBool(), true);
        // A rename by ann gets 403 in membersAreLimited, where she is a plain member. Here it
        // works, so she has gained the owner's rights and not just the flag.
        QCOMPARE(h.call("PATCH", path(id), QJsonObject{{"name", "Ann's"}}, ann.accessToken).status,
                 200);
    }

    void addingPeopleFollowsTheRules() {
        // A direct conversation gains people by becoming a new group; the
        // direct one stays as it was.
        const auto grown = h.call("POST", path(directId, "/members"),
                                  QJsonObject{{"userIds", QJsonArray{bea.id}}, {"name", "Three"}},
                                  owner.accessToken);
        QCOMPARE(grown.status, 201);
        const auto group = grown.object();
        QVERIFY(group.value("id").toString() != directId);
        QCOMPARE(group.value("type").toString(), QString("group"));
        QCOMPARE(group.value("members").toArray().size(), 3);
        QCOMPARE(h.call("GET", path(directId), {}, ann.accessToken)
                     .object()
                     .value("members")
                     .toArray()
                     .size(),
                 2);

        // The owner adds friends to a group, up to ten people in all.
        const QString id = newGroup({ann.id});
        QJsonArray friends;
        for (int i = 0; i < 9; ++i) {
            const auto person = h.signUp(QString("friend%1").arg(i));
            h.befriend(owner, person);
            friends.append(person.id);
        }
        const auto tooMany = h.call("POST", path(id, "/members"), QJsonObject{{"userIds", friends}},
                                    owner.accessToken);
        QCOMPARE(tooMany.code(), QString("conversations.member_limit_exceeded"));
        QCOMPARE(tooMany.object().value("metadata").toObject().value("maxMembers").toInt(), 10);
        friends.removeLast();
        const auto added =
            h.call("POST", path(id, "/members"), QJsonObject{{"userIds", friends}, {"name", "Ten"}},
                   owner.accessToken);
        QCOMPARE(added.status, 200);
        QCOMPARE(added.object().value("members").toArray().size(), 10);
        QCOMPARE(added.object().value("name").toString(), QString("Ten"));
        QCOMPARE(h.call("POST", path(id, "/members"), QJsonObject{{"userIds", QJsonArray{ann.id}}},
                        owner.accessToken)
                     .code(),
                 QString("conversations.members_required"));
    }
};

// Runs the slots without a GUI application. The moc include that follows is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestConversations)
#include "tst_devservice_conversations.moc"
