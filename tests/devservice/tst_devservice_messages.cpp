/*
 * Drives the message endpoints of one running service over HTTP and checks paging, replies, edits,
 * deletions, read marks, input refusals, channel rules and remembered access. initTestCase starts
 * the service, signs up two accounts and finds a text and a voice channel. The test slots then run
 * in declaration order against the same database and the same text channel, so what one slot
 * leaves behind is there for the next, and the paging test, which runs first, counts on an empty
 * channel. path() and send() shorten the usual requests, while two slots also reach behind HTTP
 * into the service context.
 */
#include "ServiceHarness.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/http/ServiceError.h"

#include <QJsonArray>
#include <QTest>

class TestMessages : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and kept for the whole class, so data, accounts and tokens
    // carry over from slot to slot.
    ServiceHarness h;
    // The author creates the server and so acts as its owner; the reader joins as a plain member.
    // Checks of refused actions depend on that difference.
    ServiceHarness::Account author, reader;
    // Filled in by initTestCase. channelId is the text channel that path() builds on, and voiceId
    // is used where a message must be refused because of the channel's type.
    QString serverId, channelId, voiceId;

    // The suffix is empty or starts with a slash or a query, as it is appended unchanged:
    // "/messages" gives /api/channels/<id>/messages. channelId is read at the time of the call, so
    // this is of use only after initTestCase.
    QString path(const QString& suffix = {}) const { return "/api/channels/" + channelId + suffix; }

    // Returns the body of the answer whether the service created the message or refused it. The
    // status is not checked here, so callers read "id" after a success or "code" after a refusal.
    QJsonObject send(const QString& content, const ServiceHarness::Account& who,
                     const QJsonValue& replyTo = QJsonValue::Null) {
        // Without a reply target the field is sent as an explicit JSON null rather than left out,
        // so the plain sends also cover null as "not a reply".
        const auto reply = h.call("POST", path("/messages"),
                                  QJsonObject{{"content", content},
                                              {"replyToMessageId", replyTo},
                                              {"attachments", QJsonArray()}},
                                  who.accessToken);
        return reply.object();
    }

private Q_SLOTS:
    void initTestCase() {
        // Qt runs none of the test slots when initTestCase fails, so a service that does not start
        // is reported once and not again by each slot.
        QVERIFY(h.start());
        author = h.signUp("author");
        reader = h.signUp("reader");
        serverId = h.call("POST", "/api/servers", QJsonObject{{"name", "Talk"}}, author.accessToken)
                       .object()
                       .value("id")
                       .toString();
        h.addMember(serverId, reader.id);
        // No channel is created here: the new server has to come with channels of its own. The
        // conditional picks the variable to assign to, so a channel of type "text" sets channelId,
        // any other type sets voiceId, and the last one of each kind wins.
        for (const auto& c :
             h.call("GET", "/api/servers/" + serverId + "/channels", {}, author.accessToken)
                 .json.toArray())
            (c.toObject().value("type").toString() == "text" ? channelId : voiceId) =
                c.toObject().value("id").toString();
        // With an empty id later requests would go to malformed paths and fail for misleading
        // reasons, so both are checked before any slot runs.
        QVERIFY(!channelId.isEmpty() && !voiceId.isEmpty());
    }

    void sendPageAndContext() {
        QStringList ids;
        // Even numbers come from the author and odd ones from the reader, so the pages mix two
        // senders. ids keeps the sending order, which lets later checks name a message by its
        // index.
        for (int i = 0; i < 60; ++i)
            ids.append(
                send(QString("message %1").arg(i), i % 2 ? reader : author).value("id").toString());
        // Of the messages 0 to 59, the newest 50 are 10 to 59. The page runs from oldest to
        // newest, so its last entry is message 59, oldestId is message 10, and hasMore is true
        // because 0 to 9 remain.
        const auto latest =
            h.call("GET", path("/messages?limit=50"), {}, reader.accessToken).object();
        const auto messages = latest.value("messages").toArray();
        QCOMPARE(messages.size(), 50);
        QCOMPARE(messages.last().toObject().value("id").toString(), ids.last());
        QCOMPARE(latest.value("oldestId").toString(), ids.at(10));
        QVERIFY(latest.value("hasMore").toBool());

        // "before" leaves out the named message itself: asking before message 10 gives 0 to 9, ten
        // entries although the limit is 50, with nothing older left. The count holds only while no
        // earlier slot has written to this channel.
        const auto older =
            h.call("GET", path("/messages?limit=50&before=" + ids.at(10)), {}, reader.accessToken)
                .object();
        QCOMPARE(older.value("messages").toArray().size(), 10);
        QCOMPARE(older.value("hasMore").toBool(), false);
        QCOMPARE(older.value("messages").toArray().first().toObject().value("content").toString(),
                 QString("message 0"));

        // Five on each side of message 30 plus the message itself makes 11 entries, 25 to 35, with
        // the target at index 5. hasOlder is true because 0 to 24 lie before the window.
        const auto around =
            h.call("GET", path("/messages/" + ids.at(30) + "/context?before=5&after=5"), {},
                   reader.accessToken)
                .object();
        const auto window = around.value("messages").toArray();
        QCOMPARE(window.size(), 11);
        QCOMPARE(window.at(5).toObject().value("id").toString(), ids.at(30));
        QCOMPARE(around.value("messageId").toString(), ids.at(30));
        QVERIFY(around.value("hasOlder").toBool());

        const auto first = messages.first().toObject();
        // Tests that the keys are present, not what they hold: a field such as editedAt may be
        // null on a fresh message but must not be missing. QVERIFY2 prints the key that was not
        // found.
        for (const char* key :
             {"id", "channelId", "authorId", "authorUsername", "authorDisplayName",
              "authorAvatarUrl", "content", "createdAt", "editedAt", "isDeleted", "pinnedAt",
              "replyTo", "attachments", "reactions", "linkPreview"})
            QVERIFY2(first.contains(key), key);
    }

    void replyMentionEditDelete() {
        const auto original = send("first", author);
        // The reply carries a copy of the target's text and author, so a client can show the quote
        // without fetching the original. The mention stays in the content as the raw id.
        const auto reply = send("<@" + author.id + "> agreed", reader, original.value("id"));
        QCOMPARE(reply.value("replyTo").toObject().value("content").toString(), QString("first"));
        QCOMPARE(reply.value("replyTo").toObject().value("authorId").toString(), author.id);
        QCOMPARE(reply.value("content").toString(), "<@" + author.id + "> agreed");

        const QString id = original.value("id").toString();
        // Editing is refused to anyone but the writer, even a member who can read and send in the
        // channel.
        QCOMPARE(h.call("PATCH", path("/messages/" + id), QJsonObject{{"content", "hacked"}},
                        reader.accessToken)
                     .code(),
                 QString("messages.operation_forbidden"));
        const auto edited = h.call("PATCH", path("/messages/" + id),
                                   QJsonObject{{"content", " first, edited "}}, author.accessToken)
                                .object();
        // The surrounding spaces of " first, edited " are trimmed before storing, and editedAt
        // goes from null to a value.
        QCOMPARE(edited.value("content").toString(), QString("first, edited"));
        QVERIFY(!edited.value("editedAt").isNull());

        // The refused delete has to come before the successful one, since afterwards there would
        // be no live message left to be refused on.
        QCOMPARE(h.call("DELETE", path("/messages/" + id), {}, reader.accessToken).code(),
                 QString("messages.operation_forbidden"));
        QCOMPARE(h.call("DELETE", path("/messages/" + id), {}, author.accessToken).status, 204);
        // The reply was sent directly after the original, so a window of none before and one after
        // holds the deleted message at index 0 and its reply at index 1.
        const auto context = h.call("GET", path("/messages/" + id + "/context?before=0&after=1"),
                                    {}, reader.accessToken)
                                 .object();
        // A deleted message keeps its place in the channel as an entry marked isDeleted.
        // toString() gives an empty string for null as well as for "", so the check demands that
        // the text is gone, not how that is expressed.
        const auto gone = context.value("messages").toArray().at(0).toObject();
        QCOMPARE(gone.value("isDeleted").toBool(), true);
        QCOMPARE(gone.value("content").toString(), QString());
        // The quote inside the existing reply follows the deletion too; otherwise the reply would
        // go on showing the removed text as live.
        QCOMPARE(context.value("messages")
                     .toArray()
                     .at(1)
                     .toObject()
                     .value("replyTo")
                     .toObject()
                     .value("isDeleted")
                     .toBool(),
                 true);
        // An existing reply survives the deletion of its target, but a new reply to it is refused
        // as if the target had never existed.
        QCOMPARE(send("late reply", reader, id).value("code").toString(),
                 QString("messages.reply_target_not_found"));
    }

    void readStateCountsOthersMessages() {
        const auto mine = send("from author", author);
        send("from reader 1", reader);
        const auto last = send("from reader 2", reader);
        // Marking the author's own message as read puts everything earlier slots wrote before the
        // mark, so the count covers just the two reader messages that follow.
        h.call("PUT", path("/read-state"), QJsonObject{{"lastReadMessageId", mine.value("id")}},
               author.accessToken);
        const auto state = h.call("GET", path("/read-state"), {}, author.accessToken).object();
        QCOMPARE(state.value("unreadCount").toInt(), 2);
        QCOMPARE(state.value("lastReadMessageId").toString(), mine.value("id").toString());
        const auto after =
            h.call("PUT", path("/read-state"), QJsonObject{{"lastReadMessageId", last.value("id")}},
                   author.accessToken)
                .object();
        QCOMPARE(after.value("unreadCount").toInt(), 0);
        QVERIFY(after.value("firstUnreadMessageId").isNull());
        // An older acknowledgement arriving late does not move the mark back.
        const auto late =
            h.call("PUT", path("/read-state"), QJsonObject{{"lastReadMessageId", mine.value("id")}},
                   author.accessToken)
                .object();
        QCOMPARE(late.value("lastReadMessageId").toString(), last.value("id").toString());
        const auto states =
            h.call("GET", "/api/servers/" + serverId + "/read-states", {}, author.accessToken)
                .json.toArray();
        // The server has a voice channel as well, yet the list holds a single entry, which
        // reflects the last mark with nothing unread.
        QCOMPARE(states.size(), 1);
        QCOMPARE(states.at(0).toObject().value("unreadCount").toInt(), 0);
    }

    // Rows give a raw body as bytes, because some are not valid JSON or not an object. A target is
    // appended to the text channel's path unless it starts with "!", which marks a full path;
    // "!voice" stands for the voice channel's messages.
    void badInputChangesNothing_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("malformed json")
            << QByteArray("POST") << "/messages" << QByteArray("{\"content\": ") << 400
            << "request.malformed_json";
        QTest::newRow("array body") << QByteArray("POST") << "/messages" << QByteArray("[1,2]")
                                    << 400 << "messages.request_invalid";
        QTest::newRow("content number")
            << QByteArray("POST") << "/messages" << QByteArray("{\"content\": 5}") << 400
            << "messages.content_required";
        QTest::newRow("content blank")
            << QByteArray("POST") << "/messages" << QByteArray("{\"content\": \"   \"}") << 400
            << "messages.content_required";
        // At about 4 KB this body is still read and parsed, so the refusal comes from the message
        // rules. The later row of 1100 * 1024 bytes of text is turned away for its size, with a
        // "request." code and status 413.
        QTest::newRow("content too long") << QByteArray("POST") << "/messages"
                                          << ("{\"content\": \"" + QByteArray(4001, 'x') + "\"}")
                                          << 400 << "messages.content_invalid";
        QTest::newRow("reply wrong type")
            << QByteArray("POST") << "/messages"
            << QByteArray("{\"content\": \"x\", \"replyToMessageId\": 7}") << 400
            << "messages.request_invalid";
        QTest::newRow("reply unknown")
            << QByteArray("POST") << "/messages"
            << QByteArray("{\"content\": \"x\", \"replyToMessageId\": \"nope\"}") << 404
            << "messages.reply_target_not_found";
        QTest::newRow("unknown attachment")
            << QByteArray("POST") << "/messages"
            << QByteArray("{\"content\": \"x\", \"attachments\": [{\"objectKey\": \"k\"}]}") << 400
            << "messages.attachment_upload_invalid";
        QTest::newRow("oversize body")
            << QByteArray("POST") << "/messages"
            << ("{\"content\": \"" + QByteArray(1100 * 1024, 'x') + "\"}") << 413
            << "request.body_too_large";
        QTest::newRow("edit unknown id")
            << QByteArray("PATCH") << "/messages/00000000-0000-0000-0000-000000000000"
            << QByteArray("{\"content\": \"x\"}") << 404 << "messages.message_not_found";
        QTest::newRow("read unknown id")
            << QByteArray("PUT") << "/read-state" << QByteArray("{\"lastReadMessageId\": \"nope\"}")
            << 404 << "messages.message_not_found";
        QTest::newRow("limit out of range") << QByteArray("GET") << "/messages?limit=5000"
                                            << QByteArray() << 400 << "messages.request_invalid";
        QTest::newRow("unknown channel")
            << QByteArray("POST") << "!/api/channels/nope/messages"
            << QByteArray("{\"content\": \"x\"}") << 404 << "channels.channel_not_found";
        // The channel exists, so the answer is 400 for a request that does not fit it, unlike the
        // 404 for an unknown channel in the row before.
        QTest::newRow("voice channel")
            << QByteArray("POST") << "!voice" << QByteArray("{\"content\": \"x\"}") << 400
            << "messages.request_invalid";
        QTest::newRow("unknown route") << QByteArray("GET") << "!/api/nothing/here" << QByteArray()
                                       << 404 << "request.not_found";
        // The path is known for GET and PUT, so a DELETE gets 405, while the unknown route above
        // gets 404.
        QTest::newRow("wrong method") << QByteArray("DELETE") << "/read-state" << QByteArray()
                                      << 405 << "request.method_not_allowed";
    }

    void badInputChangesNothing() {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QString url = target.startsWith('!') ? target.mid(1) : path(target);
        if (url == "voice")
            url = "/api/channels/" + voiceId + "/messages";
        // Taken right before the request and compared right after it, so a refusal that had
        // already written something fails the row even when status and code are right.
        const QString before = h.databaseFingerprint();
        const auto reply = h.callRaw(method, url, body, author.accessToken);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.code(), code);
        QCOMPARE(h.databaseFingerprint(), before);
    }

    void channelPermissionsApply() {
        // Deny sending to @everyone in this channel: the reader may read, not write.
        QString everyoneId;
        // Role ids are made by the service, so the default role that every member holds is found
        // by its isSystemDefault flag.
        for (const auto& r :
             h.call("GET", "/api/servers/" + serverId + "/roles", {}, author.accessToken)
                 .json.toArray()) {
            if (r.toObject().value("isSystemDefault").toBool())
                everyoneId = r.toObject().value("id").toString();
        }
        // This rule stays in force when the slot ends. The next slot sends as the author, whom it
        // does not stop, and rememberedAccessFollowsChanges clears it before the reader sends
        // again.
        const QJsonObject rule{{"targetType", "Role"},
                               {"targetRoleId", everyoneId},
                               {"targetUserId", QJsonValue::Null},
                               {"allowPermissions", QJsonArray()},
                               {"denyPermissions", QJsonArray{"SendMessages"}}};
        QCOMPARE(h.call("PUT",
                        "/api/servers/" + serverId + "/channels/" + channelId + "/permissions",
                        QJsonObject{{"overrides", QJsonArray{rule}}}, author.accessToken)
                     .status,
                 204);
        const auto refused =
            h.call("POST", path("/messages"), QJsonObject{{"content", "hi"}}, reader.accessToken);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.code(), QString("permissions.missing"));
        QCOMPARE(h.call("GET", path("/messages"), {}, reader.accessToken).status, 200);
        // The author belongs to @everyone too, but as the server's owner is not held back by the
        // denial.
        QCOMPARE(send("owners still talk", author).value("content").toString(),
                 QString("owners still talk"));
    }

    void mutedAndTimedOutMembersCannotSend() {
        auto& db = h.service().context().db;
        // Ten minutes to either side of now leaves ample room, so the outcome does not hinge on
        // how fast the test runs.
        const QString future =
            QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs);
        const QString past =
            QDateTime::currentDateTimeUtc().addSecs(-600).toString(Qt::ISODateWithMs);
        const auto attempt = [&] {
            return h.call("POST", "/api/channels/" + channelId + "/messages",
                          QJsonObject{{"content", "hi"}}, author.accessToken);
        };
        db.exec("UPDATE members SET timed_out_until = ? WHERE user_id = ?", {future, author.id});
        QCOMPARE(attempt().code(), QString("messages.send_blocked"));
        // The timeout is moved into the past in the same step as the mute is set, so this refusal
        // can come only from the mute.
        db.exec("UPDATE members SET timed_out_until = ?, is_text_muted = 1 WHERE user_id = ?",
                {past, author.id});
        QCOMPARE(attempt().code(), QString("messages.send_blocked"));
        db.exec("UPDATE members SET is_text_muted = 0 WHERE user_id = ?", {author.id});
        // The expired timeout is still stored at this point, so success shows that the time is
        // compared and not merely whether one is set.
        QCOMPARE(attempt().status, 201);
    }

    // Granted access is remembered between requests; any change to who may
    // do what, and any rollback, must make the service work it out again.
    void rememberedAccessFollowsChanges() {
        auto& ctx = h.service().context();
        const auto outsider = h.signUp("outsider");
        {
            // Nothing commits this transaction, so leaving the block rolls the membership back.
            // The lookup inside it succeeds first, which gives the service a granted answer to
            // remember; kept past the rollback, it would let the outsider in.
            devservice::Transaction tx(ctx.db);
            ctx.servers.addMember(serverId, outsider.id);
            QCOMPARE(ctx.access.channel(channelId, outsider.id).channel.id, channelId);
        }
        QVERIFY_THROWS_EXCEPTION(devservice::ServiceError,
                                 ctx.access.channel(channelId, outsider.id));

        // Sends the complete list of rules for the channel, so an empty array removes what was
        // there before, including the denial left by channelPermissionsApply.
        const auto setRules = [&](const QJsonArray& rules) {
            return h
                .call("PUT", "/api/servers/" + serverId + "/channels/" + channelId + "/permissions",
                      QJsonObject{{"overrides", rules}}, author.accessToken)
                .status;
        };
        const auto attempt = [&] {
            return h.call("POST", path("/messages"), QJsonObject{{"content", "hello"}},
                          reader.accessToken);
        };
        QCOMPARE(setRules({}), 204);
        QCOMPARE(attempt().status, 201);
        QCOMPARE(setRules({QJsonObject{{"targetType", "Everyone"},
                                       {"denyPermissions", QJsonArray{"SendMessages"}}}}),
                 204);
        QCOMPARE(attempt().code(), QString("permissions.missing"));
        QCOMPARE(setRules({}), 204);
        QCOMPARE(attempt().status, 201);
        // The second send may be answered from remembered access, so the removal below has to undo
        // an answer already in use.
        QCOMPARE(attempt().status, 201);
        ctx.servers.removeMember(serverId, reader.id);
        // A former member gets the same code as for a channel that does not exist, not a
        // permission error. Joining again must restore access, so the refusal may not stick
        // either.
        QCOMPARE(attempt().code(), QString("channels.channel_not_found"));
        h.addMember(serverId, reader.id);
        QCOMPARE(attempt().status, 201);
    }

    void moderatorsDeleteOthersMessages() {
        const auto moderator = h.signUp("moderator");
        const auto bystander = h.signUp("bystander");
        h.addMember(serverId, moderator.id);
        h.addMember(serverId, bystander.id);
        const QString base = "/api/servers/" + serverId;
        // The role carries nothing but ManageMessages, so the moderator's later success can be
        // traced to that permission; the bystander is a member without it.
        const QString roleId = h.call("POST", base + "/roles",
                                      QJsonObject{{"name", "Moderators"},
                                                  {"permissions", QJsonArray{"ManageMessages"}}},
                                      author.accessToken)
                                   .object()
                                   .value("id")
                                   .toString();
        QVERIFY(!roleId.isEmpty());
        QCOMPARE(h.call("PUT", base + "/members/" + moderator.id + "/roles",
                        QJsonObject{{"roleIds", QJsonArray{roleId}}}, author.accessToken)
                     .status,
                 204);
        const QString id = send("mind the rules", author).value("id").toString();
        QVERIFY(!id.isEmpty());

        const QString before = h.databaseFingerprint();
        QCOMPARE(h.call("DELETE", path("/messages/" + id), {}, bystander.accessToken).code(),
                 QString("messages.operation_forbidden"));
        QCOMPARE(h.databaseFingerprint(), before);
        // The same request that was just refused to the bystander, on the same message, now
        // passes: the role is the difference between the two.
        QCOMPARE(h.call("DELETE", path("/messages/" + id), {}, moderator.accessToken).status, 204);
        const auto gone = h.call("GET", path("/messages/" + id + "/context?before=0&after=0"), {},
                                 bystander.accessToken)
                              .object()
                              .value("messages")
                              .toArray()
                              .at(0)
                              .toObject();
        QCOMPARE(gone.value("id").toString(), id);
        QCOMPARE(gone.value("isDeleted").toBool(), true);
    }
};

// Makes a main() that runs without a display. The .moc file included below holds the meta-object
// code for a Q_OBJECT class defined in a source file, and must come after the class.
QTEST_GUILESS_MAIN(TestMessages)
#include "tst_devservice_messages.moc"
