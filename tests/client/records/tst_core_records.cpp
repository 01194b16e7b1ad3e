#include "client/core/api/ApiCatalogue.h"
#include "client/core/records/ConversationRecords.h"
#include "client/core/records/MessageRecords.h"
#include "client/core/records/NotificationRecords.h"
#include "client/core/records/ReadStateRecords.h"
#include "client/core/records/RecordFields.h"
#include "client/core/records/ServerRecords.h"
#include "client/core/records/UserRecords.h"
#include "client/core/records/VoiceRecords.h"
#include "tests/client/core/DevServiceProcess.h"
#include "tests/client/core/HubHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <concepts>
#include <functional>

using namespace parlevo::core;

namespace {

// A QJsonDocument holds an array or an object at the top, so the text is wrapped in brackets and
// the first element taken: 5 is parsed as [5] and comes back as the number 5. Text that doesn't
// parse is a mistake in a test row, not in the client, and stops the whole run.
QJsonValue jsonOf(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in a test row: %s", text.constData());
    return document.array().at(0);
}

// Wraps the value as jsonOf() does, for the same reason, so values in failure messages appear
// inside one extra pair of brackets.
QByteArray textOf(const QJsonValue& value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

// The value with the node at a slash-separated path replaced, or removed when
// there is no replacement; a last segment "+" appends to an array.
QJsonValue edited(const QJsonValue& node, QStringView path,
                  const std::optional<QJsonValue>& replacement) {
    // An empty path means the node itself. This ends the recursion, and it also serves rows that
    // swap the whole sample, such as the one that replaces a record with [1,2]. With neither a
    // path nor a replacement the result is JSON null.
    if (path.isEmpty())
        return replacement.value_or(QJsonValue());
    // Splits off the first segment. For "user/userId" head is "user" and rest is "userId"; the
    // call for the inner object then sees "userId" without a slash, so its rest is empty and the
    // edit happens there.
    const qsizetype slash = path.indexOf(u'/');
    const QStringView head = slash < 0 ? path : path.left(slash);
    const QStringView rest = slash < 0 ? QStringView() : path.mid(slash + 1);
    if (node.isArray()) {
        // The containers are values, so the edit works on a copy and each level writes its changed
        // child back into its own copy on the way up. The node passed in stays as it was, which
        // lets the rows share one sample.
        QJsonArray array = node.toArray();
        // Appending dereferences the replacement, so a row whose path ends in "+" must supply one.
        // Whatever might follow the "+" in the path is not looked at.
        if (head == u"+") {
            array.append(*replacement);
        } else if (const int index = head.toInt(); rest.isEmpty() && !replacement) {
            // Removing shifts the later elements down by one.
            array.removeAt(index);
        } else {
            // The index has to exist already; new elements come in through "+". A segment that is
            // not a number converts to 0, so a misspelt path would quietly edit the first element
            // instead of failing.
            array[index] = edited(array.at(index), rest, replacement);
        }
        return array;
    }
    // A missing node, or one that is neither array nor object, turns into an empty object here. A
    // path through it therefore builds the levels it names rather than failing, so a misspelt name
    // adds a field instead of changing one.
    QJsonObject object = node.toObject();
    if (rest.isEmpty() && !replacement)
        object.remove(head);
    else
        object[head.toString()] = edited(object.value(head), rest, replacement);
    // A name the object didn't have is added, which is how the "unknown fields ignored" rows get
    // their futureField into a sample.
    return object;
}

// How the table rows reach one record type.
struct Kind {
    // Picks the test slot that covers the record: commonRows() compares it with the name given by
    // the _data slot. A family that no slot asks for would leave its records without the shared
    // rows, and nothing would report that.
    QString family;
    QJsonObject sample; // every field set
    std::function<bool(const QJsonValue&)> parses;
    std::function<bool(const QJsonValue&, const QJsonValue&)> sameRecord;
    std::function<bool()> sampleIsExpected;
    std::function<bool(const QJsonValue&)> roundTrips; // only for records the client also sends
};

// Hides the record type T behind functions that take plain JSON, so one map and one checkRow() can
// serve unrelated types. The parser is a separate argument because some types need more than the
// value: TypingEntry can be told which key holds its id, and JoinVoiceResponse needs the voice
// scope.
template <typename T, typename Parse>
Kind kind(const char* family, const char* sample, T expected, Parse parse) {
    Kind k;
    k.family = QString::fromLatin1(family);
    k.sample = jsonOf(sample).toObject();
    k.parses = [parse](const QJsonValue& v) {
        return parse(v).has_value();
    };
    // Two values that both fail to parse compare equal here, because two empty optionals are
    // equal. Callers must therefore check that one side parses, as checkRow() does, before they
    // trust a true result.
    k.sameRecord = [parse](const QJsonValue& a, const QJsonValue& b) {
        return parse(a) == parse(b);
    };
    // Captures a copy of the sample, not k, since k is a local that is returned from here. The
    // capture reads k.sample at this point, so the sample has to be filled in before this line.
    k.sampleIsExpected = [parse, json = k.sample, expected] {
        return parse(json) == std::optional<T>(expected);
    };
    // Tests at compile time whether a const T has a toJson() that returns exactly a QJsonObject.
    // For other types roundTrips stays empty, and calling an empty std::function throws, so a user
    // of the field has to test it first, as the roundTrips() slot does.
    if constexpr (requires(const T& record) {
                      { record.toJson() } -> std::same_as<QJsonObject>;
                  }) {
        k.roundTrips = [parse](const QJsonValue& v) {
            const std::optional<T> record = parse(v);
            // Both sides are optionals and the right one holds a value by now, so a second parse
            // that fails compares unequal and yields false.
            return record && parse(record->toJson()) == record;
        };
    }
    return k;
}

// The usual case, where T::fromJson() needs nothing but the value. It goes through a lambda
// because the function can have further parameters, as it has for TypingEntry, and its plain
// address would not be callable with one argument then.
template <typename T>
Kind kind(const char* family, const char* sample, T expected) {
    return kind(family, sample, std::move(expected),
                [](const QJsonValue& v) { return T::fromJson(v); });
}

// Also embedded in the friend request, the friends overview and the profile below, each of which
// expects the record bo in that place. The text and the record must change together, or several
// "every field" rows fail at once.
const char* const userJson = R"({"userId":"u2","username":"bo","displayName":"Bo",
    "avatarUrl":null,"status":"idle"})";
const UserSummary bo{"u2", "bo", "Bo", std::nullopt, PresenceStatus::Idle};

const char* const friendJson = R"({"userId":"u2","username":"bo","displayName":"Bo",
    "avatarUrl":"https://cdn.test/b.png","status":"online","directConversationId":"c1",
    "friendsSince":"2024-01-02T03:04:05Z"})";
const FriendEntry boFriend{"u2",
                           "bo",
                           "Bo",
                           "https://cdn.test/b.png",
                           PresenceStatus::Online,
                           "c1",
                           "2024-01-02T03:04:05Z"};

// The role list names r1 twice on purpose, and boMember expects {"r1", "r2"}: repeats are dropped
// and the first order is kept. The join time is read into a UTC date and time, while the end of
// the timeout stays the text that was sent.
const char* const memberJson = R"({"userId":"u2","username":"bo","displayName":"Bo",
    "nickname":"Bobby","avatarUrl":null,"status":"online","roleIds":["r1","r2","r1"],"isBot":false,
    "joinedAt":"2024-01-01T00:00:00Z","isMuted":true,"isTextMuted":true,
    "timedOutUntil":"2030-01-01T00:00:00Z","mentionsEnabled":false})";
// The null avatar and the false bot flag of the sample are not named here, so reading them has to
// leave the same values as the defaults of the type.
const ServerMember boMember{.userId = "u2",
                            .username = "bo",
                            .displayName = "Bo",
                            .nickname = "Bobby",
                            .status = PresenceStatus::Online,
                            .roleIds = {"r1", "r2"},
                            .joinedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC),
                            .isMuted = true,
                            .isTextMuted = true,
                            .timedOutUntil = "2030-01-01T00:00:00Z",
                            .mentionsEnabled = false};

// Used twice, as a record of its own and inside the answer to a direct invite.
const char* const inviteJson = R"({"id":"i1","code":"AbC123","expiresAt":"2030-01-01T00:00:00Z",
    "maxUses":10,"useCount":3,"creatorDisplayName":"Ada","createdAt":"2024-01-01T00:00:00Z"})";
const Invite invite{"i1", "AbC123", "2030-01-01T00:00:00Z", 10, 3, "Ada", "2024-01-01T00:00:00Z"};

const CustomEmoji wave{"e1", "wave", "https://cdn.test/e.gif"};

// Has one reaction of each kind, in this order: index 0 is the unicode one and index 1 the custom
// one. Rows in messages_data() address them as "reactions/0" and "reactions/1", and the only
// attachment as "attachments/0", so reordering the sample changes what those rows test.
const char* const messageJson = R"({"id":"m1","channelId":"ch1","authorId":"u1",
    "authorUsername":"ada","authorDisplayName":"Ada","authorAvatarUrl":"https://cdn.test/a.png",
    "content":"hi","createdAt":"2024-01-01T00:00:00Z","editedAt":"2024-01-01T00:01:00Z",
    "isDeleted":false,"pinnedAt":"2024-01-01T00:02:00Z",
    "replyTo":{"authorId":"u2","authorDisplayName":"Bo","authorAvatarUrl":null,"content":"yo",
               "isDeleted":true},
    "attachments":[{"id":"a1","fileName":"cat.png","url":"https://cdn.test/cat.png",
                    "sizeBytes":1536,"contentType":"image/png","isImage":true}],
    "reactions":[{"key":"+1","kind":"unicode","unicodeEmoji":"+1","customEmoji":null,"count":2,
                  "reactedByCurrentUser":true},
                 {"key":"e1","kind":"custom","unicodeEmoji":null,
                  "customEmoji":{"id":"e1","name":"wave","imageUrl":"https://cdn.test/e.gif"},
                  "count":1,"reactedByCurrentUser":false}],
    "linkPreview":{"url":"https://example.org","siteName":"Example","title":"Ex",
                   "description":"About","imageUrl":null}})";
const Message message{
    .id = "m1",
    .channelId = "ch1",
    .authorId = "u1",
    .authorUsername = "ada",
    .authorDisplayName = "Ada",
    .authorAvatarUrl = "https://cdn.test/a.png",
    .content = "hi",
    .createdAt = "2024-01-01T00:00:00Z",
    .editedAt = "2024-01-01T00:01:00Z",
    .pinnedAt = "2024-01-01T00:02:00Z",
    .replyTo = ReplyReference{"u2", "Bo", std::nullopt, "yo", true},
    .attachments = {{"a1", "cat.png", "https://cdn.test/cat.png", 1536, "image/png", true}},
    .reactions = {{"+1", ReactionKind::Unicode, "+1", std::nullopt, 2, true},
                  {"e1", ReactionKind::Custom, std::nullopt, wave, 1, false}},
    .linkPreview = LinkPreview{"https://example.org", "Example", "Ex", "About", std::nullopt}};

// The sample has an isMuted flag that the expected record does not name, so the flag must leave
// the record as its defaults have it.
const char* const participantJson =
    R"({"userId":"u2","displayName":"Bo","avatarUrl":"https://cdn.test/b.png","isMuted":true})";
const VoiceParticipant boInVoice{
    .userId = "u2", .displayName = "Bo", .avatarUrl = "https://cdn.test/b.png"};

// Puts one JSON text into the %1 of another, which saves repeating nested samples. The conversions
// go through Latin-1, so both texts have to stay within it. The result is a byte array the caller
// must keep alive while it uses constData().
QByteArray with(const char* format, const char* part) {
    return QString::fromLatin1(format).arg(QString::fromLatin1(part)).toLatin1();
}

const QMap<QString, Kind>& kinds() {
    static const QMap<QString, Kind> all = [] {
        QMap<QString, Kind> k;
        // Users.
        k["sessionUser"] =
            kind("users",
                 R"({"id":"u1","username":"ada","displayName":"Ada","email":"ada@example.org",
                     "avatarUrl":"https://cdn.test/a.png","status":"dnd","isPlatformAdmin":true,
                     "allowDirectMessagesFromNonFriends":false})",
                 SessionUser{"u1", "ada", "Ada", "ada@example.org", "https://cdn.test/a.png",
                             PresenceStatus::Dnd, true, false});
        k["userSummary"] = kind("users", userJson, bo);
        k["friendEntry"] = kind("users", friendJson, boFriend);
        const QByteArray requestJson =
            with(R"({"friendshipId":"f1","createdAt":"2024-01-01T00:00:00Z","user":%1})", userJson);
        k["friendRequest"] =
            kind("users", requestJson.constData(), FriendRequest{"f1", "2024-01-01T00:00:00Z", bo});
        const QByteArray overviewJson =
            QString::fromLatin1(
                R"({"friends":[%1],"incomingRequests":[%2],"outgoingRequests":[],
                    "blockedUsers":[{"userId":"u3","username":"cy","displayName":"Cy",
                                     "avatarUrl":null}],"blockedByUsers":[]})")
                .arg(QString::fromLatin1(friendJson), QString::fromLatin1(requestJson))
                .toLatin1();
        k["friendsOverview"] = kind(
            "users", overviewJson.constData(),
            FriendsOverview{{boFriend},
                            {FriendRequest{"f1", "2024-01-01T00:00:00Z", bo}},
                            {},
                            {UserSummary{"u3", "cy", "Cy", std::nullopt, PresenceStatus::Offline}},
                            {}});
        k["userSearchResult"] =
            kind("users",
                 R"({"userId":"u2","username":"bo","displayName":"Bo","avatarUrl":null,
                "status":"idle","relationshipState":"incoming","friendshipId":"f1"})",
                 UserSearchResult{"u2", "bo", "Bo", std::nullopt, PresenceStatus::Idle,
                                  RelationshipState::Incoming, "f1"});
        const QByteArray profileJson =
            with(R"({"userId":"u2","username":"bo","displayName":"Bo","avatarUrl":null,
                     "status":"online","isCurrentUser":false,"isBot":true,"isFriend":true,
                     "friendsSince":"2024-01-02T00:00:00Z","directConversationId":"c1",
                     "mutualServers":[{"serverId":"s1","name":"Guild","iconUrl":null,
                                       "memberCount":4}],
                     "mutualFriends":[%1]})",
                 userJson);
        k["profileSummary"] =
            kind("users", profileJson.constData(),
                 ProfileSummary{"u2", "bo", "Bo", std::nullopt, PresenceStatus::Online, false, true,
                                true, "2024-01-02T00:00:00Z", "c1",
                                QList<MutualServer>{{"s1", "Guild", std::nullopt, 4}}, QList{bo}});
        k["userNote"] =
            kind("users", R"({"userId":"u2","content":"likes tea"})", UserNote{"likes tea"});
        k["presenceChange"] = kind("users", R"({"userId":"u2","status":"idle"})",
                                   PresenceChange{"u2", PresenceStatus::Idle});
        k["profileChange"] =
            kind("users",
                 R"({"userId":"u2","displayName":"Bo B","avatarUrl":"https://cdn.test/b.png",
                     "username":"bob"})",
                 ProfileChange{"u2", "Bo B", "https://cdn.test/b.png", "bob"});

        // Servers.
        k["server"] =
            kind("servers",
                 R"({"id":"s1","name":"Guild","ownerId":"u1","iconUrl":"https://cdn.test/i.png",
                     "backgroundUrl":null,"createdAt":"2024-01-01T00:00:00Z","memberCount":12,
                     "currentUserPermissions":["ManageRoles","CreateInvites","ManageRoles",5]})",
                 Server{"s1",
                        "Guild",
                        "u1",
                        "https://cdn.test/i.png",
                        std::nullopt,
                        "2024-01-01T00:00:00Z",
                        12,
                        {"ManageRoles", "CreateInvites"}});
        k["channel"] =
            kind("servers",
                 R"({"id":"ch1","serverId":"s1","name":"lobby","topic":"Hi","type":"voice",
                     "categoryId":"cat1","position":2,"currentUserPermissions":["Speak"],
                     "effectivePermissions":["Connect","Speak"]})",
                 Channel{"ch1",
                         "s1",
                         "lobby",
                         "Hi",
                         ChannelType::Voice,
                         "cat1",
                         2,
                         {"Speak"},
                         {"Connect", "Speak"}});
        k["category"] =
            kind("servers", R"({"id":"cat1","serverId":"s1","name":"Talk","position":1})",
                 ChannelCategory{"cat1", "s1", "Talk", 1});
        k["member"] = kind("servers", memberJson, boMember);
        const QByteArray pageJson = with(R"({"members":[%1],"nextCursor":"abc"})", memberJson);
        k["directoryPage"] =
            kind("servers", pageJson.constData(), MemberDirectoryPage{{boMember}, "abc"});
        k["role"] =
            kind("servers",
                 R"({"id":"r1","name":"Mods","colorHex":"#E67E22","permissions":["KickMembers"],
                     "displaySeparately":true,"mentionable":true,"position":3,
                     "isSystemDefault":false})",
                 Role{"r1", "Mods", "#E67E22", {"KickMembers"}, true, true, 3, false});
        k["override"] =
            kind("servers",
                 R"({"id":"o1","targetType":"Role","targetRoleId":"r1","targetUserId":null,
                     "allowPermissions":["ViewChannel","SendMessages"],
                     "denyPermissions":["SendMessages","Connect"]})",
                 PermissionOverride{"o1",
                                    OverrideTarget::Role,
                                    "r1",
                                    std::nullopt,
                                    {"ViewChannel"},
                                    {"SendMessages", "Connect"}});
        k["command"] = kind(
            "servers",
            R"({"id":"cmd1","name":"Roll","description":"Rolls dice","botDisplayName":"Dicer",
                "botAvatarUrl":null,"options":[{"name":"sides","required":true}]})",
            ServerCommand{"cmd1", "roll", "Rolls dice", "Dicer", std::nullopt, {{"sides", true}}});
        k["invite"] = kind("servers", inviteJson, invite);
        k["invitePreview"] =
            kind("servers",
                 R"({"serverId":"s1","serverName":"Guild","serverIconUrl":"https://cdn.test/i.png",
                "memberCount":12,"expiresAt":"2030-01-01T00:00:00Z","maxUses":5,"useCount":5})",
                 InvitePreview{"s1", "Guild", "https://cdn.test/i.png", 12, "2030-01-01T00:00:00Z",
                               5, 5});
        const QByteArray directInviteJson =
            with(R"({"invite":%1,"conversationId":"c1"})", inviteJson);
        k["directInvite"] =
            kind("servers", directInviteJson.constData(), DirectInviteResult{invite, "c1"});
        k["emoji"] = kind("servers",
                          R"({"id":"e1","name":"wave","imageUrl":"https://cdn.test/e.gif",
                              "isAnimated":true,"isExternal":true,"sourceServerName":"Other"})",
                          ServerEmoji{"e1", "wave", "https://cdn.test/e.gif", true, true, "Other"});
        k["ban"] = kind("servers",
                        R"({"id":"b1","userId":"u2","displayName":"Bo","username":"bo",
                            "actorDisplayName":"Ada","isActive":false,
                            "createdAt":"2024-01-01T00:00:00Z","liftedAt":"2024-02-01T00:00:00Z",
                            "reason":"spam"})",
                        Ban{"b1", "u2", "Bo", "bo", "Ada", false, "2024-01-01T00:00:00Z",
                            "2024-02-01T00:00:00Z", "spam"});
        k["logEntry"] = kind("servers",
                             R"({"id":"l1","actionType":"ban_lifted","actorDisplayName":"Ada",
                     "targetDisplayName":"Bo","createdAt":"2024-01-01T00:00:00Z","reason":null})",
                             ModerationLogEntry{"l1", ModerationAction::BanLifted, "ban_lifted",
                                                "Ada", "Bo", "2024-01-01T00:00:00Z", std::nullopt});
        k["mentionPreference"] = kind("servers", R"({"userId":"u1","mentionsEnabled":false})",
                                      MentionPreference{"u1", false});
        k["muteState"] =
            kind("servers", R"({"serverId":"s1","isMuted":true})", ServerMuteState{"s1", true});
        k["textMuteState"] = kind("servers", R"({"serverId":"s1","isTextMuted":true})",
                                  ServerTextMuteState{"s1", true});
        k["timeoutState"] = kind(
            "servers", R"({"serverId":"s1","userId":"u2","timedOutUntil":"2030-01-01T00:00:00Z"})",
            MemberTimeoutState{"s1", "u2", "2030-01-01T00:00:00Z"});
        k["banState"] = kind("servers", R"({"serverId":"s1","userId":"u2","isActive":true})",
                             MemberBanState{"s1", "u2", true});

        // Messages.
        k["message"] = kind("messages", messageJson, message);
        k["messagePage"] =
            kind("messages",
                 R"({"messages":[{"id":"m1","channelId":"ch1"},{"id":"m2","channelId":"ch1"}],
                "hasMore":true,"oldestId":"m1"})",
                 MessagePage{{Message{.id = "m1", .channelId = "ch1"},
                              Message{.id = "m2", .channelId = "ch1"}},
                             true,
                             "m1"});
        k["messageContext"] =
            kind("messages",
                 R"({"messages":[{"id":"m1","channelId":"ch1"}],"hasOlder":true,"hasNewer":true,
                "messageId":"m1"})",
                 MessageContext{{Message{.id = "m1", .channelId = "ch1"}}, true, true, "m1"});
        k["linkPreview"] = kind("messages",
                                R"({"url":"https://example.org","siteName":"Example","title":"Ex",
                                    "description":"About","imageUrl":"https://example.org/i.png"})",
                                LinkPreview{"https://example.org", "Example", "Ex", "About",
                                            "https://example.org/i.png"});
        k["reactionsChange"] =
            kind("messages", R"({"channelId":"ch1","messageId":"m1","reactions":[{"key":"+1"}]})",
                 MessageReactionsChange{"ch1", "", "m1", {{.key = "+1"}}});
        k["messageRemoval"] = kind("messages", R"({"conversationId":"c1","messageId":"m1"})",
                                   MessageRemoval{"", "c1", "m1"});
        k["reactionDetail"] = kind("messages",
                                   R"({"key":"e1","kind":"custom","unicodeEmoji":null,
                "customEmoji":{"id":"e1","name":"wave","imageUrl":"https://cdn.test/e.gif"},
                "users":[{"userId":"u1","username":"ada","displayName":"Ada","avatarUrl":null,
                          "isCurrentUser":true}]})",
                                   ReactionDetail{"e1",
                                                  ReactionKind::Custom,
                                                  std::nullopt,
                                                  wave,
                                                  {{"u1", "ada", "Ada", std::nullopt, true}}});
        k["typing"] = kind(
            "messages", R"({"channelId":"ch1","userId":"u2","username":"bo","displayName":"Bo"})",
            TypingEntry{"ch1", "u2", "bo", "Bo"});
        k["conversationTyping"] =
            kind("messages",
                 R"({"conversationId":"c1","userId":"u2","username":"bo","displayName":"Bo"})",
                 TypingEntry{"c1", "u2", "bo", "Bo"},
                 [](const QJsonValue& v) { return TypingEntry::fromJson(v, u"conversationId"); });
        k["uploadSession"] =
            kind("messages",
                 R"({"uploadUrl":"https://storage.test/up","fields":{"key":"k1","policy":"p","x":5},
                "objectKey":"k1","publicUrl":"https://cdn.test/k1"})",
                 AttachmentUploadSession{"https://storage.test/up",
                                         {{"key", "k1"}, {"policy", "p"}},
                                         "k1",
                                         "https://cdn.test/k1"});

        k["attachmentAccess"] = kind(
            "messages", R"({"url":"https://cdn.test/f?sig=1","expiresAt":"2030-01-01T00:00:00Z"})",
            AttachmentAccess{"https://cdn.test/f?sig=1", "2030-01-01T00:00:00Z"});

        // Read states and voice.
        k["readState"] =
            kind("readStatesAndVoice",
                 R"({"channelId":"ch1","unreadCount":4,"firstUnreadAt":"2024-01-02T00:00:00Z",
                     "firstUnreadMessageId":"m3","lastReadAt":"2024-01-01T00:00:00Z",
                     "lastReadMessageId":"m2"})",
                 ReadStateSnapshot{"ch1", 4, "2024-01-02T00:00:00Z", "m3", "2024-01-01T00:00:00Z",
                                   "m2"});
        k["participant"] = kind("readStatesAndVoice", participantJson, boInVoice);
        const QByteArray channelStateJson =
            with(R"({"channelId":"v1","participants":[%1]})", participantJson);
        k["voiceChannelState"] = kind("readStatesAndVoice", channelStateJson.constData(),
                                      VoiceChannelState{"v1", {boInVoice}});
        const QByteArray joinJson =
            with(R"({"token":"tok","url":"wss://media.test","participants":[%1],
                     "canPublishMicrophone":false,"canShareScreen":false})",
                 participantJson);
        k["channelJoin"] =
            kind("readStatesAndVoice", joinJson.constData(),
                 JoinVoiceResponse{"tok", "wss://media.test", {boInVoice}, false, false},
                 [](const QJsonValue& v) {
                     return JoinVoiceResponse::fromJson(v, VoiceScope::Channel);
                 });
        k["conversationJoin"] = kind(
            "readStatesAndVoice",
            R"({"token":"tok","url":"wss://media.test","participants":[],"canPublishMicrophone":true,
                "canShareScreen":true})",
            JoinVoiceResponse{"tok", "wss://media.test", {}, true, true}, [](const QJsonValue& v) {
                return JoinVoiceResponse::fromJson(v, VoiceScope::Conversation);
            });
        k["voiceStateChange"] = kind(
            "readStatesAndVoice",
            R"({"action":"joined","channelId":"v1","userId":"u2","displayName":"Bo","avatarUrl":null})",
            VoiceStateChange{true, "v1", "", "u2", "Bo", std::nullopt});
        k["voicePing"] = kind("readStatesAndVoice",
                              R"({"conversationId":"c1","conversationName":"Trip",
                                  "actorUserId":"u2","actorDisplayName":"Bo"})",
                              VoicePing{"c1", "Trip", "u2", "Bo"});
        k["voiceMove"] = kind("readStatesAndVoice", R"({"fromChannelId":"v1","toChannelId":"v2"})",
                              VoiceMoveRequest{"v1", "v2"});

        // Conversations.
        k["conversationMember"] = kind(
            "conversations",
            R"({"userId":"u1","username":"ada","displayName":"Ada",
                                           "avatarUrl":null,"status":"online","isOwner":true})",
            ConversationMember{"u1", "ada", "Ada", std::nullopt, PresenceStatus::Online, true});
        k["conversation"] = kind(
            "conversations",
            R"({"id":"c1","type":"group","name":"Trip",
                "members":[{"userId":"u1","username":"ada","displayName":"Ada","avatarUrl":null,
                            "status":"online","isOwner":true}],
                "lastMessage":{"id":"m9","authorId":"u1","content":"see you"},
                "lastMessageAt":"2024-01-03T00:00:00Z","updatedAt":"2024-01-04T00:00:00Z"})",
            ConversationSummary{
                "c1",
                ConversationType::Group,
                "Trip",
                {{"u1", "ada", "Ada", std::nullopt, PresenceStatus::Online, true}},
                Message{.id = "m9", .conversationId = "c1", .authorId = "u1", .content = "see you"},
                "2024-01-03T00:00:00Z",
                "2024-01-04T00:00:00Z"});

        // Notifications.
        k["notification"] =
            kind("notifications",
                 R"({"id":"n1","type":"reply_received","friendshipId":"f1","serverId":"s1",
                "serverName":"Guild","channelId":"ch1","channelName":"general","messageId":"m1",
                "conversationId":"c1","conversationName":"","conversationMessageId":"cm1",
                "actor":{"userId":"u2","displayName":"Bo","avatarUrl":"https://cdn.test/b.png"},
                "title":"Reply","body":"yo","isRead":true,"createdAt":"2024-01-01T00:00:00Z",
                "readAt":"2024-01-01T00:05:00Z"})",
                 NotificationEntry{.id = "n1",
                                   .kind = NotificationKind::Reply,
                                   .rawType = "reply_received",
                                   .friendshipId = "f1",
                                   .serverId = "s1",
                                   .serverName = "Guild",
                                   .channelId = "ch1",
                                   .channelName = "general",
                                   .messageId = "m1",
                                   .conversationId = "c1",
                                   .conversationName = "",
                                   .conversationMessageId = "cm1",
                                   .actorId = "u2",
                                   .actorDisplayName = "Bo",
                                   .actorAvatarUrl = "https://cdn.test/b.png",
                                   .title = "Reply",
                                   .body = "yo",
                                   .isRead = true,
                                   .createdAt = "2024-01-01T00:00:00Z",
                                   .readAt = "2024-01-01T00:05:00Z"});
        k["notificationCounts"] =
            kind("notifications",
                 R"({"unreadCount":3,"channelTagCounts":[{"channelId":"ch1","count":2}]})",
                 NotificationCounts{3, {{"ch1", 2}}});
        return k;
    }();
    return all;
}

// A row: the sample with `path` set to `replacement` ("" removes it) parses
// like the sample with `path` set to `reference` (same syntax), or: "invalid"
// (parses to nothing), "sample" (like the untouched sample), "-other/path"
// (like the sample without that node).
void row(const char* kindName, const char* label, const char* path, const char* replacement,
         const char* reference) {
    // An empty replacement or reference arrives as an empty byte array, which checkRow() takes as
    // "remove the node". To set an empty text instead, a row has to pass the JSON for it, two
    // quotation marks.
    QTest::addRow("%s: %s", kindName, label)
        << QString::fromLatin1(kindName) << QString::fromLatin1(path) << QByteArray(replacement)
        << QByteArray(reference);
}

// The order has to match the order in which row() streams its values, and the types have to match
// the QFETCH lines in checkRow(). QTest compares the types when it runs, so a mismatch ends the
// test and not the build.
void columns() {
    QTest::addColumn<QString>("kindName");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("reference");
}

// The rows every record of a family shares.
void commonRows(const QString& family) {
    // Walks the whole map and picks the records of one family, so a record added to kinds() gets
    // these rows without a change to any _data slot.
    const QMap<QString, Kind>& all = kinds();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->family != family)
            continue;
        // The name is held in a variable so that constData() stays valid for the three calls
        // below.
        const QByteArray name = it.key().toLatin1();
        // "expected" is a reference besides those described at row(): it compares the untouched
        // sample with the record written by hand. The other rows compare two parses with each
        // other, so this row is what ties the parser to real values.
        row(name.constData(), "every field", "", "", "expected");
        row(name.constData(), "unknown fields ignored", "futureField", R"({"a":[1]})", "sample");
        // The empty path swaps the whole sample for an array.
        row(name.constData(), "not an object", "", "[1,2]", "invalid");
    }
}

// Runs inside the slot that called it, so QFETCH reads the columns of that slot's current row. A
// failing QVERIFY returns from this function and not from the slot, which is why the slots do
// nothing after calling it.
void checkRow() {
    QFETCH(QString, kindName);
    QFETCH(QString, path);
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, reference);
    // Checked first because value() on an unknown name gives a default Kind, whose empty functions
    // would throw when called.
    QVERIFY2(kinds().contains(kindName), qPrintable(kindName));
    const Kind k = kinds().value(kindName);
    // A sample that is valid JSON but no object would have become an empty object in kind(); this
    // catches it.
    QVERIFY(!k.sample.isEmpty());
    if (reference == "expected") {
        QVERIFY2(k.sampleIsExpected(), textOf(k.sample).constData());
        return;
    }
    // Translates the syntax of a row into what edited() expects: an empty text into no
    // replacement, which removes the node, and other text into the JSON value it spells.
    const auto value = [&](const QByteArray& text) -> std::optional<QJsonValue> {
        if (text.isEmpty())
            return std::nullopt;
        return jsonOf(text);
    };
    // For the row with path "memberCount", replacement "-4" and reference "0", mutated is the
    // server sample with -4 and expected below is the same sample with 0. The row passes when both
    // parse to equal records.
    const QJsonValue mutated = edited(k.sample, path, value(replacement));
    if (reference == "invalid") {
        QVERIFY2(!k.parses(mutated), textOf(mutated).constData());
        return;
    }
    // The reference picks one of three: the sample as it is, the sample without another node, or
    // the sample with the same path set differently. As a leading minus marks the second form, a
    // negative number can't serve as a reference; "-3" would be taken as the path "3" to remove.
    QJsonValue expected = k.sample;
    if (reference.startsWith('-'))
        expected = edited(k.sample, QString::fromLatin1(reference.mid(1)), std::nullopt);
    else if (reference != "sample")
        expected = edited(k.sample, path, value(reference));
    // Must come before the comparison. If neither value parsed, sameRecord() would still say they
    // are the same and the row would pass without having tested anything.
    QVERIFY2(k.parses(expected), textOf(expected).constData());
    QVERIFY2(k.sameRecord(mutated, expected),
             (textOf(mutated) + " does not read like " + textOf(expected)).constData());
}

// The operation's value once it has run; none, with the reason logged, when
// it failed.
template <typename T>
QCoro::Task<std::optional<T>> settled(QCoro::Task<T> task) {
    // The task is a parameter taken by value, so it lives in the coroutine's own frame until the
    // await is over. ApiError is the one failure turned into an empty result; another exception
    // goes on to whoever awaits this task. An error without a status is logged with 0.
    try {
        co_return co_await std::move(task);
    } catch (const ApiError& error) {
        qWarning() << "operation failed:" << error.code << error.status.value_or(0);
    }
    co_return std::nullopt;
}

// Lets a plain slot use a coroutine: waitFor() runs an event loop until the task is done, so
// network replies and timers are still handled while the slot stands at this line. A failed
// operation shows up as an empty optional and a warning in the log.
template <typename T>
std::optional<T> valueOf(QCoro::Task<T> task) {
    return QCoro::waitFor(settled(std::move(task)));
}

// How many records the operation read: the size of a list, 1 for a single
// record; none when it failed.
template <typename T>
QCoro::Task<std::optional<qsizetype>> recordsRead(QCoro::Task<T> task) {
    // Goes through settled() so that a failure becomes an empty count, which the caller can tell
    // apart from a list that was read and holds nothing, a count of 0.
    const std::optional<T> value = co_await settled(std::move(task));
    if (!value)
        co_return std::nullopt;
    // Decided at compile time by whether the value has a size() that can be called. A QList is
    // counted by its elements, while a record that wraps a list, such as a directory page, has to
    // count as 1 to match how serviceAnswers() counts an answer that is a JSON object.
    if constexpr (requires { value->size(); })
        co_return qsizetype(value->size());
    else
        co_return qsizetype(1);
}

// Keeps the order and any repeats, so comparisons also check the order in which messages were
// read.
QStringList idsOf(const QList<Message>& messages) {
    QStringList ids;
    for (const Message& m : messages)
        ids.append(m.id);
    return ids;
}

} // namespace

// Slots come mostly in pairs, where the one ending in _data fills a table and the other runs once
// for each of its rows. QTest runs the slots in the order they are declared, so serviceAnswers()
// reads the server before serviceAcceptsBodies() renames it and adds channels, rules and roles.
// The members at the end are set by initTestCase() and shared by those two.
class TestRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void users_data() {
        columns();
        commonRows(QStringLiteral("users"));
        // An id is needed to make a record at all, so a missing, mistyped or empty one gives
        // nothing. Less important fields fall back to a default, as the rows after these show.
        row("sessionUser", "id missing", "id", "", "invalid");
        row("sessionUser", "id not a text", "id", "5", "invalid");
        row("sessionUser", "avatar not a text", "avatarUrl", "7", "");
        row("sessionUser", "unknown status reads offline", "status", R"("away")", R"("offline")");
        // An empty reference removes the field, so this row states that a value of the wrong type
        // reads exactly like no value. The row does not say what the default is.
        row("sessionUser", "mistyped flag takes its default", "allowDirectMessagesFromNonFriends",
            R"("no")", "");
        row("userSummary", "user id empty", "userId", R"("")", "invalid");
        row("friendEntry", "conversation id not a text", "directConversationId", "3", "");
        row("friendRequest", "friendship id missing", "friendshipId", "", "invalid");
        row("friendRequest", "user missing", "user", "", "invalid");
        // The friend request as a whole is invalid when its user is, even though the request's own
        // id is fine.
        row("friendRequest", "user without id", "user/userId", "", "invalid");
        // The friends list must be there and be an array, while the other lists of the overview
        // may be wrong and then read as empty. Within a list one malformed entry is skipped and
        // the rest is kept.
        row("friendsOverview", "friends missing", "friends", "", "invalid");
        row("friendsOverview", "friends not a list", "friends", "{}", "invalid");
        row("friendsOverview", "malformed friend skipped", "friends/+", R"({"username":"x"})",
            "sample");
        row("friendsOverview", "request without user skipped", "incomingRequests/+",
            R"({"friendshipId":"f9"})", "sample");
        row("friendsOverview", "other lists not lists read empty", "blockedUsers", R"("x")", "[]");
        row("userSearchResult", "unknown relationship reads none", "relationshipState",
            R"("stranger")", R"("none")");
        row("profileSummary", "user id missing", "userId", "", "invalid");
        row("profileSummary", "server without id skipped", "mutualServers/+", R"({"name":"x"})",
            "sample");
        row("profileSummary", "negative member count reads 0", "mutualServers/0/memberCount", "-3",
            "0");
        row("profileSummary", "mistyped flag takes its default", "isFriend", R"("yes")", "");
        row("userNote", "null note reads empty", "content", "null", "");
        row("presenceChange", "user id missing", "userId", "", "invalid");
        row("presenceChange", "status not a text reads offline", "status", "3", R"("offline")");
        // A profile change is useless without the new name, so a missing or empty display name
        // rejects it. An empty username means that the change says nothing about the username.
        row("profileChange", "display name missing", "displayName", "", "invalid");
        row("profileChange", "display name empty", "displayName", R"("")", "invalid");
        row("profileChange", "empty username reads absent", "username", R"("")", "");
        row("profileChange", "null avatar reads absent", "avatarUrl", "null", "");
    }
    void users() { checkRow(); }

    void servers_data() {
        columns();
        commonRows(QStringLiteral("servers"));
        // The sample of the server lists ManageRoles twice and a 5 among its permissions, and its
        // expected record holds two distinct texts. The "every field" row therefore already covers
        // repeats and mistyped entries in that list.
        row("server", "id missing", "id", "", "invalid");
        row("server", "name missing", "name", "", "invalid");
        row("server", "name not a text", "name", "[]", "invalid");
        row("server", "negative member count reads 0", "memberCount", "-4", "0");
        row("server", "member count not a number", "memberCount", R"("12")", "");
        // The count is held in an int: 1e12 becomes 2147483647, the largest 32-bit value, instead
        // of wrapping around.
        row("server", "huge member count is clamped", "memberCount", "1e12", "2147483647");
        row("server", "icon not a text", "iconUrl", "{}", "");
        row("channel", "id missing", "id", "", "invalid");
        row("channel", "server id missing", "serverId", "", "invalid");
        // A channel of no known type is rejected, unlike a user of unknown status, who reads as
        // offline. There is no type it could fall back to.
        row("channel", "type missing", "type", "", "invalid");
        row("channel", "unknown type", "type", R"("stage")", "invalid");
        row("channel", "empty category reads top level", "categoryId", R"("")", "");
        row("channel", "position not a number", "position", R"("2")", "");
        // Fractions are cut, not rounded: 2.7 gives 2, where rounding would give 3.
        row("channel", "fractional position is cut", "position", "2.7", "2");
        row("channel", "topic not a text", "topic", "5", "");
        row("category", "id missing", "id", "", "invalid");
        row("category", "server id missing", "serverId", "", "invalid");
        row("member", "user id missing", "userId", "", "invalid");
        row("member", "empty nickname reads absent", "nickname", R"("")", "");
        row("member", "mistyped mention flag reads enabled", "mentionsEnabled", R"("no")", "");
        row("member", "role ids not a list", "roleIds", R"("r1")", "");
        row("directoryPage", "members missing", "members", "", "invalid");
        row("directoryPage", "malformed member skipped", "members/+", R"({"username":"x"})",
            "sample");
        row("directoryPage", "empty cursor is the last page", "nextCursor", R"("")", "");
        // Null, empty and absent cursors mean the same, so code that pages through members has one
        // condition to stop on.
        row("directoryPage", "null cursor is the last page", "nextCursor", "null", "");
        row("role", "id missing", "id", "", "invalid");
        row("role", "colour that is no colour", "colorHex", R"("orange")", "");
        // Five digits after the hash where the sample has six. Such a colour reads as none and
        // doesn't cost the role its record.
        row("role", "colour too short", "colorHex", "\"#E67E2\"", "");
        row("override", "unknown target type", "targetType", R"("Bot")", "invalid");
        row("override", "target type missing", "targetType", "", "invalid");
        // The target type decides which id a rule must have. The sample targets a role and has a
        // null user, so removing the role id breaks it, and so does changing just the type to
        // "Member", two rows below.
        row("override", "role rule without role", "targetRoleId", "", "invalid");
        row("override", "role rule with empty role", "targetRoleId", R"("")", "invalid");
        row("override", "member rule without member", "targetType", R"("Member")", "invalid");
        // The rule's own id is optional, unlike that of most records, because rules are also
        // written by the client and those have none yet.
        row("override", "id not a text", "id", "3", "");
        row("command", "id missing", "id", "", "invalid");
        row("command", "name missing", "name", "", "invalid");
        row("command", "option without name skipped", "options/+", R"({"required":true})",
            "sample");
        row("invite", "id missing", "id", "", "invalid");
        row("invite", "code missing", "code", "", "invalid");
        row("invite", "null max uses reads unlimited", "maxUses", "null", "");
        row("invite", "max uses not a number", "maxUses", R"("10")", "");
        row("invite", "negative use count reads 0", "useCount", "-1", "0");
        row("invitePreview", "server id missing", "serverId", "", "invalid");
        // Breaks the nested invite and compares with a sample that has no invite. Both must still
        // parse, so the conversation id survives an invite that can't be read.
        row("directInvite", "malformed invite reads absent", "invite/id", "", "-invite");
        row("emoji", "id missing", "id", "", "invalid");
        row("emoji", "name missing", "name", "", "invalid");
        row("emoji", "image missing", "imageUrl", "", "invalid");
        row("ban", "id missing", "id", "", "invalid");
        row("ban", "user id missing", "userId", "", "invalid");
        // Without a usable flag the state is derived from the lift: the sample has a liftedAt, so
        // the ban reads as not active, the same as an explicit false.
        row("ban", "activity not a flag follows the lift", "isActive", R"("no")", "false");
        row("logEntry", "id missing", "id", "", "invalid");
        // The small state records carry a single change, so their flag has no default. Missing, 0
        // and the text "true" all reject the record, where a full record such as a member would
        // put in its default.
        row("mentionPreference", "flag missing", "mentionsEnabled", "", "invalid");
        row("mentionPreference", "flag not a boolean", "mentionsEnabled", "0", "invalid");
        row("muteState", "server id missing", "serverId", "", "invalid");
        row("muteState", "flag missing", "isMuted", "", "invalid");
        row("textMuteState", "flag not a boolean", "isTextMuted", R"("true")", "invalid");
        row("timeoutState", "user id missing", "userId", "", "invalid");
        // A null end is a message in itself, that the timeout is over, and so the record stays
        // valid.
        row("timeoutState", "null end reads not timed out", "timedOutUntil", "null", "");
        row("banState", "flag missing", "isActive", "", "invalid");
        row("banState", "user id missing", "userId", "", "invalid");
    }
    void servers() { checkRow(); }

    void messages_data() {
        columns();
        commonRows(QStringLiteral("messages"));
        // The id is the one field a message can't do without; the row two below removes the
        // channel id and still gets a message.
        row("message", "id missing", "id", "", "invalid");
        row("message", "id not a text", "id", "5", "invalid");
        row("message", "channel id is not required", "channelId", "", "");
        row("message", "malformed attachment skipped", "attachments/+", R"({"fileName":"x"})",
            "sample");
        row("message", "malformed reaction skipped", "reactions/+", R"({"count":3})", "sample");
        // A reply that can't be attributed is dropped while the message stays. The reference
        // "-replyTo" removes the whole node to say so, and the link preview row works the same
        // way.
        row("message", "reply without author reads no reply", "replyTo/authorId", "", "-replyTo");
        row("message", "preview without address reads none", "linkPreview/url", "", "-linkPreview");
        // Reaction 1 has a custom emoji. Taking its kind away leaves the record unchanged, so the
        // kind is derived from the emoji when it isn't given.
        row("message", "reaction kind follows its emoji", "reactions/1/kind", "", "sample");
        row("message", "negative reaction count reads 0", "reactions/0/count", "-2", "0");
        // The attachment has the content type image/png, which is enough to read it as an image
        // when the flag is missing.
        row("message", "image flag follows the content type", "attachments/0/isImage", "",
            "sample");
        row("message", "size not a number", "attachments/0/sizeBytes", R"("big")", "");
        row("message", "empty pin time reads unpinned", "pinnedAt", R"("")", "");
        row("message", "edit time not a text", "editedAt", "5", "");
        row("message", "content not a text", "content", "5", "");
        row("messagePage", "messages missing", "messages", "", "invalid");
        row("messagePage", "message without id skipped", "messages/+", R"({"content":"x"})",
            "sample");
        // The sample says "m1", which is also the id of the first message in its list, so removing
        // the field gives the same cursor.
        row("messagePage", "cursor defaults to the oldest message", "oldestId", "", "sample");
        row("messagePage", "mistyped flag reads no more", "hasMore", R"("yes")", "");
        row("messageContext", "centre missing", "messageId", "", "invalid");
        row("messageContext", "messages not a list", "messages", "{}", "invalid");
        row("linkPreview", "address missing", "url", "", "invalid");
        row("linkPreview", "title not a text", "title", "1", "");
        row("reactionsChange", "message id missing", "messageId", "", "invalid");
        // The sample names a channel and no conversation, so removing the channel id leaves the
        // change without a timeline to apply it to.
        row("reactionsChange", "timeline missing", "channelId", "", "invalid");
        row("reactionsChange", "reactions missing", "reactions", "", "invalid");
        row("reactionsChange", "malformed reaction skipped", "reactions/+", R"({"count":1})",
            "sample");
        row("messageRemoval", "timeline missing", "conversationId", "", "invalid");
        row("messageRemoval", "message id missing", "messageId", "", "invalid");
        row("reactionDetail", "key missing", "key", "", "invalid");
        row("reactionDetail", "user without id skipped", "users/+", R"({"username":"x"})",
            "sample");
        row("typing", "user id missing", "userId", "", "invalid");
        // Each of the two typing records insists on its own key. They share a type, but the
        // channel form needs "channelId" and the conversation form, in the next row, needs
        // "conversationId".
        row("typing", "channel id missing", "channelId", "", "invalid");
        row("conversationTyping", "conversation id missing", "conversationId", "", "invalid");
        row("uploadSession", "address missing", "uploadUrl", "", "invalid");
        row("uploadSession", "object key missing", "objectKey", "", "invalid");
        // An array in place of the form fields reads like no fields, while the addresses and the
        // object key remain.
        row("uploadSession", "fields not an object", "fields", "[]", "");
        row("attachmentAccess", "address missing", "url", "", "invalid");
        row("attachmentAccess", "empty address", "url", R"("")", "invalid");
        row("attachmentAccess", "empty expiry reads absent", "expiresAt", R"("")", "");
    }
    void messages() { checkRow(); }

    void readStatesAndVoice_data() {
        columns();
        commonRows(QStringLiteral("readStatesAndVoice"));
        row("readState", "channel id missing", "channelId", "", "invalid");
        row("readState", "negative unread count reads 0", "unreadCount", "-3", "0");
        row("readState", "empty marker reads absent", "lastReadMessageId", R"("")", "");
        row("readState", "marker not a text", "lastReadAt", "5", "");
        row("participant", "user id missing", "userId", "", "invalid");
        // A participant always has something to show: without a name, or with an empty one, the
        // user id "u2" takes its place.
        row("participant", "name defaults to the user id", "displayName", "", R"("u2")");
        row("participant", "empty name defaults to the user id", "displayName", R"("")", R"("u2")");
        row("voiceChannelState", "channel id missing", "channelId", "", "invalid");
        row("voiceChannelState", "participant without id skipped", "participants/+",
            R"({"displayName":"x"})", "sample");
        row("channelJoin", "token missing", "token", "", "invalid");
        row("channelJoin", "address missing", "url", "", "invalid");
        // Missing rights have different defaults. The microphone is allowed here, and the screen
        // right depends on the scope the parser was given, allowed for a channel and forbidden for
        // a conversation.
        row("channelJoin", "missing microphone right allows speaking", "canPublishMicrophone", "",
            "true");
        row("channelJoin", "missing screen right allows sharing in a channel", "canShareScreen", "",
            "true");
        row("conversationJoin", "missing screen right forbids sharing in a conversation",
            "canShareScreen", "", "false");
        row("voiceStateChange", "user id missing", "userId", "", "invalid");
        row("voiceStateChange", "room missing", "channelId", "", "invalid");
        // Compares "left" with "moved", neither of which is "joined". Both must give the same
        // record, so the action is read as a yes or no and unknown actions count as leaving.
        row("voiceStateChange", "every other action is a leave", "action", R"("left")",
            R"("moved")");
        row("voiceStateChange", "missing action is a leave", "action", "", R"("left")");
        row("voicePing", "conversation id missing", "conversationId", "", "invalid");
        row("voicePing", "empty actor reads absent", "actorUserId", R"("")", "");
        // A move needs both ends; with either one missing there is no record.
        row("voiceMove", "source missing", "fromChannelId", "", "invalid");
        row("voiceMove", "target missing", "toChannelId", "", "invalid");
    }
    void readStatesAndVoice() { checkRow(); }

    void conversations_data() {
        columns();
        commonRows(QStringLiteral("conversations"));
        row("conversation", "id missing", "id", "", "invalid");
        row("conversation", "type missing", "type", "", "invalid");
        row("conversation", "unknown type", "type", R"("channel")", "invalid");
        row("conversation", "member without id skipped", "members/+", R"({"username":"x"})",
            "sample");
        // Without an id the last message can't be read, which must equal a conversation that never
        // had one. The conversation itself stays valid.
        row("conversation", "last message without id reads none", "lastMessage/id", "",
            "-lastMessage");
        // Writes out the id that is otherwise filled in from the conversation. The result equals
        // the sample, so an explicit id and an inherited one give the same record.
        row("conversation", "last message keyed by its conversation", "lastMessage/conversationId",
            R"("c1")", "sample");
        row("conversation", "null last message time", "lastMessageAt", "null", "");
        row("conversation", "name not a text", "name", "5", "");
        row("conversationMember", "user id missing", "userId", "", "invalid");
        row("conversationMember", "mistyped owner flag", "isOwner", R"("yes")", "");
        row("conversationMember", "unknown status reads offline", "status", R"("busy")",
            R"("offline")");
    }
    void conversations() { checkRow(); }

    void notifications_data() {
        columns();
        commonRows(QStringLiteral("notifications"));
        // The expected record of the sample has a preview of "yo" although the JSON has no such
        // field: it comes from the body, and the "every field" row checks that.
        row("notification", "id missing", "id", "", "invalid");
        row("notification", "id empty", "id", R"("")", "invalid");
        // A broken or null actor reads as no actor and doesn't cost the reader the notification.
        row("notification", "actor not an object", "actor", R"("x")", "");
        row("notification", "null actor", "actor", "null", "");
        row("notification", "mistyped read flag reads unread", "isRead", R"("true")", "");
        row("notification", "server name not a text", "serverName", "5", "");
        row("notificationCounts", "unread count not a number", "unreadCount", R"("3")", "");
        row("notificationCounts", "negative unread count reads 0", "unreadCount", "-1", "0");
        // The reference removes the count from the same entry, so this row states that 0 and no
        // count are treated alike. That the entry then disappears is checked in tagCounts().
        row("notificationCounts", "counts of zero dropped", "channelTagCounts/0/count", "0", "");
    }
    void notifications() { checkRow(); }

    void notificationKinds_data() {
        QTest::addColumn<QString>("rawType");
        QTest::addColumn<NotificationKind>("kind");
        // Several raw types share one kind, for example mentions of a user and of a role. A type
        // without a kind of its own, the empty text included, reads as System, so new types from a
        // service still give a notification.
        const std::pair<const char*, NotificationKind> rows[] = {
            {"user_tagged", NotificationKind::ChannelTag},
            {"role_tagged", NotificationKind::ChannelTag},
            {"reply_received", NotificationKind::Reply},
            {"message_reacted", NotificationKind::Reaction},
            {"conversation_message_reacted", NotificationKind::Reaction},
            {"friend_request_received", NotificationKind::FriendRequest},
            {"friend_request_accepted", NotificationKind::FriendAccepted},
            {"conversation_message_received", NotificationKind::Conversation},
            {"conversation_member_added", NotificationKind::Conversation},
            {"conversation_voice_ping", NotificationKind::ConversationVoicePing},
            {"server_announcement", NotificationKind::System},
            {"", NotificationKind::System},
        };
        // The empty type gets the name "empty", so that the row can be recognised in the output
        // and selected on the command line.
        for (const auto& [raw, kind] : rows)
            QTest::newRow(*raw ? raw : "empty") << QString::fromLatin1(raw) << kind;
    }
    void notificationKinds() {
        QFETCH(QString, rawType);
        QFETCH(NotificationKind, kind);
        QCOMPARE(notificationKindOf(rawType), kind);
    }

    void tagCounts_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("counts");
        // Only a and d survive. The count of b is 0, the third entry has a number as its id, the
        // count of c is a text, "x" is no object, and 2.9 is cut to 2.
        QTest::newRow("list") << QByteArray(R"([{"channelId":"a","count":2},
            {"channelId":"b","count":0},{"channelId":7,"count":1},{"channelId":"c","count":"3"},
            "x",{"channelId":"d","count":2.9}])")
                              << QByteArray(R"({"a":2,"d":2})");
        // The same rules hold for the map form: a negative count and a count sent as text are
        // dropped, which leaves a.
        QTest::newRow("wrapped map") << QByteArray(R"({"channelTagCounts":{"a":1,"b":-2,"c":"4"}})")
                                     << QByteArray(R"({"a":1})");
        QTest::newRow("wrapped list")
            << QByteArray(R"({"channelTagCounts":[{"channelId":"a","count":5}]})")
            << QByteArray(R"({"a":5})");
        QTest::newRow("plain map") << QByteArray(R"({"a":3,"b":null})") << QByteArray(R"({"a":3})");
        QTest::newRow("text") << QByteArray(R"("a")") << QByteArray("{}");
    }
    void tagCounts() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, counts);
        // The expected counts are written as JSON in the table and turned into the client's type
        // here, which spares the table a column type of its own.
        ChannelTagCounts expected;
        const QJsonObject object = jsonOf(counts).toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            expected.insert(it.key(), it.value().toInt());
        QCOMPARE(channelTagCountsFromJson(jsonOf(body)), expected);
    }

    // Bodies that come in more than one shape, read to the ids they hold.
    void listShapes_data() {
        // The reader column selects the function under test, and the ids column holds whatever
        // identifies its result: message ids, reaction keys, or an unread count written as text.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("cursor");
        // The cursor has a default because just the search reader returns one; for the others an
        // empty cursor is expected and found.
        const auto add = [](const char* name, const char* reader, const char* body, bool valid,
                            QStringList ids, const char* cursor = "") {
            QTest::newRow(name) << QString::fromLatin1(reader) << QByteArray(body) << valid << ids
                                << QString::fromLatin1(cursor);
        };
        add("notifications: list", "notifications", R"([{"id":"n1"},{"title":"no id"}])", true,
            {"n1"});
        add("notifications: wrapped", "notifications", R"({"notifications":[{"id":"n1"}]})", true,
            {"n1"});
        // An object without the known key gives an empty list and is still valid, as this reader
        // returns a plain list and has no way to report failure. The search reader further down
        // does reject such an object.
        add("notifications: other object", "notifications", R"({"items":[{"id":"n1"}]})", true, {});
        add("unread count: number", "unreadCount", R"({"unreadCount":4})", true, {"4"});
        // A count sent as text is not converted: "4" reads as 0.
        add("unread count: text", "unreadCount", R"({"unreadCount":"4"})", true, {"0"});
        add("pins: list", "pins", R"([{"id":"m1"},{"content":"no id"}])", true, {"m1"});
        // When both keys are present, "messages" is used and "items" is ignored. The next row
        // shows "items" working by itself.
        add("pins: messages", "pins", R"({"messages":[{"id":"m1"}],"items":[{"id":"m2"}]})", true,
            {"m1"});
        add("pins: items", "pins", R"({"items":[{"id":"m2"}]})", true, {"m2"});
        // An element may be the message itself or an object that wraps it under "message", and
        // both may stand in one list. The element without either is skipped.
        add("search: bare list", "search", R"([{"id":"m1"},{"message":{"id":"m2"}},{"x":1}])", true,
            {"m1", "m2"});
        // The cursor comes from beforeMessageId here, although nextCursor is a text too.
        add("search: messages", "search",
            R"({"messages":[{"id":"m1"}],"nextCursor":"n","beforeMessageId":"m1"})", true, {"m1"},
            "m1");
        // Again beforeMessageId gives the cursor, over both the mistyped nextCursor and the plain
        // "cursor", which the next row shows to be used when it stands alone.
        add("search: results", "search",
            R"({"results":[{"message":{"id":"m2"},"excerpt":"x"}],"nextCursor":5,
                "beforeMessageId":"m2","cursor":"c"})",
            true, {"m2"}, "m2");
        add("search: items", "search", R"({"items":[{"id":"m3"}],"cursor":"c3"})", true, {"m3"},
            "c3");
        add("search: other object", "search", R"({"hits":[]})", false, {});
        add("reactions: listed", "reactions", R"({"reactions":[{"key":"a"},{"count":1}]})", true,
            {"a"});
        add("reactions: none in the answer", "reactions", R"({"message":{}})", false, {});
    }
    void listShapes() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(QStringList, ids);
        QFETCH(QString, cursor);
        const QJsonValue value = jsonOf(body);
        // Left empty when the body is rejected, which is what the valid column is compared with.
        // An accepted body with nothing in it sets an empty list instead, so the two cases stay
        // distinct.
        std::optional<QStringList> read;
        std::optional<QString> nextCursor;
        if (reader == u"notifications") {
            QStringList found;
            for (const NotificationEntry& entry : notificationsFromJson(value))
                found.append(entry.id);
            read = found;
        } else if (reader == u"unreadCount") {
            read = QStringList{QString::number(unreadCountFromJson(value))};
        } else if (reader == u"pins") {
            read = idsOf(pinnedMessagesFromJson(value));
        } else if (reader == u"search") {
            // The cursor is taken inside this branch, so a rejected page leaves it empty as well
            // and the last comparison in this slot still holds.
            if (const std::optional<SearchPage> page = SearchPage::fromJson(value)) {
                QStringList found;
                for (const SearchResult& result : page->results)
                    found.append(result.message.id);
                read = found;
                nextCursor = page->nextCursor;
            }
        } else if (const auto reactions = reactionsOf(value)) {
            // The last branch takes any reader name not handled above, so a misspelt name in the
            // table would be tested as reactions.
            QStringList found;
            for (const MessageReaction& reaction : *reactions)
                found.append(reaction.key);
            read = found;
        }
        QCOMPARE(read.has_value(), valid);
        if (valid)
            QCOMPARE(*read, ids);
        QCOMPARE(nextCursor.value_or(QString()), cursor);
    }

    // An excerpt counts when it stands beside a wrapped message and isn't blank. The second result
    // has just spaces, and the third is a bare message with an excerpt among its own fields; both
    // are kept as results without an excerpt.
    void searchExcerpts() {
        const std::optional<SearchPage> page = SearchPage::fromJson(jsonOf(R"({"results":[
            {"message":{"id":"m1"},"excerpt":"found it"},{"message":{"id":"m2"},"excerpt":"  "},
            {"id":"m3","excerpt":"beside the wrapper"}]})"));
        QVERIFY(page);
        QCOMPARE(page->results.size(), 3);
        QCOMPARE(page->results.at(0).excerpt, std::optional<QString>(QStringLiteral("found it")));
        QVERIFY(!page->results.at(1).excerpt);
        QVERIFY(!page->results.at(2).excerpt);
    }

    void mentions_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QStringList>("roles");
        const QString u1 = QStringLiteral("11111111-2222-3333-4444-555555555555");
        const QString u2 = QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
        const QString r1 = QStringLiteral("99999999-8888-7777-6666-555555555555");
        // The first user stands in the content twice, before and after the second, and is expected
        // once, in its first place. The ampersand is what makes the third id a role and not a
        // user.
        QTest::newRow("users and a role, repeats once")
            << QStringLiteral("hi <@%1> and <@&%3>, <@%2> <@%1>").arg(u1, u2, r1)
            << QStringList{u1, u2} << QStringList{r1};
        // The ids used here are 36 characters long. The first token has 4 and the second has the
        // full id plus an "x", 37, so neither counts as a mention.
        QTest::newRow("ids of the wrong length are text")
            << QStringLiteral("<@1234> <@&%1x>").arg(r1) << QStringList() << QStringList();
        QTest::newRow("no tokens") << QStringLiteral("plain") << QStringList() << QStringList();
    }
    void mentions() {
        QFETCH(QString, content);
        QFETCH(QStringList, users);
        QFETCH(QStringList, roles);
        // Mentions are worked out from the content alone, so a message needs no other field for
        // this test; the id is there to make it a plausible one.
        const MessageMentions mentions = Message{.id = "m1", .content = content}.mentions();
        QCOMPARE(mentions.userIds, users);
        QCOMPARE(mentions.roleIds, roles);
    }

    // Records the client both reads and sends come back unchanged.
    void roundTrips_data() {
        // The removed column names a field to take out of the sample first, and an empty text
        // leaves the sample whole. Optional fields can get lost on the way out, so a record is
        // also tried without one.
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<QString>("removed");
        QTest::newRow("session user") << QStringLiteral("sessionUser") << QString();
        QTest::newRow("session user without picture")
            << QStringLiteral("sessionUser") << QStringLiteral("avatarUrl");
        QTest::newRow("link preview") << QStringLiteral("linkPreview") << QString();
        QTest::newRow("link preview with the address only")
            << QStringLiteral("linkPreview") << QStringLiteral("siteName");
        // The service's id is not sent back, so rules made in an editor have none.
        QTest::newRow("role rule") << QStringLiteral("override") << QStringLiteral("id");
    }
    void roundTrips() {
        QFETCH(QString, kindName);
        QFETCH(QString, removed);
        const Kind k = kinds().value(kindName);
        // Tests that the function exists, not its result. It is empty for a type without toJson(),
        // and this line turns that mistake in the table into a failure instead of an exception.
        QVERIFY(k.roundTrips);
        QVERIFY(k.roundTrips(removed.isEmpty() ? QJsonValue(k.sample)
                                               : edited(k.sample, removed, std::nullopt)));
    }

    void requestBodies_data() {
        // Bodies are compared as objects, so spacing and the order of keys don't matter. The
        // difference between a null field and an absent one does, and many of the rows below exist
        // to pin it down.
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QByteArray>("expected");
        // No slashes: moc reads "//" inside a raw string spanning lines as a comment.
        const LinkPreview preview{"example.org", "Example", std::nullopt, std::nullopt,
                                  std::nullopt};
        // A reply id and the attachments are sent even when there are none, as null and as an
        // empty list. The preview fields are left out, as the row after this one shows them when
        // they are set.
        QTest::newRow("channel message, plain")
            << MessageDraft{.content = "hi"}.toChannelJson()
            << QByteArray(R"({"content":"hi","replyToMessageId":null,"attachments":[]})");
        QTest::newRow("channel message, everything")
            << MessageDraft{"hi there", "m1", {{"k1", "cat.png"}}, preview, true}.toChannelJson()
            << QByteArray(R"({"content":"hi there","replyToMessageId":"m1",
                "attachments":[{"objectKey":"k1","fileName":"cat.png"}],
                "linkPreview":{"url":"example.org","siteName":"Example","title":null,
                               "description":null,"imageUrl":null},
                "suppressLinkPreview":true})");
        // Built from a draft with a reply and an attachment, neither of which appears in the body:
        // the conversation form sends the text and the preview flag.
        QTest::newRow("conversation message")
            << MessageDraft{"yo", "m1", {{"k1", "cat.png"}}, std::nullopt, true}
                   .toConversationJson()
            << QByteArray(R"({"content":"yo","suppressLinkPreview":true})");
        // An update carries just the fields that were set, so a status change can't overwrite the
        // name or the preference.
        QTest::newRow("status only") << ProfileUpdate{.status = PresenceStatus::Dnd}.toJson()
                                     << QByteArray(R"({"status":"dnd"})");
        // A preference set to false is still set and has to be sent; testing the value instead of
        // its presence would lose it.
        QTest::newRow("direct message preference")
            << ProfileUpdate{.allowDirectMessagesFromNonFriends = false}.toJson()
            << QByteArray(R"({"allowDirectMessagesFromNonFriends":false})");
        QTest::newRow("channel")
            << ChannelDraft{"lobby", std::nullopt, ChannelType::Voice, "cat1"}.toJson()
            << QByteArray(R"({"name":"lobby","topic":null,"type":"voice",
                                                   "categoryId":"cat1"})");
        // A channel outside any category is sent with a null category. The positions of ch1 and
        // ch2 are both 0, so each category counts from its own start in this draft.
        QTest::newRow("layout")
            << ChannelLayout{{{"cat1", 1}}, {{"ch1", std::nullopt, 0}, {"ch2", "cat1", 0}}}.toJson()
            << QByteArray(R"({"categories":[{"id":"cat1","position":1}],
                "channels":[{"id":"ch1","categoryId":null,"position":0},
                            {"id":"ch2","categoryId":"cat1","position":0}]})");
        QTest::newRow("role")
            << RoleDraft{"Mods", std::nullopt, {"KickMembers"}, true, false}.toJson()
            << QByteArray(R"({"name":"Mods","colorHex":null,
                                  "permissions":["KickMembers"],"displaySeparately":true,
                                  "mentionable":false})");
        // The first rule has the id "o1" and the body doesn't, because the whole set is sent as a
        // replacement. Targets that don't apply are sent as null, and empty permission lists as
        // empty lists.
        QTest::newRow("overrides")
            << permissionOverridesToJson(
                   {{"o1", OverrideTarget::Everyone, std::nullopt, std::nullopt, {}, {"Connect"}},
                    {"", OverrideTarget::Member, std::nullopt, "u2", {"Speak"}, {}}})
            << QByteArray(R"({"overrides":[
                {"targetType":"Everyone","targetRoleId":null,"targetUserId":null,
                 "allowPermissions":[],"denyPermissions":["Connect"]},
                {"targetType":"Member","targetRoleId":null,"targetUserId":"u2",
                 "allowPermissions":["Speak"],"denyPermissions":[]}]})");
        // A default draft means 24 hours. In the row below, setting the first field makes the
        // invite permanent, and then the hours are sent as null and not as 24.
        QTest::newRow("24-hour invite")
            << InviteDraft{}.toJson() << QByteArray(R"({"expiresInHours":24,"isUnlimited":false})");
        QTest::newRow("permanent invite")
            << InviteDraft{true}.toJson()
            << QByteArray(R"({"expiresInHours":null,"isUnlimited":true})");
        QTest::newRow("emoji") << EmojiDraft{"wave", "k1", true}.toJson()
                               << QByteArray(
                                      R"({"name":"wave","objectKey":"k1","isAnimated":true})");
        // The two ways to give the end of a timeout exclude each other in these rows, and the one
        // not used is sent as null. Blanks around the reason are cut.
        QTest::newRow("preset timeout")
            << TimeoutDraft{60, std::nullopt, "  spam  "}.toJson()
            << QByteArray(R"({"durationMinutes":60,"untilUtc":null,"reason":"spam"})");
        // A reason of blanks is trimmed to nothing and then sent as null, the same as no reason.
        QTest::newRow("custom timeout with a blank reason")
            << TimeoutDraft{std::nullopt, "2030-01-01T00:00:00Z", "   "}.toJson()
            << QByteArray(R"({"durationMinutes":null,"untilUtc":"2030-01-01T00:00:00Z",
                              "reason":null})");
        QTest::newRow("ban") << BanDraft{}.toJson()
                             << QByteArray(R"({"reason":null,"isActive":true})");
        QTest::newRow("upload session")
            << UploadSessionRequest{"cat.png", "image/png", 1536}.toJson()
            << QByteArray(R"({"fileName":"cat.png","contentType":"image/png","size":1536})");
        // A blank name is left out of the body altogether, where a blank reason is sent as null.
        // The next row shows that a real name is trimmed and kept.
        QTest::newRow("group") << ConversationMembersDraft{{"u2", "u3"}, "  "}.toGroupJson()
                               << QByteArray(R"({"memberUserIds":["u2","u3"]})");
        QTest::newRow("added members")
            << ConversationMembersDraft{{"u4"}, " Trip "}.toAddMembersJson()
            << QByteArray(R"({"userIds":["u4"],"name":"Trip"})");
        // Each way of marking as read sends a single key of its own, so the four rows also make
        // sure that the keys don't mix.
        QTest::newRow("read one") << NotificationReadMark::notifications({"n1"}).toJson()
                                  << QByteArray(R"({"notificationIds":["n1"]})");
        QTest::newRow("read channel") << NotificationReadMark::channel("ch1").toJson()
                                      << QByteArray(R"({"channelId":"ch1"})");
        QTest::newRow("read conversation") << NotificationReadMark::conversation("c1").toJson()
                                           << QByteArray(R"({"conversationId":"c1"})");
        QTest::newRow("read all") << NotificationReadMark::all().toJson()
                                  << QByteArray(R"({"markAll":true})");
        // The username is lowercased, so "Ada.L" is sent as "ada.l". The display name loses its
        // outer blanks and keeps its case and the blank inside it.
        QTest::newRow("registration")
            << RegistrationDraft{"Ada.L", "  Ada L ", "ada@example.org", "pw", {{"terms", "2"}}}
                   .toJson()
            << QByteArray(R"({"username":"ada.l","displayName":"Ada L","email":"ada@example.org",
                "password":"pw","acceptedLegalDocuments":[{"slug":"terms","version":"2"}]})");
        // A display name of blanks is left out, not sent as null or as an empty text.
        QTest::newRow("registration without a display name")
            << RegistrationDraft{"ada", "   ", "a@b.c", "pw", {}}.toJson()
            << QByteArray(
                   R"({"username":"ada","email":"a@b.c","password":"pw","acceptedLegalDocuments":[]})");
        // The body calls the field "identifier" even when an email address is given.
        QTest::newRow("login") << LoginCredentials{"ada@b.c", "pw"}.toJson()
                               << QByteArray(R"({"identifier":"ada@b.c","password":"pw"})");
        QTest::newRow("command") << CommandInvocation{"cmd1", "6 sides"}.toJson()
                                 << QByteArray(R"({"commandId":"cmd1","rawInput":"6 sides"})");
    }
    void requestBodies() {
        QFETCH(QJsonObject, body);
        QFETCH(QByteArray, expected);
        QCOMPARE(body, jsonOf(expected).toObject());
    }

    // The development service writes what the records read and accepts what
    // they write, through the client's own operations.
    void initTestCase() {
        // Order matters in these three lines: the harness needs the address of a running service,
        // and the catalogue is built on the harness's api. If the start fails, QTest skips the
        // test slots.
        QVERIFY(m_service.start());
        m_client = std::make_unique<parlevo::test::HubHarness>(m_service.origin());
        m_api = std::make_unique<ApiCatalogue>(m_client->api);

        // A registration that accepts every document the catalogue requires.
        const std::optional<LegalCatalog> catalog = valueOf(m_api->legalApi.getCatalog());
        QVERIFY(catalog);
        // The name in mixed case and the padded display name are there to see them come back as
        // "recorder" and "Rec" further down.
        RegistrationDraft registration{
            "Recorder", " Rec ", "recorder@example.test", "correct horse battery", {}};
        // Each document is accepted in the version the catalogue names, so the test keeps working
        // when the service's documents change.
        for (const LegalDocument& document : catalog->requiredForRegistration())
            registration.acceptedLegalDocuments.append({document.slug, document.version});
        // Makes sure that there was something to accept; with an empty list the registration would
        // not test the documents at all.
        QVERIFY(!registration.acceptedLegalDocuments.isEmpty());
        const std::optional<AuthResponse> registered =
            valueOf(m_api->authApi.registerAccount(registration));
        QVERIFY(registered);
        QCOMPARE(registered->user.username, QStringLiteral("recorder"));
        QCOMPARE(registered->user.displayName, QStringLiteral("Rec"));
        // Signs in with a capital letter in the address, unlike at registration, so the service
        // has to match it without regard to case and find the same user.
        const std::optional<AuthResponse> signedIn =
            valueOf(m_api->authApi.login({"Recorder@example.test", "correct horse battery"}));
        QVERIFY(signedIn);
        QCOMPARE(signedIn->user.id, registered->user.id);
        // Takes the tokens of the login, not those of the registration, for the client and for the
        // direct calls made through token().
        m_account = {signedIn->user.id, signedIn->accessToken, signedIn->refreshToken,
                     signedIn->userJson};
        m_client->signIn(m_account);

        const std::optional<Server> server = valueOf(m_api->serverApi.create("Records"));
        QVERIFY(server);
        m_serverId = server->id;
        const std::optional<QList<Channel>> channels =
            valueOf(m_api->serverApi.getChannels(m_serverId));
        QVERIFY(channels);
        // Nothing has created a channel yet, so the new server must bring a text channel of its
        // own. If there are several, the last one is used.
        for (const Channel& channel : *channels) {
            if (channel.isText())
                m_channelId = channel.id;
        }
        QVERIFY(!m_channelId.isEmpty());
    }

    void serviceAnswers_data() {
        QTest::addColumn<int>("index");
        // Runs after initTestCase(), so the paths already hold real ids. Just the index goes into
        // the table: the test builds the list again and looks the entry up, which relies on
        // serviceReads() giving the same order each time.
        const QList<ServiceRead> reads = serviceReads();
        for (qsizetype i = 0; i < reads.size(); ++i)
            QTest::newRow(reads.at(i).name) << int(i);
    }
    void serviceAnswers() {
        QFETCH(int, index);
        // Held as a named copy until the slot ends. The ids the function captured live inside it,
        // so they are still there while waitFor() runs the task.
        const ServiceRead read = serviceReads().at(index);
        const std::optional<qsizetype> records = QCoro::waitFor(read.read());
        QVERIFY(records);
        // The same answer asked for as it is: no element of a list was skipped
        // as malformed.
        const auto reply = m_service.call("GET", read.path, {}, token());
        QCOMPARE(reply.status, 200);
        // A list must have as many records as the raw answer has elements; one element the client
        // skipped would make the count smaller. An object counts as 1, as recordsRead() counts it,
        // so for those the check just says that it was read.
        QCOMPARE(*records, reply.json.isArray() ? reply.json.toArray().size() : qsizetype(1));
    }

    void serviceAcceptsBodies() {
        ServerApi& servers = m_api->serverApi;

        // A channel created from a draft reads back as drafted; an edit that
        // names no topic clears it.
        const std::optional<Channel> lobby = valueOf(servers.createChannel(
            m_serverId, ChannelDraft{"lobby", "Talk here", ChannelType::Voice, std::nullopt}));
        QVERIFY(lobby);
        QCOMPARE(lobby->name, QStringLiteral("lobby"));
        QCOMPARE(lobby->topic, std::optional<QString>(QStringLiteral("Talk here")));
        QCOMPARE(lobby->type, ChannelType::Voice);
        // Passing no topic is an instruction to remove it and not to leave it alone, which is why
        // the topic is checked to be gone after a change of name.
        const std::optional<Channel> lounge =
            valueOf(servers.updateChannel(m_serverId, lobby->id, "lounge", std::nullopt));
        QVERIFY(lounge);
        QCOMPARE(lounge->name, QStringLiteral("lounge"));
        QVERIFY(!lounge->topic);

        // A category made and renamed.
        const std::optional<ChannelCategory> talk =
            valueOf(servers.createCategory(m_serverId, "Talk"));
        QVERIFY(talk);
        const std::optional<ChannelCategory> chat =
            valueOf(servers.updateCategory(m_serverId, talk->id, "Chat"));
        QVERIFY(chat);
        QCOMPARE(chat->id, talk->id);
        QCOMPARE(chat->name, QStringLiteral("Chat"));

        // The layout of every category and channel, in the order read.
        const auto categories = valueOf(servers.getChannelCategories(m_serverId));
        const auto channels = valueOf(servers.getChannels(m_serverId));
        QVERIFY(categories && channels);
        // The server's own text channel and the lobby made above, so the layout has at least two
        // entries to order.
        QVERIFY(channels->size() >= 2);
        ChannelLayout layout;
        for (const ChannelCategory& category : *categories)
            layout.categories.append(CategoryPlacement{category.id, category.position});
        // Channels are numbered on from the categories and placed outside of them. With one
        // category and two channels they get the positions 1 and 2.
        for (qsizetype i = 0; i < channels->size(); ++i)
            layout.channels.append(ChannelPlacement{channels->at(i).id, std::nullopt,
                                                    int(i) + int(categories->size())});
        QVERIFY(parlevo::test::run(servers.reorderChannelLayout(m_serverId, layout)));

        // Overrides go out without ids and come back as sent.
        const QList<PermissionOverride> rules{
            {"",
             OverrideTarget::Everyone,
             std::nullopt,
             std::nullopt,
             {"ViewChannel"},
             {"Connect"}},
            {"", OverrideTarget::Member, std::nullopt, m_account.id, {"Speak"}, {}}};
        QVERIFY(
            parlevo::test::run(servers.replaceChannelPermissions(m_serverId, lobby->id, rules)));
        // Not const, because the ids are cleared below before the rules are compared.
        std::optional<QList<PermissionOverride>> stored =
            valueOf(servers.getChannelPermissions(m_serverId, lobby->id));
        QVERIFY(stored);
        QCOMPARE(stored->size(), 2);
        for (PermissionOverride& rule : *stored) {
            // First proves that the service gave each rule an id, then removes it, since the rules
            // that were sent have none and would otherwise differ in that field.
            QVERIFY(!rule.id.isEmpty());
            rule.id.clear();
        }
        // Makes the comparison independent of the order in which the service returns the rules.
        // For it to hold, rules has to be written in the order of the enum, with Everyone before
        // Member.
        std::sort(stored->begin(), stored->end(),
                  [](const auto& a, const auto& b) { return a.targetType < b.targetType; });
        QCOMPARE(*stored, rules);

        // A role made of the service's defaults, then edited from its draft.
        const std::optional<Role> role = valueOf(servers.createRole(m_serverId));
        QVERIFY(role);
        // Starting from the role keeps the settings that aren't touched here at the service's
        // values, so comparing whole drafts at the end also shows that the edit left those alone.
        RoleDraft draft = RoleDraft::fromRole(*role);
        draft.name = QStringLiteral("Mods");
        draft.colorHex = QStringLiteral("#E67E22");
        draft.permissions = {QStringLiteral("KickMembers")};
        // Within this slot the name hides the function edited() from the top of the file.
        const std::optional<Role> edited = valueOf(servers.updateRole(m_serverId, role->id, draft));
        QVERIFY(edited);
        QCOMPARE(RoleDraft::fromRole(*edited), draft);

        // The server renamed, and the own mention preference.
        const std::optional<Server> renamed = valueOf(servers.update(m_serverId, "Records II"));
        QVERIFY(renamed);
        QCOMPARE(renamed->name, QStringLiteral("Records II"));
        // The user id in the answer must be that of the account, though the call names just the
        // server and the flag.
        QCOMPARE(valueOf(servers.updateOwnMentionPreference(m_serverId, false)),
                 std::optional<MentionPreference>(MentionPreference{m_account.id, false}));

        // A message draft with a reply comes back as a message of its channel,
        // and the read position moves to it.
        const std::optional<Message> first =
            valueOf(m_api->messageApi.send(m_channelId, MessageDraft{.content = "first"}));
        QVERIFY(first);
        const LinkPreview preview{"https://example.org", "Example", std::nullopt, std::nullopt,
                                  std::nullopt};
        // Replies to the first message by its id. The answer must contain the text of that
        // message, so the service has resolved the id and not just stored it.
        const std::optional<Message> second = valueOf(m_api->messageApi.send(
            m_channelId, MessageDraft{"second", first->id, {}, preview, true}));
        QVERIFY(second);
        QCOMPARE(second->channelId, m_channelId);
        QCOMPARE(second->content, QStringLiteral("second"));
        QVERIFY(second->replyTo);
        QCOMPARE(second->replyTo->content, QStringLiteral("first"));
        const std::optional<ReadStateSnapshot> read =
            valueOf(m_api->messageApi.updateReadState(m_channelId, second->id));
        QVERIFY(read);
        QCOMPARE(read->channelId, m_channelId);
        // The position is the id that was passed in, so reading up to a message includes that
        // message.
        QCOMPARE(read->lastReadMessageId, std::optional<QString>(second->id));

        // The own record after a profile update, and a note.
        const std::optional<SessionUser> me = valueOf(m_api->userApi.updateMe(
            ProfileUpdate{PresenceStatus::Idle, QStringLiteral("Recorder"), false}));
        // The display name was "Rec" after registration, so all three checked values come from
        // this update or are confirmed by it.
        QVERIFY(me);
        QCOMPARE(me->status, PresenceStatus::Idle);
        QCOMPARE(me->displayName, QStringLiteral("Recorder"));
        QVERIFY(!me->allowDirectMessagesFromNonFriends);
        // The note is on the account's own user, as there is no other user in this test.
        QCOMPARE(valueOf(m_api->userApi.saveNote(m_account.id, "likes tea")),
                 std::optional<UserNote>(UserNote{"likes tea"}));

        // Every shape of a read mark.
        for (const NotificationReadMark& mark :
             {NotificationReadMark::notifications({QStringLiteral("n1")}),
              NotificationReadMark::channel(m_channelId), NotificationReadMark::conversation("c1"),
              NotificationReadMark::all()})
            QVERIFY(parlevo::test::run(m_api->notificationApi.markRead(mark)));
    }

private:
    // One answer of the service read by a client operation: how many records
    // it gave (1 for a single record), none when it failed; and the path that
    // gives the same answer.
    struct ServiceRead {
        // The name of the test row and what a failure is reported under, so it has to be unique in
        // the list.
        const char* name;
        QString path;
        // A function and not a task, so building the list sends nothing; the request starts when
        // the test calls it.
        std::function<QCoro::Task<std::optional<qsizetype>>()> read;
    };

    QList<ServiceRead> serviceReads() const {
        // Captured by reference in the functions below, which is sound because the catalogue is a
        // member and outlives them. The ids are captured by value, since the variables here are
        // gone once the list is returned.
        ApiCatalogue& a = *m_api;
        const QString s = m_serverId;
        const QString ch = m_channelId;
        const QString me = m_account.id;
        const QString server = QStringLiteral("/api/servers/") + s;
        return {
            {"servers", "/api/servers",
             [&a] {
                 return recordsRead(a.serverApi.getAll());
             }},
            {"server", server,
             [&a, s] {
                 return recordsRead(a.serverApi.getServer(s));
             }},
            {"channels", server + "/channels",
             [&a, s] {
                 return recordsRead(a.serverApi.getChannels(s));
             }},
            {"categories", server + "/channels/categories",
             [&a, s] {
                 return recordsRead(a.serverApi.getChannelCategories(s));
             }},
            {"members", server + "/members",
             [&a, s] {
                 return recordsRead(a.serverApi.getMembers(s));
             }},
            {"member directory", server + "/members/directory",
             [&a, s] {
                 // The directory answers with an object that holds the page, so it counts as one
                 // record however many members it has.
                 return recordsRead(a.serverApi.getMemberDirectoryPage(s));
             }},
            {"roles", server + "/roles",
             [&a, s] {
                 return recordsRead(a.serverApi.getRoles(s));
             }},
            {"read states", server + "/read-states",
             [&a, s] {
                 return recordsRead(a.serverApi.getChannelReadStates(s));
             }},
            {"voice state", server + "/voice-state",
             [&a, s] {
                 return recordsRead(a.serverApi.getVoiceState(s));
             }},
            {"commands", server + "/commands",
             [&a, s] {
                 return recordsRead(a.serverApi.getCommands(s));
             }},
            {"channel permissions", server + "/channels/" + ch + "/permissions",
             [&a, s, ch] {
                 return recordsRead(a.serverApi.getChannelPermissions(s, ch));
             }},
            {"messages", "/api/channels/" + ch + "/messages",
             [&a, ch] {
                 return recordsRead(a.messageApi.getMessages(ch));
             }},
            {"read state", "/api/channels/" + ch + "/read-state",
             [&a, ch] {
                 return recordsRead(a.messageApi.getReadState(ch));
             }},
            {"own user", "/api/users/me",
             [&a] {
                 return recordsRead(a.userApi.getMe());
             }},
            {"profile", "/api/users/" + me + "/profile",
             [&a, me] {
                 return recordsRead(a.userApi.getProfileSummary(me));
             }},
            {"note", "/api/users/" + me + "/note",
             [&a, me] {
                 return recordsRead(a.userApi.getNote(me));
             }},
            {"friends", "/api/friends",
             [&a] {
                 return recordsRead(a.friendsApi.getOverview());
             }},
            {"conversations", "/api/conversations",
             [&a] {
                 return recordsRead(a.conversationApi.getAll());
             }},
        };
    }

    QString token() const { return m_account.accessToken; }

    // Members are destroyed in reverse order, so the catalogue goes first, then the client it was
    // built on, and the service last.
    parlevo::test::DevServiceProcess m_service;
    std::unique_ptr<parlevo::test::HubHarness> m_client;
    std::unique_ptr<ApiCatalogue> m_api;
    parlevo::test::DevServiceProcess::Account m_account;
    // Filled by initTestCase(). An empty id here would still give a path, just the wrong one,
    // which is why both ids are read from checked answers.
    QString m_serverId;
    QString m_channelId;
};

// No windows are needed, but the event loop behind waitFor() is, and this macro creates the core
// application that provides it.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_core_records.moc"
