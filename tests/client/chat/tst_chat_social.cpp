#include "client/chat/ChatContext.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/Workspace.h"
#include "client/chat/conversations/ConversationChat.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/chat/social/OwnPresence.h"
#include "client/chat/social/PeopleModel.h"
#include "client/chat/social/PresencePreferenceStore.h"
#include "client/chat/social/ProfileCard.h"
#include "client/chat/social/Relationship.h"
#include "client/chat/social/SocialStore.h"
#include "client/core/AppContext.h"
#include "client/core/ToastStore.h"
#include "client/core/api/AuthResponse.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"
#include "tests/client/core/DevServiceProcess.h"
#include "tests/client/desktop/FakeDesktopHost.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace parlevo;
using chat::PeopleModel;
using chat::Relation;
using chat::SearchOffer;
using core::PresenceStatus;
using Hub = core::RealtimeStore::HubConnectionStatus;

namespace {

// One client of its own (presence record included), signed in when given
// an account; its workspace starts on request.
struct Person {
    // Members are destroyed in reverse order: the workspace first, then the chat, which was given
    // a reference to the context, then the context, and the folder with their files last. Keep
    // this order when adding one.
    QTemporaryDir folder;
    std::unique_ptr<core::AppContext> context;
    std::unique_ptr<chat::ChatContext> chat;
    std::unique_ptr<chat::Workspace> workspace;
    // Stays empty for a client built without an account.
    QString id;

    explicit Person(const QUrl& origin,
                    const std::optional<test::DevServiceProcess::Account>& account = {},
                    desktop::DesktopHost* host = nullptr) {
        core::AppContext::Options options;
        options.serviceOrigin = origin;
        options.desktopHost = host;
        options.settingsPath = folder.filePath(QStringLiteral("settings.json"));
        options.credentials = std::make_unique<core::FileCredentialStore>(
            folder.filePath(QStringLiteral("session.json")));
        context = std::make_unique<core::AppContext>(std::move(options));
        chat = std::make_unique<chat::ChatContext>(
            *context, chat::ChatContext::Options{folder.filePath(QStringLiteral("presence.json"))});
        if (account) {
            id = account->id;
            const QJsonObject auth{{QStringLiteral("user"), account->user},
                                   {QStringLiteral("accessToken"), account->accessToken},
                                   {QStringLiteral("refreshToken"), account->refreshToken}};
            context->storedSession().save(
                account->accessToken, account->refreshToken,
                QString::fromUtf8(QJsonDocument(account->user).toJson(QJsonDocument::Compact)));
            context->session().setAuth(*core::AuthResponse::fromJson(auth));
        }
        workspace = chat->createWorkspace();
    }

    // Runs the event loop until the start has finished, so the lines after it can rely on what the
    // start has loaded.
    void start() { QCoro::waitFor(workspace->start()); }
    chat::SocialStore& social() const { return chat->social(); }
    QString lastToast() const {
        const auto& toasts = context->toasts().toasts();
        // With no toast yet this is an empty string, so a comparison with an expected message
        // fails plainly instead of reading past the list.
        return toasts.isEmpty() ? QString() : toasts.last().message;
    }
    // Expected messages come from the client's own localizer, so the cases do not depend on the
    // wording or the interface language.
    QString text(const char* key, const QVariantMap& parameters = {}) const {
        return context->localizer().translate(QString::fromLatin1(key), parameters);
    }
};

core::FriendEntry friendEntry(const QString& id, const QString& name, PresenceStatus status) {
    core::FriendEntry entry;
    entry.userId = id;
    // The username is the display name in lower case, "Bob" becoming "bob";
    // friendRowsFollowChanges relies on the two being different.
    entry.username = name.toLower();
    entry.displayName = name;
    entry.status = status;
    return entry;
}

// Read in row order, so the comparisons check the sorting too.
QStringList namesIn(const PeopleModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row).data(PeopleModel::NameRole).toString();
    return names;
}

PresenceStatus presenceIn(const PeopleModel& model, const QString& userId) {
    const int row = model.rowOf(userId);
    // Someone who is not in the list reads as offline, so only a comparison with another status
    // also proves that the row is there.
    return row < 0 ? PresenceStatus::Offline
                   : static_cast<PresenceStatus>(
                         model.index(row).data(PeopleModel::PresenceRole).toInt());
}

} // namespace

class TestSocial : public QObject {
    Q_OBJECT

    test::DevServiceProcess service{true};

    // Two accounts that are friends on the service already.
    void befriend(const test::DevServiceProcess::Account& a,
                  const test::DevServiceProcess::Account& b) {
        // Each side sends the other a request, and the second one meets the first and makes them
        // friends. Dividing by 100 accepts any success code: 200 and 201 both give 2.
        QCOMPARE(service.call("POST", "/api/friends/requests", QJsonObject{{"targetUserId", b.id}},
                              a.accessToken)
                         .status /
                     100,
                 2);
        QCOMPARE(service.call("POST", "/api/friends/requests", QJsonObject{{"targetUserId", a.id}},
                              b.accessToken)
                         .status /
                     100,
                 2);
    }

private slots:
    void initTestCase() { QVERIFY(service.start()); }

    // Friends sort by presence (online, away, busy, offline), then by name in
    // the interface language; a presence the client does not know is
    // offline.
    void friendOrder_data() {
        QTest::addColumn<QStringList>("friends");
        QTest::addColumn<QStringList>("order");
        // The service's words differ from the labels: "idle" is away and "dnd" is busy. Cy
        // (online) therefore precedes Bo (idle), Amy (dnd) and Zed (offline), the reverse of the
        // input.
        QTest::newRow("presence first")
            << QStringList{"Zed:offline", "Amy:dnd", "Bo:idle", "Cy:online"}
            << QStringList{"Cy", "Bo", "Amy", "Zed"};
        // All four are online, so the name alone decides. The accent and the case do not push
        // Émile behind eve, and digits compare as numbers: 9 comes before 10, where plain text
        // order would put "user10" first.
        QTest::newRow("then name, numbers by value")
            << QStringList{"user10:online", "user9:online", "Émile:online", "eve:online"}
            << QStringList{"Émile", "eve", "user9", "user10"};
        // "away" is not a status word the client knows, so Al counts as offline. He ties with Bea
        // there and precedes her by name, behind Cal, who is online.
        QTest::newRow("unknown presence is offline")
            << QStringList{"Al:away", "Bea:offline", "Cal:online"}
            << QStringList{"Cal", "Al", "Bea"};
    }
    void friendOrder() {
        QFETCH(QStringList, friends);
        QFETCH(QStringList, order);
        // No account and no service are needed: the overview is applied by hand, and the list
        // sorts itself from that.
        Person offline(QUrl("http://127.0.0.1:9"));
        core::FriendsOverview overview;
        for (const QString& line : friends) {
            const QStringList parts = line.split(u':');
            // Built through fromJson rather than field by field, so the reading of the status word
            // is tested along with the order.
            overview.friends.append(
                *core::FriendEntry::fromJson(QJsonObject{{"userId", parts[0]},
                                                         {"username", parts[0].toLower()},
                                                         {"displayName", parts[0]},
                                                         {"status", parts[1]}}));
        }
        offline.social().applyOverview(overview);
        QCOMPARE(namesIn(*offline.social().friendsModel()), order);
    }

    void ownStatus_data() {
        QTest::addColumn<PresenceStatus>("preference");
        QTest::addColumn<Hub>("hub");
        QTest::addColumn<PresenceStatus>("told");
        QTest::newRow("connected") << PresenceStatus::Dnd << Hub::Connected << PresenceStatus::Dnd;
        QTest::newRow("reconnecting keeps the choice")
            << PresenceStatus::Idle << Hub::Connecting << PresenceStatus::Idle;
        // A lost connection outranks the choice: even Online is told as offline, since nobody can
        // be reached through it.
        QTest::newRow("disconnected")
            << PresenceStatus::Online << Hub::Disconnected << PresenceStatus::Offline;
        QTest::newRow("failed") << PresenceStatus::Dnd << Hub::Error << PresenceStatus::Offline;
    }
    void ownStatus() {
        QFETCH(PresenceStatus, preference);
        QFETCH(Hub, hub);
        QFETCH(PresenceStatus, told);
        // The choice itself is only an input here; what others are told is derived from it and the
        // connection's state, so a reconnect can bring the choice back.
        QCOMPARE(chat::effectiveOwnStatus(preference, hub), told);
    }

    // What a search result offers, by where the user stands with the person.
    void searchOffers_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("withFriendship");
        QTest::addColumn<bool>("withConversation");
        QTest::addColumn<SearchOffer>("offer");
        QTest::newRow("stranger") << "none" << false << false << SearchOffer::SendRequest;
        QTest::newRow("rejected may ask again")
            << "rejected" << false << false << SearchOffer::SendRequest;
        // A state word the client does not know is treated like no relationship, so the person can
        // still be asked.
        QTest::newRow("unknown state") << "pals" << false << false << SearchOffer::SendRequest;
        QTest::newRow("blocked") << "blocked" << false << false << SearchOffer::Blocked;
        QTest::newRow("incoming") << "incoming" << true << false << SearchOffer::AnswerRequest;
        // Answering needs the friendship's id. Without one there is nothing to accept or decline,
        // so the offer falls back to sending a request.
        QTest::newRow("incoming without id asks back")
            << "incoming" << false << false << SearchOffer::SendRequest;
        QTest::newRow("outgoing") << "outgoing" << true << false << SearchOffer::CancelRequest;
        // For friends the known conversation decides: with an id it can be opened, without one it
        // has to be started.
        QTest::newRow("friend, talked before")
            << "friends" << false << true << SearchOffer::OpenConversation;
        QTest::newRow("friend, never talked")
            << "friends" << false << false << SearchOffer::StartConversation;
    }
    void searchOffers() {
        QFETCH(QString, state);
        QFETCH(bool, withFriendship);
        QFETCH(bool, withConversation);
        QFETCH(SearchOffer, offer);
        QJsonObject json{{"userId", "u1"}, {"username", "u"}, {"relationshipState", state}};
        // The key is left out rather than set to an empty string, which is how a missing id
        // reaches the reader.
        if (withFriendship)
            json.insert("friendshipId", "f1");
        const auto result = core::UserSearchResult::fromJson(json);
        // The entry is passed for strangers as well. The offer follows the result's state, and the
        // entry matters only for friends, through its conversation id.
        core::FriendEntry entry = friendEntry("u1", "U", PresenceStatus::Online);
        if (withConversation)
            entry.directConversationId = "d1";
        QCOMPARE(chat::searchOfferFor(*result, &entry), offer);
    }

    // The overview is newer than a search: a result follows it.
    void searchResultsFollowTheOverview() {
        using State = core::RelationshipState;
        // The search result claims an outgoing request "f1"; each step below lets the overview
        // overrule that claim.
        const auto result = *core::UserSearchResult::fromJson(QJsonObject{
            {"userId", "u1"}, {"relationshipState", "outgoing"}, {"friendshipId", "f1"}});
        core::FriendsOverview overview;
        // The empty overview knows no such request, so the result falls back to None: an outgoing
        // request that has since been withdrawn must not linger in the results.
        QCOMPARE(chat::withOverview(result, overview).relationshipState, State::None);
        overview.incomingRequests = {{"f9", "", {"u1"}}};
        const core::UserSearchResult asked = chat::withOverview(result, overview);
        QCOMPARE(asked.relationshipState, State::Incoming);
        // The id is replaced along with the state. Keeping "f1" would aim an answer at the wrong
        // request.
        QCOMPARE(asked.friendshipId.value_or(""), "f9");
        // The incoming request stays in the overview from here on, so this step and the block
        // below also show that a friendship and a block each win over a request.
        overview.friends = {friendEntry("u1", "U", PresenceStatus::Online)};
        QCOMPARE(chat::withOverview(result, overview).relationshipState, State::Friends);
        overview.friends.clear();
        overview.blockedUsers = {{"u1"}};
        QCOMPARE(chat::withOverview(result, overview).relationshipState, State::Blocked);
    }

    void searchQueriesAndSharedServers() {
        // The length is counted after trimming: " a " leaves one character, too short for a query,
        // while "  ab " leaves two, which is enough.
        QVERIFY(!chat::searchQueryOf(" a "));
        QCOMPARE(chat::searchQueryOf("  ab ").value_or(""), "ab");
        QCOMPARE(chat::sharedServerLabel({}), "Ortak sunucu yok");
        QCOMPARE(chat::sharedServerLabel({"A"}), "A");
        QCOMPARE(chat::sharedServerLabel({"A", "B"}), "A ve B");
        // Two names are spelled out and the rest is counted: of three servers, A and B are named
        // and 3 - 2 leaves "+1".
        QCOMPARE(chat::sharedServerLabel({"A", "B", "C"}), "A, B +1");
    }

    // The choice outlives the client; anything unknown reads as online and
    // sign-out forgets it.
    void presencePreferenceIsKept() {
        QTemporaryDir folder;
        const QString path = folder.filePath("presence.json");
        {
            // The inner block ends this store's life before a second one reads the same path, so
            // the choice can only have come from the file.
            chat::PresencePreferenceStore store(path);
            // There is no file yet, and a missing choice reads as online.
            QCOMPARE(store.preference(), PresenceStatus::Online);
            store.setPreference(PresenceStatus::Dnd);
        }
        chat::PresencePreferenceStore again(path);
        QCOMPARE(again.preference(), PresenceStatus::Dnd);
        // The spy is attached after the file has been read, so the one signal counted below comes
        // from reset().
        QSignalSpy changed(&again, &chat::PresencePreferenceStore::preferenceChanged);
        again.reset();
        // Resetting removes the file itself, so a later client finds no trace of the choice.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(again.preference(), PresenceStatus::Online);
        QCOMPARE(changed.size(), 1);

        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // Valid JSON with the expected key but an unknown status word, which must fall back to
        // online rather than be passed on.
        garbage.write(R"({"presencePreference":"away"})");
        // Closing writes out the buffered text, which the store on the next line has to read.
        garbage.close();
        QCOMPARE(chat::PresencePreferenceStore(path).preference(), PresenceStatus::Online);
    }

    // The tray shows the session and the presence choice, and its entries
    // act on them: a presence picked there is the user's choice, told to
    // the service; its sign-out signs out.
    void theTrayFollowsAndActs() {
        FakeDesktopHost host;
        const auto account = service.signUp("trayuser");
        Person person(service.origin(), account, &host);
        const auto lastSync = [&host] {
            for (auto it = host.invocations.crbegin(); it != host.invocations.crend(); ++it)
                if (it->first == u"sync_tray_menu_state")
                    return it->second;
            return QJsonObject();
        };
        const auto synced = [](bool signedIn, const char* presence) {
            return QJsonObject{{"isAuthenticated", signedIn}, {"presencePreference", presence}};
        };
        QCOMPARE(lastSync(), synced(true, "online"));

        emit host.trayActionReceived({{"kind", "setPresence"}, {"presence", "dnd"}});
        QCOMPARE(lastSync(), synced(true, "dnd"));
        QTRY_VERIFY(!person.chat->presence().isSaving());
        QCOMPARE(person.chat->presencePreference().preference(), PresenceStatus::Dnd);
        // The service took it: no failure was told.
        QVERIFY(person.context->toasts().toasts().isEmpty());

        emit host.trayActionReceived({{"kind", "logout"}, {"presence", QJsonValue()}});
        QTRY_VERIFY(!person.context->session().isAuthenticated());
        QTRY_COMPARE(lastSync(), synced(false, "online"));
    }

    // A presence or profile change is one row's change (and a move when the
    // order changes), never a reset of the list.
    void friendRowsFollowChanges() {
        Person offline(QUrl("http://127.0.0.1:9"));
        chat::SocialStore& social = offline.social();
        PeopleModel& friends = *social.friendsModel();
        // The tester listens to the model's signals and checks that rows and indexes stay
        // consistent through each change; a violation fails this test.
        QAbstractItemModelTester tester(&friends,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        core::FriendsOverview overview;
        overview.friends = {friendEntry("a", "Ada", PresenceStatus::Online),
                            friendEntry("b", "Bob", PresenceStatus::Offline),
                            friendEntry("c", "Cy", PresenceStatus::Offline)};
        social.applyOverview(overview);
        // Only Ada counts here; the two offline friends do not.
        QCOMPARE(social.onlineFriendCount(), 1);
        // The spies are attached after the first fill, so they count only what the single changes
        // below cause.
        QSignalSpy resets(&friends, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&friends, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&friends, &QAbstractItemModel::dataChanged);

        // Going from offline to idle lifts Cy over Bob: Ada, Bob, Cy becomes Ada, Cy, Bob. The
        // model must report that as one move and one data change, so a view keeps its rows and its
        // scroll position.
        social.updateFriendStatus("c", PresenceStatus::Idle);
        QCOMPARE(namesIn(friends), (QStringList{"Ada", "Cy", "Bob"}));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(changes.size(), 1);
        // The third argument of dataChanged is the list of changed roles; a view bound to the
        // presence refreshes because its role is named there.
        QVERIFY(changes.first().at(2).value<QList<int>>().contains(PeopleModel::PresenceRole));
        // An idle friend counts as online, so the total rises from 1 to 2.
        QCOMPARE(social.onlineFriendCount(), 2);

        changes.clear();
        // Bob becomes Bea but stays offline, and as the only offline friend keeps the last row;
        // the update is one data change.
        social.updateUserProfile({"b", "Bea", QString("pic"), std::nullopt});
        QCOMPARE(namesIn(friends), (QStringList{"Ada", "Cy", "Bea"}));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(friends.index(2).data(PeopleModel::AvatarUrlRole).toString(), "pic");
        // The username keeps its old value: a new display name must not be copied into it.
        QCOMPARE(friends.index(2).data(PeopleModel::UsernameRole).toString(), "bob");

        social.removeFriend("a");
        QCOMPARE(namesIn(friends), (QStringList{"Cy", "Bea"}));
        // A reset would rebuild the whole list in a view, so none may have come from any of the
        // changes above.
        QCOMPARE(resets.size(), 0);
    }

    // Where the user stands with a person: a block either way comes before a
    // friendship, which comes before a request.
    void relations_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<Relation>("relation");
        QTest::addColumn<QString>("friendshipId");
        // A friend's row expects no id: only a pending request has one to act on.
        QTest::newRow("friend") << "f" << Relation::Friend << QString();
        QTest::newRow("incoming") << "i" << Relation::Incoming << "r-in";
        QTest::newRow("outgoing") << "o" << Relation::Outgoing << "r-out";
        // This person is in the friends and in the blocked list of the overview below, and the
        // block has to win.
        QTest::newRow("blocked, though a friend") << "b" << Relation::Blocked << QString();
        // The overview holds the request "r-x" from this person as well. The block hides it, so no
        // id may be handed out that would invite an answer.
        QTest::newRow("blocked by them, with a request") << "x" << Relation::BlockedBy << QString();
        QTest::newRow("stranger") << "s" << Relation::None << QString();
    }
    void relations() {
        QFETCH(QString, userId);
        QFETCH(Relation, relation);
        QFETCH(QString, friendshipId);
        const auto request = [](const QString& id, const QString& user) {
            core::FriendRequest r;
            r.friendshipId = id;
            r.user.userId = user;
            return r;
        };
        const auto person = [](const QString& user) {
            core::BlockedUserEntry entry;
            entry.userId = user;
            return entry;
        };
        // One overview serves all the rows of the table; only the person asked about changes, so
        // each row also checks that the other entries do not leak into its answer.
        core::FriendsOverview overview;
        overview.friends = {friendEntry("f", "Fay", PresenceStatus::Online),
                            friendEntry("b", "Bo", PresenceStatus::Online)};
        overview.incomingRequests = {request("r-in", "i"), request("r-x", "x")};
        overview.outgoingRequests = {request("r-out", "o")};
        overview.blockedUsers = {person("b")};
        overview.blockedByUsers = {person("x")};
        // Relation and id are compared together, since a correct relation with another person's
        // request id would still be wrong.
        QCOMPARE(chat::relationTo(overview, userId),
                 (chat::PersonRelation{relation, friendshipId}));
    }

    // The relationship object follows the overview and the flows for its
    // person; request rows say when the request came.
    void aRelationshipFollowsTheGraph() {
        Person offline(QUrl("http://127.0.0.1:9"));
        chat::SocialStore& social = offline.social();
        chat::Relationship relationship;
        // Attached before anything is set. The count of 1 below therefore also shows that choosing
        // the store and the person caused no signal while the state stayed None.
        QSignalSpy changes(&relationship, &chat::Relationship::changed);
        relationship.setSocial(&social);
        relationship.setUserId("i");
        QCOMPARE(relationship.state(), chat::Relationship::State::None);
        core::FriendsOverview overview;
        core::FriendRequest request;
        request.friendshipId = "r-in";
        request.createdAt = "2026-03-04T09:05:00Z";
        request.user.userId = "i";
        request.user.username = "vera";
        request.user.displayName = "vera";
        overview.incomingRequests = {request};
        social.applyOverview(overview);
        QCOMPARE(relationship.state(), chat::Relationship::State::Incoming);
        QCOMPARE(relationship.friendshipId(), "r-in");
        QCOMPARE(changes.size(), 1);
        // Applying the same overview again changes nothing for this person, so listeners must not
        // be woken a second time.
        social.applyOverview(overview);
        QCOMPARE(changes.size(), 1);

        const PeopleModel& incoming = *social.incomingModel();
        // The initial is the upper-case first letter of the display name: "vera" gives "V".
        QCOMPARE(incoming.index(0).data(PeopleModel::InitialRole).toString(), "V");
        const QString since = incoming.index(0).data(PeopleModel::SinceTextRole).toString();
        QVERIFY(!since.isEmpty());
        // The text has to be a formatted time rather than the raw stamp; its exact form is left
        // open, as it depends on language and time zone.
        QVERIFY(since != request.createdAt);

        // Accepting fails here (nobody answers), but runs for the person
        // while it does.
        social.acceptRequest("r-in");
        // The call returns while the request is still running, so the action is visible at once; a
        // button can be held back by it.
        QCOMPARE(relationship.busyAction(), "accept");
        // A failure has to clear the action as well, or the person would stay busy for good.
        QTRY_COMPARE(relationship.busyAction(), QString());
        // The request is still there after the failure, so the user can try again.
        QCOMPARE(relationship.state(), chat::Relationship::State::Incoming);
    }

    // A request sent from the search, accepted on the other side, and both
    // friend lists following live; the new friend's presence choice reaches
    // the other list as one row change, and the profile shows what they
    // share.
    void friendRequestSentAcceptedAndShownLive() {
        Person ann(service.origin(), service.signUp("annie"));
        Person bob(service.origin(), service.signUp("bobby"));
        ann.start();
        bob.start();
        chat::SocialStore& annSocial = ann.social();
        chat::SocialStore& bobSocial = bob.social();
        QAbstractItemModelTester tester(annSocial.friendsModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // One character is below the minimum for a query, and the store says so instead of
        // searching.
        annSocial.setSearchText("b");
        QVERIFY(annSocial.searchTooShort());
        annSocial.setSearchText(" bobby ");
        QCOMPARE(annSocial.searchQuery(), "bobby");
        PeopleModel& results = *annSocial.searchModel();
        // The answer comes from the service a moment later, so the row is awaited before its offer
        // is read.
        QTRY_VERIFY(results.rowOf(bob.id) >= 0);
        // Reads the offer afresh from the row on each call, so the same helper serves immediate
        // checks and polling ones. The person must be in the results.
        const auto offerOf = [&results](const QString& userId) {
            const int row = results.rowOf(userId);
            return static_cast<PeopleModel::Offer>(
                results.index(row).data(PeopleModel::OfferRole).toInt());
        };
        QCOMPARE(offerOf(bob.id), PeopleModel::Offer::SendRequest);

        QVERIFY(QCoro::waitFor(annSocial.sendFriendRequest(bob.id)));
        QCOMPARE(ann.lastToast(), ann.text("social.toast.friendRequestSent"));
        QCOMPARE(annSocial.outgoingCount(), 1);
        // No new search was made: the row in the results turns from asking to cancelling because
        // the overview now holds the request.
        QCOMPARE(offerOf(bob.id), PeopleModel::Offer::CancelRequest);
        // Bob did nothing for this; his client learns of the request through its live connection,
        // hence the wait.
        QTRY_COMPARE(bobSocial.incomingCount(), 1);
        // Bob takes the id from his own row, as the interface would, which also proves that the
        // row carries it.
        const QString friendshipId =
            bobSocial.incomingModel()->index(0).data(PeopleModel::FriendshipIdRole).toString();

        QVERIFY(QCoro::waitFor(bobSocial.acceptFriendRequest(friendshipId)));
        QCOMPARE(bobSocial.friendCount(), 1);
        QCOMPARE(bob.lastToast(), bob.text("social.toast.friendRequestAccepted"));
        // The conversation with the new friend opens: they have not talked,
        // so Ann is the person the first message goes to.
        QCOMPARE(bob.chat->navigation().activeWorkspace(), chat::NavigationStore::kFriends);
        // Only a draft contact is set at this point; the conversation itself has yet to begin.
        QCOMPARE(bob.chat->conversations().draftContactMap().value("userId").toString(), ann.id);
        QTRY_COMPARE(annSocial.friendCount(), 1);
        // The outgoing request must leave the list in the same step that brings the friend, so it
        // is checked without waiting.
        QCOMPARE(annSocial.outgoingCount(), 0);
        QTRY_COMPARE(offerOf(bob.id), PeopleModel::Offer::StartConversation);

        // Attached once Bob is in the list, so it watches just the presence change that follows.
        QSignalSpy resets(annSocial.friendsModel(), &QAbstractItemModel::modelReset);
        QVERIFY(QCoro::waitFor(bob.chat->presence().setPresence(PresenceStatus::Dnd)));
        QCOMPARE(bob.chat->presence().statusName(), "dnd");
        QTRY_COMPARE(presenceIn(*annSocial.friendsModel(), bob.id), PresenceStatus::Dnd);
        QCOMPARE(resets.size(), 0);

        // Ann's profile of Bob: friends, both demo servers shared; the note
        // is saved trimmed when the dialog closes, and kept.
        chat::ProfileCard& profile = *ann.workspace->profile();
        profile.openProfile(bob.id);
        // The profile and the private note load separately, and both must be done: the note is
        // edited and compared further down.
        QTRY_VERIFY(!profile.isLoading() && !profile.isNoteLoading());
        QVERIFY(profile.isFriend());
        QVERIFY(profile.canMessage());
        QCOMPARE(profile.mutualServers().size(), 2);
        QCOMPARE(profile.statusName(), "dnd");
        QCOMPARE(profile.initial(), "B");
        // Opened outside a server: the friendship with its date, no role
        // colour in the header.
        QCOMPARE(profile.badges().size(), 1);
        QVERIFY(profile.badges().first().startsWith(ann.text("profile.badge.friend")));
        // The badge starts with the plain label but is longer than it, which is where the date
        // stands; the date itself is not pinned.
        QVERIFY(profile.badges().first() != ann.text("profile.badge.friend"));
        QCOMPARE(profile.headerColour(), "#5865f2");
        QVERIFY(profile.roles().isEmpty());
        profile.editNote(QString(600, u'x'));
        // 600 characters go in and 512 remain: the note is cut at its limit rather than refused.
        QCOMPARE(profile.noteLength(), 512);
        profile.editNote("  met at the launch  ");
        // Closing saves the note, and waiting for it matters: the profile is opened again at once
        // and has to read the saved text.
        QCoro::waitFor(profile.closeProfile());
        QVERIFY(!profile.isOpen());
        profile.openProfile(bob.id);
        QTRY_VERIFY(!profile.isNoteLoading());
        // The spaces around the text are gone and none of the 600 letters returns: what counts is
        // the last edit before closing.
        QCOMPARE(profile.note(), "met at the launch");
        QCoro::waitFor(profile.closeProfile());

        // The dock's avatar: the user's own profile, in the open server.
        ann.workspace->openOwnProfile();
        QTRY_VERIFY(!profile.isLoading());
        QVERIFY(profile.isSelf());
        // Opening one's own profile carries the active server along, unlike the profile opened by
        // id above.
        QCOMPARE(profile.serverId(), ann.workspace->activeServerId());
        QVERIFY(!profile.canMessage());
    }

    // Choosing a presence while the live connection is down sends offline
    // and keeps the choice; the connection publishes the choice when it
    // comes up.
    void aChoiceMadeOfflineIsPublishedOnConnect() {
        const auto cleo = service.signUp("cleo");
        const auto dave = service.signUp("dave");
        // They become friends before either client exists, so the watcher's first load already
        // contains the chooser.
        befriend(cleo, dave);
        Person watcher(service.origin(), dave);
        // The watcher is connected before the chooser, so that the chooser's status reaches it as
        // a live change and not with the first load.
        watcher.start();
        Person chooser(service.origin(), cleo);
        // The chooser's workspace has not been started, so there is no live connection at this
        // moment, yet setting the choice succeeds.
        QVERIFY(QCoro::waitFor(chooser.chat->presence().setPresence(PresenceStatus::Idle)));
        QCOMPARE(chooser.chat->presencePreference().preference(), PresenceStatus::Idle);
        // Two values are kept apart: the preference holds Idle, while the user's status in the
        // session is what others were told, Offline.
        QCOMPARE(chooser.context->session().user()->status, PresenceStatus::Offline);
        QCOMPARE(chooser.chat->presence().statusName(), "offline");

        QCOMPARE(presenceIn(*watcher.social().friendsModel(), cleo.id), PresenceStatus::Offline);
        chooser.start();
        // Checked without waiting: once the start has finished, the connection is up and the kept
        // choice applies again.
        QCOMPARE(chooser.chat->presence().statusName(), "idle");
        // No second setPresence() was called, so the status the watcher sees can only come from
        // the choice made earlier.
        QTRY_COMPARE(presenceIn(*watcher.social().friendsModel(), cleo.id), PresenceStatus::Idle);
    }

    // A block ends the friendship on both sides at once and the service then
    // refuses a conversation with the person; the refusal reloads the
    // friends lists and the first message stays in the composer.
    void aBlockRemovesTheFriendAndRefusesConversations() {
        const auto carl = service.signUp("carl");
        const auto dora = service.signUp("dora");
        befriend(carl, dora);
        Person blocker(service.origin(), carl);
        Person blocked(service.origin(), dora);
        blocker.start();
        blocked.start();
        // Both lists must hold the friend first, or the zero counts after the block would mean
        // nothing.
        QCOMPARE(blocker.social().friendCount(), 1);
        QCOMPARE(blocked.social().friendCount(), 1);

        // The place picks the wording of the toast: from a page it names the person, from the
        // settings it uses the settings' own message.
        QVERIFY(QCoro::waitFor(blocker.social().setBlocked(dora.id, "Dora", true,
                                                           chat::SocialStore::BlockPlace::Page)));
        QCOMPARE(blocker.lastToast(), blocker.text("app.page.blocked", {{"name", "Dora"}}));
        QCOMPARE(blocker.social().friendCount(), 0);
        QVERIFY(blocker.social().hasBlocked(dora.id));
        // Row 0, as this is the only person blocked.
        QCOMPARE(blocker.social().blockedModel()->rowOf(dora.id), 0);
        // The blocked side learns of it from the service, so its list is awaited while the
        // blocker's was checked directly.
        QTRY_COMPARE(blocked.social().friendCount(), 0);

        chat::ConversationStore& conversations = blocked.chat->conversations();
        conversations.openDirectMessageWith(carl.id);
        // Opening the conversation creates only a draft. The service is first asked when a message
        // is sent, which is where the refusal appears.
        QVERIFY(conversations.hasDraftContact());
        chat::ConversationChat& view = *blocked.workspace->conversation();
        QVERIFY(view.isDraft());
        view.textEdited("  are you there?  ");
        // Attached just before sending, so the reload that followed the block is not counted as
        // the one caused by the refusal.
        QSignalSpy reloads(&blocked.social(), &chat::SocialStore::overviewChanged);
        // A refused message resolves to false; it is an ordinary result here.
        QVERIFY(!QCoro::waitFor(view.sendMessage()));
        QCOMPARE(blocked.lastToast(), blocked.text("errors.api.messages.direct_message_blocked"));
        // The text is back in the composer in its trimmed form, so the user does not lose what was
        // written.
        QCOMPARE(view.composerText(), "are you there?");
        // The refusal leaves no half-made conversation in the list, and the view stays a draft.
        QCOMPARE(conversations.rowCount(), 0);
        QVERIFY(view.isDraft());
        // Waited for, since the lists are reloaded with a request of their own after the refusal.
        QTRY_VERIFY(!reloads.isEmpty());

        // Unblocking from the settings thanks in the settings' words.
        QVERIFY(QCoro::waitFor(blocker.social().setBlocked(
            dora.id, "Dora", false, chat::SocialStore::BlockPlace::Settings)));
        QCOMPARE(blocker.lastToast(), blocker.text("settings.toast.unblockSuccess"));
        QCOMPARE(blocker.social().blockedCount(), 0);
    }

    // The direct-message setting takes the service's answer.
    void directMessagesFromNonFriends() {
        // This client is never started: the setting travels by a plain request and needs no live
        // connection.
        Person erin(service.origin(), service.signUp("erin"));
        chat::SocialStore& social = erin.social();
        // The setting is on for a new account, so the switch below turns it off, and the expected
        // message follows from that direction.
        QVERIFY(social.allowDirectMessagesFromNonFriends());
        QVERIFY(QCoro::waitFor(social.switchDirectMessagesFromNonFriends()));
        QVERIFY(!social.allowDirectMessagesFromNonFriends());
        // The session's user carries the same setting and must change with it, or the two would
        // disagree within one client.
        QVERIFY(!erin.context->session().user()->allowDirectMessagesFromNonFriends);
        QCOMPARE(erin.lastToast(), erin.text("settings.toast.directMessagesDisabled"));
    }
};

// No window is opened here, so a main without a GUI is enough; it still provides the event loop
// that the waits and the network need.
QTEST_GUILESS_MAIN(TestSocial)
#include "tst_chat_social.moc"
