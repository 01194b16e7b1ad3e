/*
 * Runs the API operations against a local HTTP server and checks both directions of the traffic.
 * For requests, a table pairs each call with the method, path, query and body the server must
 * record. For answers, other tests feed in canned JSON and look at the record, the normalised
 * values or the error that comes out. Each test that sends requests builds its own harness, signs
 * in with a token valid for an hour, and then creates the catalogue on the harness's client. Most
 * calls go through capture(), which turns success and failure alike into a TaskOutcome that can be
 * compared.
 */
#include "client/core/api/ApiCatalogue.h"
#include "client/core/async/CancelSignal.h"
#include "tests/client/core/ApiHarness.h"
#include "tests/client/core/TaskOutcome.h"

#include <QJsonArray>
#include <QTest>

using namespace parlevo;
using namespace parlevo::test;
using core::ApiCatalogue;

namespace {

// One row of the request table: the call to make, what the server must then have recorded, and
// what it answers. Rows are filled by position, so the order of the fields matters.
struct Call {
    const char* name;
    // Takes the catalogue as an argument because the rows are built before the catalogue exists.
    std::function<QCoro::Task<TaskOutcome>(ApiCatalogue&)> invoke;
    QByteArray method;
    QString path;
    QString query;   // as sent, fully encoded
    QJsonValue body; // Undefined: no body at all
    // The answer must be readable as the record the operation returns, or the call fails before
    // its request is compared. Rows that leave it out get an empty object.
    QByteArray answer = "{}";
};

// Chooses an answer by the end of the path, since fetching the notification center sends several
// requests to one handler. Each answer mixes usable and unusable data.
QByteArray answerFor(const RecordedRequest& request) {
    // Only the first of the three entries is expected to survive: the second has no id and the
    // third is a number, not an object.
    if (request.path.endsWith(u"/notifications"))
        return R"([{"id":"n1","type":"user_tagged","actor":{"userId":"u2"}},{"type":"x"},7])";
    // Here c1 with count 2 is kept. The zero count of c2 and the entry whose channelId is a number
    // are both expected to be dropped.
    if (request.path.endsWith(u"/channel-tag-counts"))
        return R"([{"channelId":"c1","count":2},{"channelId":"c2","count":0},{"channelId":3,"count":4}])";
    // A count that is text rather than a number must be read as 0 instead of failing the whole
    // fetch.
    if (request.path.endsWith(u"/unread-count"))
        return R"({"unreadCount":"many"})";
    return "{}";
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    // Sends each call once and compares the recorded request with its row. The table holds pairs
    // of similar calls on purpose: defaults against explicit arguments, and an optional field left
    // out against the same field set.
    void operationsSendWhatTheServiceExpects() {
        using core::ReactionKey;
        const QByteArray server = R"({"id":"s1","name":"Guild"})";
        const QByteArray message = R"({"id":"m1","channelId":"c1"})";
        // An empty QJsonObject and Undefined are different expectations. Creating a role without
        // details must send {}, while joining a voice channel or an invite must send no body.
        const QList<Call> calls = {
            {"directory defaults",
             [](ApiCatalogue& a) { return capture(a.serverApi.getMemberDirectoryPage("s1")); },
             "GET", "/api/servers/s1/members/directory", "limit=120", QJsonValue::Undefined,
             R"({"members":[]})"},
            {"directory with cursor",
             [](ApiCatalogue& a) {
                 // The slash in the cursor has to arrive as %2F, which the row can check because
                 // the query is compared in its fully encoded form.
                 return capture(a.serverApi.getMemberDirectoryPage("s1", 40, "c/2"));
             },
             "GET", "/api/servers/s1/members/directory", "limit=40&cursor=c%2F2",
             QJsonValue::Undefined, R"({"members":[]})"},
            {"channel messages defaults",
             [](ApiCatalogue& a) { return capture(a.messageApi.getMessages("c1")); }, "GET",
             "/api/channels/c1/messages", "limit=50", QJsonValue::Undefined, R"({"messages":[]})"},
            {"channel messages before",
             [](ApiCatalogue& a) { return capture(a.messageApi.getMessages("c1", "m9")); }, "GET",
             "/api/channels/c1/messages", "before=m9&limit=50", QJsonValue::Undefined,
             R"({"messages":[]})"},
            {"conversation messages",
             [](ApiCatalogue& a) { return capture(a.conversationApi.getMessages("v1")); }, "GET",
             "/api/conversations/v1/messages", "limit=50", QJsonValue::Undefined,
             R"({"messages":[]})"},
            {"message context",
             [](ApiCatalogue& a) { return capture(a.messageApi.getMessageContext("c1", "m1")); },
             "GET", "/api/channels/c1/messages/m1/context", "before=25&after=25",
             QJsonValue::Undefined, R"({"messages":[],"messageId":"m1"})"},
            {"search only q",
             [](ApiCatalogue& a) { return capture(a.messageApi.search("c1", "a b&c+d")); }, "GET",
             "/api/channels/c1/messages/search", "q=a%20b%26c%2Bd", QJsonValue::Undefined, "[]"},
            {"reaction details",
             [](ApiCatalogue& a) {
                 // A custom emoji travels as customEmojiId in the query here; the removal below
                 // sends a Unicode emoji as unicodeEmoji in the body.
                 return capture(
                     a.messageApi.getReactionDetails("c1", "m1", ReactionKey::custom("e1")));
             },
             "GET", "/api/channels/c1/messages/m1/reactions/details", "customEmojiId=e1",
             QJsonValue::Undefined, R"({"key":"e1"})"},
            {"delete with body",
             [](ApiCatalogue& a) {
                 // A DELETE that carries a body: the path ends in "me", so the emoji to remove is
                 // named by the JSON alone.
                 return capture(
                     a.conversationApi.removeReaction("v1", "m1", ReactionKey::unicode("👍")));
             },
             "DELETE", "/api/conversations/v1/messages/m1/reactions/me", "",
             QJsonObject{{"unicodeEmoji", "👍"}}},
            {"empty role", [](ApiCatalogue& a) { return capture(a.serverApi.createRole("s1")); },
             "POST", "/api/servers/s1/roles", "", QJsonObject{}, R"({"id":"r1"})"},
            {"edit", [](ApiCatalogue& a) { return capture(a.messageApi.edit("c1", "m1", "hi")); },
             "PATCH", "/api/channels/c1/messages/m1", "", QJsonObject{{"content", "hi"}}, message},
            {"edit suppressing preview",
             [](ApiCatalogue& a) { return capture(a.messageApi.edit("c1", "m1", "hi", true)); },
             "PATCH", "/api/channels/c1/messages/m1", "",
             QJsonObject{{"content", "hi"}, {"suppressLinkPreview", true}}, message},
            {"channel edit clearing the topic",
             [](ApiCatalogue& a) {
                 // A nullopt topic must be sent as an explicit null, not left out, because the
                 // null is what tells the service to clear it.
                 return capture(a.serverApi.updateChannel("s1", "c1", "lobby", std::nullopt));
             },
             "PATCH", "/api/servers/s1/channels/c1", "",
             QJsonObject{{"name", "lobby"}, {"topic", QJsonValue::Null}},
             R"({"id":"c1","serverId":"s1","type":"text"})"},
            {"member roles",
             [](ApiCatalogue& a) {
                 // The list goes out whole and in the given order, as a PUT of all the role ids.
                 return capture(a.serverApi.updateMemberRoles("s1", "u1", {"r1", "r2"}));
             },
             "PUT", "/api/servers/s1/members/u1/roles", "",
             QJsonObject{{"roleIds", QJsonArray{"r1", "r2"}}}},
            {"report without a reason",
             [](ApiCatalogue& a) { return capture(a.messageApi.report("c1", "m1", "  ")); }, "POST",
             "/api/channels/c1/messages/m1/report", "", QJsonObject{}},
            {"report with a reason",
             [](ApiCatalogue& a) {
                 // The reason is trimmed, so " spam " is sent as "spam". In the row above, two
                 // spaces trim to nothing and the field is left out altogether.
                 return capture(a.conversationApi.reportMessage("v1", "m1", " spam "));
             },
             "POST", "/api/conversations/v1/messages/m1/report", "",
             QJsonObject{{"reason", "spam"}}},
            {"read position",
             [](ApiCatalogue& a) { return capture(a.messageApi.updateReadState("c1", "m9")); },
             "PUT", "/api/channels/c1/read-state", "", QJsonObject{{"lastReadMessageId", "m9"}},
             R"({"channelId":"c1"})"},
            {"mark all read",
             [](ApiCatalogue& a) { return capture(a.notificationApi.markAllAsRead()); }, "POST",
             "/api/notifications/read", "", QJsonObject{{"markAll", true}}},
            {"mark one read",
             [](ApiCatalogue& a) { return capture(a.notificationApi.markAsRead("n1")); }, "POST",
             "/api/notifications/read", "", QJsonObject{{"notificationIds", QJsonArray{"n1"}}}},
            {"channel voice join",
             [](ApiCatalogue& a) { return capture(a.channelVoiceApi.join("c1")); }, "POST",
             "/api/channels/c1/voice/join", "", QJsonValue::Undefined,
             R"({"token":"t","url":"media.test"})"},
            {"invite join", [](ApiCatalogue& a) { return capture(a.inviteApi.join("AbC")); },
             "POST", "/api/invites/AbC/join", "", QJsonValue::Undefined, server},
            {"friends search", [](ApiCatalogue& a) { return capture(a.friendsApi.search("ada")); },
             "GET", "/api/friends/search", "q=ada", QJsonValue::Undefined, "[]"},
            {"link preview",
             [](ApiCatalogue& a) { return capture(a.linkPreviewApi.resolve("https://x.test/a")); },
             "POST", "/api/link-previews/resolve", "", QJsonObject{{"url", "https://x.test/a"}},
             "{\"url\":\"https://x.test/a\"}"},
        };
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        // Captured by reference in the handler, so assigning it before each call changes what the
        // server answers next. It must outlive the handler's use.
        QByteArray answer;
        h.server.setHandler([&answer](const RecordedRequest&) {
            return CannedResponse{200, answer};
        });
        ApiCatalogue api(h.client);

        for (const Call& call : calls) {
            // Counted before the call so that exactly one new request can be required. This
            // catches an operation that sends nothing, which would otherwise be compared with the
            // previous row's request, and one that sends twice.
            const qsizetype before = h.server.requests().size();
            answer = call.answer;
            const TaskOutcome outcome = QCoro::waitFor(call.invoke(api));
            // The row's name is the failure message, since all rows run inside one test function
            // and the line number alone would not tell them apart.
            QVERIFY2(outcome.kind == TaskOutcome::Value, call.name);
            QVERIFY2(h.server.requests().size() == before + 1, call.name);
            const RecordedRequest sent = h.server.requests().last();
            QVERIFY2(sent.method == call.method, call.name);
            QVERIFY2(sent.path == call.path, qPrintable(QString(call.name) + u' ' + sent.path));
            QVERIFY2(
                sent.query.toString(QUrl::FullyEncoded) == call.query,
                qPrintable(QString(call.name) + u' ' + sent.query.toString(QUrl::FullyEncoded)));
            QVERIFY2(sent.json() == call.body, call.name);
            // Both sides are booleans, so this demands a content type exactly when a body is
            // expected: it must be there for {} and absent for Undefined.
            QVERIFY2(sent.headers.contains("content-type") != call.body.isUndefined(), call.name);
        }
    }

    // Operations read their answers as records: one that is not its record
    // fails with the one local error, whatever the operation.
    void operationsRefuseAnswersThatAreNotTheirRecords() {
        using Invoke = std::function<QCoro::Task<TaskOutcome>(ApiCatalogue&)>;
        // The calls cover answers that are lists as well as answers that are single objects, so
        // neither kind may turn a wrong shape into an empty result.
        const QList<std::pair<const char*, Invoke>> calls = {
            {"server list",
             [](ApiCatalogue& a) {
                 return capture(a.serverApi.getAll());
             }},
            {"server",
             [](ApiCatalogue& a) {
                 return capture(a.serverApi.getServer("s1"));
             }},
            {"messages",
             [](ApiCatalogue& a) {
                 return capture(a.messageApi.getMessages("c1"));
             }},
            {"pins",
             [](ApiCatalogue& a) {
                 return capture(a.messageApi.getPins("c1"));
             }},
            {"conversations",
             [](ApiCatalogue& a) {
                 return capture(a.conversationApi.getAll());
             }},
            {"conversation call",
             [](ApiCatalogue& a) {
                 return capture(a.conversationApi.joinVoice("v1"));
             }},
            {"friends",
             [](ApiCatalogue& a) {
                 return capture(a.friendsApi.getOverview());
             }},
            {"profile",
             [](ApiCatalogue& a) {
                 return capture(a.userApi.getProfileSummary("u1"));
             }},
            {"invite",
             [](ApiCatalogue& a) {
                 return capture(a.inviteApi.get("AbC"));
             }},
            {"agreements",
             [](ApiCatalogue& a) {
                 return capture(a.legalApi.getCatalog());
             }},
        };
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        // A bare 7 with status 200 is valid JSON but neither an object nor a list, so the HTTP
        // status gives no reason to fail and the refusal has to come from reading the record.
        h.server.setHandler([](const RecordedRequest&) { return CannedResponse{200, "7"}; });
        ApiCatalogue api(h.client);

        for (const auto& [name, invoke] : calls) {
            const TaskOutcome outcome = QCoro::waitFor(invoke(api));
            // The kind is checked first, because the error is dereferenced on the next line.
            QVERIFY2(outcome.kind == TaskOutcome::Failed, name);
            QVERIFY2(outcome.error->code == u"client.invalid_response", name);
        }
    }

    // Fetches the notification center from partly unusable answers and checks that the good parts
    // are kept while the rest is dropped or replaced by a default.
    void notificationAnswersAreNormalised() {
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        h.server.setHandler([](const RecordedRequest& request) {
            return CannedResponse{200, answerFor(request)};
        });
        ApiCatalogue api(h.client);

        const core::NotificationCenterSnapshot center =
            QCoro::waitFor(api.notificationApi.getCenter());

        // The size check also guards first() below, since a failed QCOMPARE leaves the function.
        QCOMPARE(center.notifications.size(), 1);
        const core::NotificationEntry& entry = center.notifications.first();
        // The service's word user_tagged maps to ChannelTag, while rawType keeps the word as it
        // was received.
        QCOMPARE(entry.kind, core::NotificationKind::ChannelTag);
        QCOMPARE(entry.rawType, u"user_tagged");
        QCOMPARE(entry.actorId, QStringLiteral("u2"));
        // The entry named no channel, and the field must stay unset rather than become an empty
        // id.
        QVERIFY(!entry.channelId);
        QCOMPARE(center.channelTagCounts, (core::ChannelTagCounts{{"c1", 2}}));
        QCOMPARE(center.unreadCount, 0);
        // One fetch of the center costs three requests: the list, the tag counts and the unread
        // count.
        QCOMPARE(h.server.requests().size(), 3);
    }

    // Tag counts may come wrapped in an object or as a plain map, besides the list form used in
    // answerFor. The same filter applies to both: -1 is not positive and "2" is text, so c2
    // disappears from either row.
    void tagCountShapes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<core::ChannelTagCounts>("counts");
        QTest::newRow("wrapped") << QByteArray(R"({"channelTagCounts":{"c1":3,"c2":-1}})")
                                 << core::ChannelTagCounts{{"c1", 3}};
        QTest::newRow("map") << QByteArray(R"({"c1":1,"c2":"2"})")
                             << core::ChannelTagCounts{{"c1", 1}};
        // A JSON string holds no counts and must give an empty map, not an error.
        QTest::newRow("other") << QByteArray(R"("nothing")") << core::ChannelTagCounts{};
    }

    void tagCountShapes() {
        QFETCH(QByteArray, body);
        QFETCH(core::ChannelTagCounts, counts);
        // The raw bytes pass through the client's parser first, so a row can also hold a body that
        // is not an object.
        QCOMPARE(core::channelTagCountsFromJson(core::ApiClient::parseBody(body)), counts);
    }

    // The center is all or nothing: two good answers do not make up for a failed third, and the
    // caller sees that failure's status instead of a partial snapshot.
    void centerFailsWhenOnePartFails() {
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        h.server.setHandler([](const RecordedRequest& request) {
            return request.path.endsWith(u"/unread-count") ? CannedResponse{500, "{}"}
                                                           : CannedResponse{200, "[]"};
        });
        ApiCatalogue api(h.client);
        const TaskOutcome outcome = outcomeOf(api.notificationApi.getCenter());
        // The && matters: the error is read only once the outcome is known to be a failure.
        const bool failed = outcome.kind == TaskOutcome::Failed && outcome.error->status == 500;
        QVERIFY(failed);
    }

    void linkPreviewCanBeCancelled() {
        ApiHarness h;
        h.signIn(makeToken(ApiHarness::now() + 3600));
        ApiCatalogue api(h.client);
        // Passed by address, so it has to outlive the task. Being declared first, it is destroyed
        // last.
        core::CancelSignal cancel;
        // The task is held instead of awaited at once, which leaves room to cancel before its
        // result is collected.
        QCoro::Task<TaskOutcome> pending =
            capture(api.linkPreviewApi.resolve(QStringLiteral("https://x.test"), &cancel));
        cancel.cancel();
        const TaskOutcome outcome = QCoro::waitFor(pending);
        // A cancelled call still finishes, as a failure with its own local code, so a waiting
        // caller is always released here.
        QCOMPARE(outcome.kind, TaskOutcome::Failed);
        QCOMPARE(outcome.error->code, u"client.cancelled");
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_core_catalogue.moc"
