/*
 * Tests how hub events, given as a name and a JSON argument list, turn into typed signals on the
 * dispatcher, typing entries in the store, a sign-out or a left server group. Most tests build a
 * fresh Fixture, attach spies and then call the dispatcher directly, so nothing has to travel over
 * a connection. The table-driven tests compare the signals recorded by SignalLog with an expected
 * list. The group and connection tests also start the hub against a scripted peer, and stop it
 * again before the fixture goes away. Spies must exist before the event is dispatched, since they
 * record nothing from earlier.
 */
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/hub/RealtimeStore.h"
#include "tests/client/core/HubHarness.h"
#include "tests/client/core/ScriptedHub.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMap>
#include <QMetaMethod>
#include <QTest>

#include <memory>
#include <vector>

using namespace parlevo;
using core::ServerStructurePart;

namespace {

// The filter that was installed before ours, kept so that keepEventLines can chain to it. It stays
// null until installFilter returns.
QLoggingCategory::CategoryFilter defaultFilter = nullptr;

// The test runner silences debug lines; the unknown and malformed event
// lines are behaviour under test, so their category stays on.
void keepEventLines(QLoggingCategory* category) {
    // Installing a filter runs it at once over the categories that already exist, before the
    // previous filter has been returned and stored. During that first pass the pointer is still
    // null, and calling it would crash.
    if (defaultFilter)
        defaultFilter(category);
    // This comes after the chained filter, which would otherwise switch the category's debug lines
    // off again.
    if (qstrcmp(category->categoryName(), "parlevo.core.hub.events") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// Every signal an object declares itself, recorded by name.
class SignalLog {
public:
    // Attaches one spy to each signal found through the meta-object, so a test also notices
    // signals it did not expect. The source must be fully constructed, and events sent before this
    // point are not recorded.
    explicit SignalLog(const QObject& source) {
        const QMetaObject* meta = source.metaObject();
        // Starting at methodOffset() skips what the base classes declare, such as QObject's
        // destroyed signal. Slots and invokable methods share this index range, hence the type
        // check below.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.push_back({method.name(), std::make_unique<QSignalSpy>(&source, method)});
        }
    }

    // Signal name -> the arguments of each emission, for the signals that
    // were emitted.
    QMap<QByteArray, QList<QVariantList>> emitted() const {
        // QMap keeps its keys sorted, so a test that compares keys() must list the expected names
        // in alphabetical order, not in order of emission.
        QMap<QByteArray, QList<QVariantList>> emissions;
        // Silent signals are left out, so an empty map means that nothing was emitted and keys()
        // is exactly the set of signals that fired.
        for (const auto& [name, spy] : m_spies)
            if (!spy->isEmpty())
                emissions.insert(name, *spy);
        return emissions;
    }

private:
    // A QSignalSpy can be neither copied nor moved, so the vector holds pointers and can grow
    // while the spies stay where they are.
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> m_spies;
};

// Builds an expected argument list in the form a spy records. Each variant takes the static type
// of the value passed, which is why callers write QString("c1"): a bare literal would not be
// stored as a QString.
template <typename... Values>
QVariantList arguments(const Values&... values) {
    return {QVariant::fromValue(values)...};
}

// The event's arguments: none for an empty payload, else the one JSON value.
QJsonArray argumentsOf(const QByteArray& payload) {
    // An empty payload means a call with no arguments at all, which differs from a call with one
    // empty object.
    if (payload.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    // An array payload is wrapped as one value, so ["f1"] reaches the dispatcher as a single
    // argument that is an array, not as the argument "f1". Text that does not parse would become
    // one empty object.
    return {document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object())};
}

} // namespace

// Hub events become typed signals, read once; payloads missing what the
// receivers need are dropped whole; typing entries replace and expire per
// key; own bans and removed servers leave the server's hub group.
class TestHubDispatch : public QObject {
    Q_OBJECT

private:
    // The member order matters: the client needs the peer's origin, and the dispatcher is built
    // from parts of the client. Destruction runs the other way round, so the dispatcher goes
    // before the objects it was given.
    struct Fixture {
        test::ScriptedHub peer;
        test::HubHarness client{peer.origin()};
        core::HubEventDispatcher dispatcher{client.hub, client.store, client.session,
                                            client.storage, core::HubEventDispatcher::Options{50}};

        // Signs in as user "me", the id that the ban tests use to tell an own ban from another
        // member's.
        Fixture() {
            const QJsonObject user{{QStringLiteral("id"), QStringLiteral("me")},
                                   {QStringLiteral("username"), QStringLiteral("ada")}};
            client.signIn(
                {QStringLiteral("me"), QStringLiteral("token"), QStringLiteral("refresh"), user});
        }
        // Passes the payload as the single argument, straight to the dispatcher, so no running
        // connection is needed.
        void send(const QString& name, const QJsonObject& payload) {
            dispatcher.dispatch(name, QJsonArray{payload});
        }
    };

    // A typing payload for channel c1. The username repeats the user id, so two calls for one user
    // differ in the display name alone, which shows whether an entry was replaced.
    static QJsonObject typing(const QString& user, const QString& name) {
        return {{QStringLiteral("channelId"), QStringLiteral("c1")},
                {QStringLiteral("userId"), user},
                {QStringLiteral("username"), user},
                {QStringLiteral("displayName"), name}};
    }

private Q_SLOTS:
    // QTest runs this before the first test function, so the filter is in place before any test
    // waits for a debug line.
    void initTestCase() { defaultFilter = QLoggingCategory::installFilter(keepEventLines); }

    // One row per event family at least; names as sent, some in another
    // case; payloads with fields nothing reads.
    void eventsBecomeTypedSignals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QVariantList>("expected");
        using namespace core;
        // The running number keeps the row tags distinct where an event name occurs twice, as
        // ServerTimeoutStateChanged does. The first two tags are "1 NewMessage" and "2
        // newmessage". The lambda is mutable because it counts in its own captured variable.
        auto row = [rows = 0](const char* name, const char* payload, const char* signal,
                              const QVariantList& expected) mutable {
            QTest::addRow("%d %s", ++rows, name) << QString::fromLatin1(name) << QByteArray(payload)
                                                 << QByteArray(signal) << expected;
        };
        const Message message{.id = "m1", .channelId = "c1", .authorId = "u1", .content = "hi"};
        row("NewMessage", R"({"id":"m1","channelId":"c1","authorId":"u1","content":"hi","x":1})",
            "messageCreated", arguments(message));
        row("newmessage", R"({"id":"m1","channelId":"c1","authorId":"u1","content":"hi"})",
            "messageCreated", arguments(message));
        row("MessageUpdated", R"({"id":"m1","channelId":"c1","authorId":"u1","content":"hi"})",
            "messageUpdated", arguments(message));
        // A reaction change carries a channel id or a conversation id, and the other stays empty:
        // here "c1" and "", in the conversation row below "" and "d1".
        row("MessageReactionUpdated",
            R"({"channelId":"c1","messageId":"m1","reactions":[{"key":"+1","count":2}]})",
            "reactionsUpdated",
            arguments(MessageReactionsChange{"c1", "", "m1", {{.key = "+1", .count = 2}}}));
        row("MessageDeleted", R"({"channelId":"c1","messageId":"m1"})", "messageDeleted",
            arguments(QString("c1"), QString("m1")));

        row("ConversationMessageCreated", R"({"id":"m2","conversationId":"d1"})",
            "conversationMessageCreated", arguments(Message{.id = "m2", .conversationId = "d1"}));
        row("ConversationMessageUpdated", R"({"id":"m2","conversationId":"d1","content":"b"})",
            "conversationMessageUpdated",
            arguments(Message{.id = "m2", .conversationId = "d1", .content = "b"}));
        // An empty reaction list is a valid change. A missing list is malformed and has its own
        // row in the next table.
        row("ConversationMessageReactionUpdated",
            R"({"conversationId":"d1","messageId":"m2","reactions":[]})",
            "conversationReactionsUpdated", arguments(MessageReactionsChange{"", "d1", "m2", {}}));
        row("ConversationMessageDeleted", R"({"conversationId":"d1","messageId":"m2"})",
            "conversationMessageDeleted", arguments(QString("d1"), QString("m2")));
        row("ConversationUpdated", R"({"conversationId":"d1","name":"Crew"})",
            "conversationUpdated", arguments(QString("d1")));

        row("PRESENCECHANGED", R"({"userId":"u1","status":"dnd"})", "presenceChanged",
            arguments(PresenceChange{"u1", PresenceStatus::Dnd}));
        // The status text "away" is expected to arrive as Offline; the event is not dropped for
        // it.
        row("FriendPresenceChanged", R"({"userId":"u1","status":"away"})", "friendPresenceChanged",
            arguments(PresenceChange{"u1", PresenceStatus::Offline}));
        // A null avatarUrl becomes an empty optional, and the event still goes out.
        row("UserProfileUpdated",
            R"({"userId":"u1","displayName":"Ada","avatarUrl":null,"username":"ada"})",
            "profileUpdated", arguments(ProfileChange{"u1", "Ada", std::nullopt, "ada"}));
        // The signal has no arguments although the payload carries an id, so the expected list is
        // empty.
        row("FriendshipUpdated", R"({"friendshipId":"f1"})", "friendshipsChanged", {});
        row("FriendshipRemoved", R"({"userId":"u2"})", "friendshipRemoved",
            arguments(QString("u2")));
        row("UserBlockUpdated", "", "blocksChanged", {});

        // Four events share the serverStructureChanged signal, and its second argument tells the
        // receiver which part of the server changed.
        row("channellayoutchanged", R"({"serverId":"s1"})", "serverStructureChanged",
            arguments(QString("s1"), ServerStructurePart::ChannelLayout));
        row("ServerRolesChanged", R"({"serverId":"s1"})", "serverStructureChanged",
            arguments(QString("s1"), ServerStructurePart::Roles));
        row("ServerMembersChanged", R"({"serverId":"s1"})", "serverStructureChanged",
            arguments(QString("s1"), ServerStructurePart::Members));
        row("ServerUpdated", R"({"serverId":"s1","name":"S"})", "serverStructureChanged",
            arguments(QString("s1"), ServerStructurePart::Settings));

        row("ServerMuteStateChanged", R"({"serverId":"s1","isMuted":true})",
            "serverMuteStateChanged", arguments(ServerMuteState{"s1", true}));
        row("ServerTextMuteStateChanged", R"({"serverId":"s1","isTextMuted":false})",
            "serverTextMuteStateChanged", arguments(ServerTextMuteState{"s1", false}));
        // A null timedOutUntil is valid and gives an empty optional, while the next row keeps the
        // time as the text it was sent as. Leaving the key out altogether is malformed.
        row("ServerTimeoutStateChanged", R"({"serverId":"s1","userId":"u2","timedOutUntil":null})",
            "memberTimeoutChanged", arguments(MemberTimeoutState{"s1", "u2", std::nullopt}));
        row("ServerTimeoutStateChanged",
            R"({"serverId":"s1","userId":"u2","timedOutUntil":"2030-01-01T00:00:00Z"})",
            "memberTimeoutChanged",
            arguments(MemberTimeoutState{"s1", "u2", "2030-01-01T00:00:00Z"}));
        // The banned user is u2, not the signed-in "me". An own active ban also emits serverLost,
        // which would break the rule that a row produces one signal.
        row("ServerBanStateChanged", R"({"serverId":"s1","userId":"u2","isActive":true})",
            "memberBanChanged", arguments(MemberBanState{"s1", "u2", true}));

        // The action text becomes a flag: "joined" gives true here and "left" gives false in the
        // next row. Ids that do not apply stay empty strings, while absent optional fields become
        // nullopt.
        row("VoiceStateChanged",
            R"({"action":"joined","channelId":"v1","userId":"u2","displayName":"Bo"})",
            "voiceStateChanged",
            arguments(VoiceStateChange{true, "v1", "", "u2", "Bo", std::nullopt}));
        row("ConversationVoiceStateChanged",
            R"({"action":"left","conversationId":"d1","userId":"u2"})",
            "conversationVoiceStateChanged",
            arguments(VoiceStateChange{false, "", "d1", "u2", std::nullopt, std::nullopt}));
        row("ConversationVoicePingReceived",
            R"({"conversationId":"d1","conversationName":"Crew","actorUserId":"u2",
                "actorDisplayName":"Bo"})",
            "voicePingReceived", arguments(VoicePing{"d1", "Crew", "u2", "Bo"}));
        row("VoiceChannelMoveRequested", R"({"fromChannelId":"v1","toChannelId":"v2"})",
            "voiceMoveRequested", arguments(VoiceMoveRequest{"v1", "v2"}));

        const char* notification =
            R"({"id":"n1","type":"reply","title":"T","body":"B","channelId":"c1"})";
        // The expected entry comes from NotificationEntry::fromJson on the same text, so this row
        // checks which signal carries the entry rather than how the fields are parsed. The result
        // is dereferenced unchecked, so the sample must remain a payload that fromJson accepts.
        row("NotificationCreated", notification, "notificationCreated",
            arguments(
                *NotificationEntry::fromJson(QJsonDocument::fromJson(notification).object())));
        row("NotificationCountsUpdated", R"({"unreadCount":3,"channelTagCounts":{"c1":2}})",
            "notificationCountsUpdated", arguments(NotificationCounts{3, {{"c1", 2}}}));
    }

    void eventsBecomeTypedSignals() {
        QFETCH(QString, name);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, signal);
        QFETCH(QVariantList, expected);
        Fixture f;
        SignalLog log(f.dispatcher);
        f.dispatcher.dispatch(name, argumentsOf(payload));
        const QMap<QByteArray, QList<QVariantList>> emitted = log.emitted();
        // Comparing the whole key list fails both when the expected signal is missing and when
        // another signal fires beside it.
        QCOMPARE(emitted.keys(), QList<QByteArray>{signal});
        QCOMPARE(emitted.value(signal).size(), 1);
        const QVariantList actual = emitted.value(signal).first();
        // Checking the sizes first keeps at(i) in range below. For signals without arguments the
        // loop then does not run.
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY2(actual.at(i) == expected.at(i),
                     qPrintable(QStringLiteral("argument %1").arg(i)));
    }

    // Each payload lacks one thing its event needs, or has it in the wrong
    // form: the event is dropped whole, with one line naming it as bound.
    void malformedPayloadsDropWhole_data() {
        // The bound column is the spelling that the log line must use. It differs from the name
        // sent in two rows: "serverupdated" is logged as ServerUpdated and "NOTIFICATIONCREATED"
        // as NotificationCreated.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("bound");
        const auto row = [](const char* label, const char* name, const char* payload,
                            const char* bound) {
            QTest::newRow(label) << QString::fromLatin1(name) << QByteArray(payload)
                                 << QString::fromLatin1(bound);
        };
        row("conversation message as a channel one", "NewMessage",
            R"({"id":"m1","conversationId":"d1"})", "NewMessage");
        row("message without an id", "ConversationMessageCreated", R"({"conversationId":"d1"})",
            "ConversationMessageCreated");
        row("reactions without the list", "MessageReactionUpdated",
            R"({"channelId":"c1","messageId":"m1"})", "MessageReactionUpdated");
        row("deletion in another timeline", "ConversationMessageDeleted",
            R"({"channelId":"c1","messageId":"m1"})", "ConversationMessageDeleted");
        row("presence without a status", "PresenceChanged", R"({"userId":"u1"})",
            "PresenceChanged");
        row("profile without a display name", "UserProfileUpdated", R"({"userId":"u1"})",
            "UserProfileUpdated");
        row("friendship update not an object", "FriendshipUpdated", R"(["f1"])",
            "FriendshipUpdated");
        row("structure change without a server", "serverupdated", R"({"name":"S"})",
            "ServerUpdated");
        // The flag must be a JSON boolean; the number 1 is not converted to true.
        row("mute without a flag", "ServerMuteStateChanged", R"({"serverId":"s1","isMuted":1})",
            "ServerMuteStateChanged");
        row("timeout without its end", "ServerTimeoutStateChanged",
            R"({"serverId":"s1","userId":"u2"})", "ServerTimeoutStateChanged");
        // This ban names the signed-in user, so a loose reading of "yes" could emit serverLost as
        // well as memberBanChanged. Neither may go out.
        row("own ban with a text flag", "ServerBanStateChanged",
            R"({"serverId":"s1","userId":"me","isActive":"yes"})", "ServerBanStateChanged");
        row("voice state without an action", "VoiceStateChanged",
            R"({"channelId":"v1","userId":"u2"})", "VoiceStateChanged");
        // The payload would suit the channel event, but the conversation event needs a
        // conversationId and must not fall back to the channelId.
        row("voice state of another room", "ConversationVoiceStateChanged",
            R"({"action":"joined","channelId":"v1","userId":"u2"})",
            "ConversationVoiceStateChanged");
        row("move without a target", "VoiceChannelMoveRequested", R"({"fromChannelId":"v1"})",
            "VoiceChannelMoveRequested");
        row("notification without an id", "NOTIFICATIONCREATED", R"({"type":"reply"})",
            "NotificationCreated");
        row("counts not an object", "NotificationCountsUpdated", R"([3])",
            "NotificationCountsUpdated");
        row("typing without a user", "ConversationTypingStarted", R"({"conversationId":"d1"})",
            "ConversationTypingStarted");
    }

    void malformedPayloadsDropWhole() {
        QFETCH(QString, name);
        QFETCH(QByteArray, payload);
        QFETCH(QString, bound);
        Fixture f;
        SignalLog log(f.dispatcher);
        // Typing events show up as changes in the store, not as dispatcher signals, so the
        // SignalLog alone would miss a typing entry that was wrongly added.
        QSignalSpy typing(&f.client.store, &core::RealtimeStore::typingChanged);
        // This must come before the dispatch. QTest fails the test if the announced line never
        // appears, so it proves that the drop was logged, and under the bound name.
        QTest::ignoreMessage(
            QtDebugMsg, qPrintable(QStringLiteral("[signalr] Malformed event ignored: ") + bound));
        f.dispatcher.dispatch(name, argumentsOf(payload));
        QVERIFY(log.emitted().isEmpty());
        QCOMPARE(typing.count(), 0);
    }

    void malformedAndUnknownEventsChangeNothing() {
        Fixture f;
        SignalLog log(f.dispatcher);
        // Pins the number of known events, so adding or removing one fails here until the count
        // and the expectations below have been looked at again.
        QCOMPARE(core::HubEventDispatcher::eventNames().size(), 33);
        // The shapes include a call with no arguments, a plain string, and an object whose ids
        // have the wrong types: a number for channelId and a boolean for userId.
        const QList<QJsonArray> malformed{
            {},
            {QStringLiteral("text")},
            {QJsonArray{}},
            {QJsonObject{{QStringLiteral("channelId"), 5}, {QStringLiteral("userId"), true}}}};
        for (const QString& name : core::HubEventDispatcher::eventNames())
            for (const QJsonArray& shape : malformed)
                if (name != u"PlatformAccessRevoked")
                    f.dispatcher.dispatch(name, shape);
        // The names include the typing events, so an empty store shows that a wrongly typed id did
        // not create an entry.
        QVERIFY(f.client.store.typingKeys().isEmpty());
        QVERIFY(f.client.session.isAuthenticated());
        // Only events that need no more than they got went out: the other
        // event that reads nothing, for every shape, and the two that need
        // just an object, for the object.
        const QMap<QByteArray, QList<QVariantList>> emitted = log.emitted();
        // The names stand in alphabetical order because that is how the map returns its keys.
        QCOMPARE(emitted.keys(), (QList<QByteArray>{"blocksChanged", "friendshipsChanged",
                                                    "notificationCountsUpdated"}));
        QCOMPARE(emitted.value("blocksChanged").size(), malformed.size());
        QCOMPARE(emitted.value("friendshipsChanged").size(), 1);
        // The object shape has no count fields, and the event still goes out with default counts.
        // The single entry in the list also shows that the other shapes were dropped.
        QCOMPARE(emitted.value("notificationCountsUpdated"),
                 QList<QVariantList>{arguments(core::NotificationCounts{})});

        // The one event left out signs out whatever it carries.
        f.dispatcher.dispatch(QStringLiteral("PlatformAccessRevoked"), {});
        // Polls the session, because the sign-out need not be complete when dispatch returns.
        QTRY_VERIFY(!f.client.session.isAuthenticated());

        // An unknown event has no bound spelling, so the line repeats the name as it was sent.
        QTest::ignoreMessage(QtDebugMsg, "[signalr] Unknown event ignored: Bogus");
        f.dispatcher.dispatch(QStringLiteral("Bogus"), QJsonArray{QJsonObject{}});
    }

    void typingReplacesAndExpiresPerKey() {
        Fixture f;
        QSignalSpy changed(&f.client.store, &core::RealtimeStore::typingChanged);
        f.send(QStringLiteral("TypingStarted"), typing("u1", "One"));
        f.send(QStringLiteral("TypingStarted"), typing("u2", "Two"));
        f.send(QStringLiteral("TypingStarted"), typing("u1", "One again"));
        const QList<core::TypingEntry> entries = f.client.store.typing(QStringLiteral("c1"));
        // Three events leave two entries, since the second one from u1 replaces the first. The new
        // entry goes to the end, so the order changes from u1, u2 to u2, u1.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).userId, QStringLiteral("u2"));
        QCOMPARE(entries.at(1).displayName, QStringLiteral("One again"));

        f.send(QStringLiteral("ConversationTypingStarted"),
               {{QStringLiteral("conversationId"), QStringLiteral("d1")},
                {QStringLiteral("userId"), QStringLiteral("u3")},
                {QStringLiteral("username"), QStringLiteral("three")},
                {QStringLiteral("displayName"), QStringLiteral("Three")}});
        // The conversation id fills the entry's channelId and serves as its key. value(0) yields a
        // default entry if the list is empty, so a failure shows up as a mismatch and not as a
        // crash.
        QCOMPARE(f.client.store.typing(QStringLiteral("d1")).value(0).channelId,
                 QStringLiteral("d1"));
        QCOMPARE(f.client.store.typing(QStringLiteral("c1")).size(), 2);
        // Each change names its key only.
        QStringList keys;
        // The const view keeps the range loop from detaching, and so copying, the spy's list.
        for (const QList<QVariant>& emission : std::as_const(changed))
            keys.append(emission.first().toString());
        QCOMPARE(keys, (QStringList{"c1", "c1", "c1", "d1"}));

        // The checks above do not wait for anything; this one does, until the entries under both
        // keys have expired.
        QTRY_VERIFY(f.client.store.typingKeys().isEmpty());
        // Four changes came from the events and three from expiry: u1 and u2 under c1, and u3
        // under d1. The entry that u1 replaced must not add an expiry of its own, which would make
        // the total eight.
        QCOMPARE(changed.count(), 4 + 3);
    }

    void ownBansAndRemovedServersLeaveTheGroup_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("own active ban") << "ServerBanStateChanged"
                                        << "me" << true << true;
        QTest::newRow("own lifted ban") << "ServerBanStateChanged"
                                        << "me" << false << false;
        QTest::newRow("another member's ban") << "ServerBanStateChanged"
                                              << "other" << true << false;
        // The user is empty and the flag is false, yet the server is still left: a removal does
        // not depend on the ban fields.
        QTest::newRow("server removed") << "ServerRemoved"
                                        << "" << false << true;
    }

    void ownBansAndRemovedServersLeaveTheGroup() {
        QFETCH(QString, event);
        QFETCH(QString, user);
        QFETCH(bool, active);
        QFETCH(bool, leaves);
        Fixture f;
        QVERIFY(test::run(f.client.hub.joinServer(QStringLiteral("s1"))));
        // The server has to be in the joined set before the event, or the later checks could not
        // tell leaving it from never having joined.
        QTRY_COMPARE(f.client.hub.joinedServerIds(), QSet<QString>{"s1"});
        QSignalSpy lost(&f.dispatcher, &core::HubEventDispatcher::serverLost);
        f.send(event, {{QStringLiteral("serverId"), QStringLiteral("s1")},
                       {QStringLiteral("userId"), user},
                       {QStringLiteral("isActive"), active}});
        // Checked without waiting, so the signal must have been emitted by the time the dispatch
        // returns.
        QCOMPARE(lost.count(), leaves ? 1 : 0);
        // Index 1 is the second call the peer recorded. Until it arrives, value() returns an empty
        // string instead of reading out of range, so the check can be retried.
        if (leaves)
            QTRY_COMPARE(f.peer.calls.value(1), QStringLiteral("LeaveServer s1"));
        // A sync after the event shows whether the server is still wanted.
        QVERIFY(test::run(f.client.hub.startSignalR()));
        // In the rows that do not leave, s1 must still be in the set after the sync.
        QCOMPARE(f.client.hub.joinedServerIds().isEmpty(), leaves);
        QVERIFY(test::run(f.client.hub.stopSignalR()));
    }

    // SignalR matches method names whatever their case, so a service that
    // spells an event differently is still understood.
    void eventsFromTheConnectionReachTheStores_data() {
        // The target is kept as bytes because the test splices it unchanged into a raw frame.
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("as bound") << QByteArray("TypingStarted");
        QTest::newRow("lower case") << QByteArray("typingstarted");
        QTest::newRow("upper case") << QByteArray("TYPINGSTARTED");
    }

    void eventsFromTheConnectionReachTheStores() {
        QFETCH(QByteArray, target);
        Fixture f;
        QSignalSpy changed(&f.client.store, &core::RealtimeStore::typingChanged);
        // The connection has to be up before the peer can send anything over it.
        QVERIFY(test::run(f.client.hub.startSignalR()));
        // A message of the SignalR JSON protocol: type 1 is an invocation, the arguments array
        // holds the one payload object, and the byte 0x1e ends the record. Without that final byte
        // the receiver would keep waiting for the rest of the message.
        f.peer.send(R"({"type":1,"target":")" + target +
                    R"(","arguments":[{"channelId":"c9",)"
                    R"("userId":"u1","username":"one","displayName":"One"}]})"
                    "\x1e");
        // The frame arrives through the event loop, so the store is polled and not read once.
        QTRY_COMPARE(f.client.store.typing(QStringLiteral("c9")).size(), 1);
        // One frame must give one change, so a target may not be delivered twice, whatever its
        // case.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), u"c9");
        QVERIFY(test::run(f.client.hub.stopSignalR()));
    }
};

// Runs the tests on a QCoreApplication, which supplies the event loop for the waiting checks
// without needing a display. The moc output is included below it because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestHubDispatch)
#include "tst_core_hub_dispatch.moc"
