/*
 * Tests how invite codes are opened and how the server store reacts to hub events, against a test
 * HTTP server with canned replies. answer() picks a reply by path, and init() builds a signed-in
 * client, its workspace and an InviteOpener afresh before each test. The HTTP server object lives
 * as long as the test class, so request counts are compared with a baseline taken inside the test.
 * Hub events are dispatched or emitted directly, and their effect is then read from the store, or
 * from the number of requests they caused.
 */
#include "client/chat/InviteOpener.h"
#include "client/core/ToastStore.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/i18n/Localizer.h"
#include "tests/client/chat/ChatClient.h"
#include "tests/client/core/TestHttpServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTest>

using namespace parlevo;

namespace {

// Wraps a body as a canned reply. Whatever is not an array goes through toObject(), so a plain
// string or number would be sent as an empty object.
test::CannedResponse json(int status, const QJsonValue& body) {
    return {status, body.isArray() ? QJsonDocument(body.toArray()).toJson()
                                   : QJsonDocument(body.toObject()).toJson()};
}

// The first match wins. A path that no branch names gets 200 with an empty array; the member lists
// at /api/servers/<id>/members end up there, because they have four slashes and no branch for
// their ending.
test::CannedResponse answer(const test::RecordedRequest& request) {
    const QString path = request.path;
    if (path == u"/api/invites/good/join")
        return json(200, QJsonObject{{"id", "s1"}, {"name", "Studio"}});
    // The conflict reply carries no server id. The plain invite path below supplies it, which is
    // how the test for this code arrives at s2.
    if (path == u"/api/invites/member/join")
        return json(409, QJsonObject{{"code", "invites.already_member"}, {"message", "raw"}});
    if (path == u"/api/invites/member")
        return json(200, QJsonObject{{"serverId", "s2"}, {"serverName", "Guild"}});
    // One server: the one each invite above leads to.
    if (path.startsWith(u"/api/servers/") && path.count(u'/') == 3) {
        // The leading slash makes section 0 empty, so "/api/servers/s1" splits into "", "api",
        // "servers" and "s1", and the id is section 3.
        const QString serverId = path.section(u'/', 3, 3);
        return json(
            200, QJsonObject{{"id", serverId}, {"name", serverId == u"s1" ? "Studio" : "Guild"}});
    }
    if (path == u"/api/invites/gone/join")
        return json(404, QJsonObject{{"code", "invites.unknown_reason"}, {"message", "raw"}});
    if (path.startsWith(u"/api/servers/") && path.endsWith(u"/channels")) {
        const QString serverId = path.section(u'/', 3, 3);
        // The voice channel comes first by position, so a test that expects the text channel to be
        // active also shows that the first channel is not simply taken.
        return json(200, QJsonArray{QJsonObject{{"id", "voice-" + serverId},
                                                {"serverId", serverId},
                                                {"name", "Lounge"},
                                                {"type", "voice"},
                                                {"position", 0}},
                                    QJsonObject{{"id", "text-" + serverId},
                                                {"serverId", serverId},
                                                {"name", "general"},
                                                {"type", "text"},
                                                {"position", 1}}});
    }
    if (path.endsWith(u"/members/directory"))
        return json(200, QJsonObject{{"members", QJsonArray()}});
    return json(200, QJsonArray());
}

} // namespace

class TestInvites : public QObject {
    Q_OBJECT

    test::TestHttpServer service;
    std::unique_ptr<test::ChatClient> client;
    std::unique_ptr<chat::Workspace> workspace;
    std::unique_ptr<chat::InviteOpener> invites;

    // Expected messages go through the client's own localizer, so the comparisons hold for
    // whichever language it has loaded.
    QString text(const char* key) {
        return client->context->localizer().translate(QString::fromLatin1(key));
    }
    // Needs at least one toast: last() must not be called on an empty list.
    core::ToastStore::Toast lastToast() { return client->context->toasts().toasts().last(); }
    // Runs the event loop until the invite has been handled, so callers can check the stores and
    // toasts on the next line.
    void open(const QString& code) { QCoro::waitFor(invites->openInvite(code)); }

private slots:
    void init() {
        // The handler is set before the client exists, so even the first request after sign-in
        // gets a canned answer.
        service.setHandler(answer);
        client = std::make_unique<test::ChatClient>(service.origin());
        // The access token expires an hour from now, well beyond the length of a test. The user id
        // u1 is the one the presence and mute tests treat as the user's own.
        client->signIn(QJsonObject{{"id", "u1"}, {"username", "ada"}},
                       test::makeToken(QDateTime::currentSecsSinceEpoch() + 3600), "refresh");
        workspace = client->workspace();
        // The opener gets a function instead of a pointer, so it looks up the workspace at the
        // time of the call. A new opener for each test also means no code is remembered from an
        // earlier one.
        invites = std::make_unique<chat::InviteOpener>(*client->context,
                                                       [this] { return workspace.get(); });
    }

    void cleanup() {
        // Torn down in the reverse order of init(): the opener refers to the client's context and
        // reaches the workspace through its lambda, so it has to go first.
        invites.reset();
        workspace.reset();
        client.reset();
    }

    void joinedInviteOpensTheServerOnce() {
        const int before = service.countOf("/api/invites/good/join");
        open("good");
        const chat::ServerStore& servers = client->chat->servers();
        // The join reply names s1, and the channel list fetched for it yields text-s1 as both the
        // active text channel and the active channel.
        QCOMPARE(servers.activeServerIdText(), "s1");
        QCOMPARE(servers.activeTextChannelIdText(), "text-s1");
        QCOMPARE(servers.activeChannelIdText(), "text-s1");
        QCOMPARE(lastToast().type, "success");
        QCOMPARE(lastToast().message, text("app.invite.accepted"));

        open("good"); // the same link again: nothing
        QCOMPARE(service.countOf("/api/invites/good/join"), before + 1);
    }

    void alreadyJoinedInviteOpensTheServerWithANotice() {
        open("member");
        QCOMPARE(client->chat->servers().activeServerIdText(), "s2");
        QVERIFY(client->chat->servers().server("s2"));
        QCOMPARE(lastToast().type, "info");
        QCOMPARE(lastToast().message, text("app.invite.alreadyOpened"));
        // The code stays marked after the run has ended, unlike that of a failed invite, which is
        // released.
        QVERIFY(invites->isInProgress("member"));
    }

    void failedInviteCanBeTriedAgain() {
        const int before = service.countOf("/api/invites/gone/join");
        open("gone");
        QCOMPARE(lastToast().type, "error");
        QCOMPARE(lastToast().message, text("app.invite.openFailed"));
        // Releasing the code is what lets the second attempt send its own request, hence two more
        // requests in the count below.
        QVERIFY(!invites->isInProgress("gone"));
        open("gone");
        QCOMPARE(service.countOf("/api/invites/gone/join"), before + 2);
    }

    // A burst of structure events: one fetch per server for the events of
    // one turn, one more for events during that fetch, none for others.
    void structureEventBurstsCostOneFetchPerServer() {
        open("good");
        const QString channels = QStringLiteral("/api/servers/s1/channels");
        // Taken after the invite was opened, since opening it already fetched these channels once.
        const int before = service.countOf(channels);
        core::HubEventDispatcher& events = client->context->hubEvents();
        const QJsonArray ofS1{QJsonObject{{"serverId", "s1"}}};
        // All four events are dispatched without returning to the event loop, so they belong to
        // one turn and may add only one request.
        for (const char* name : {"ChannelLayoutChanged", "ServerRolesChanged",
                                 "ServerMembersChanged", "ServerUpdated"})
            events.dispatch(QString::fromLatin1(name), ofS1);
        events.dispatch("ChannelLayoutChanged", {QJsonObject{{"serverId", "unknown"}}});
        QTRY_COMPARE(service.countOf(channels), before + 1);

        // While that fetch runs, more events: exactly one fetch follows it.
        events.dispatch("ChannelLayoutChanged", ofS1);
        // The count rises when the request reaches the server, which is the cue for sending the
        // next events.
        QTRY_COMPARE(service.countOf(channels), before + 2);
        events.dispatch("ServerUpdated", ofS1);
        events.dispatch("ServerUpdated", ofS1);
        QTRY_COMPARE(service.countOf(channels), before + 3);
        QCOMPARE(service.countOf("/api/servers/unknown/channels"), 0);
    }

    // The invite menus need the members of every server that offers
    // invites: a list change while fetches run drops their answers and asks
    // again, so no server is left without its members.
    void inviteMembersSurviveAListChangeMidFetch() {
        // fromJson() yields an optional-like result. It is dereferenced unchecked because the id
        // and name are always given here.
        const auto offeringInvites = [](const char* id) {
            return *chat::Server::fromJson(QJsonObject{
                {"id", id}, {"name", id}, {"currentUserPermissions", QJsonArray{"CreateInvites"}}});
        };
        chat::ServerStore& servers = client->chat->servers();
        const int before = service.countOf("/api/servers/m1/members");
        servers.setServers({offeringInvites("m1")});
        servers.addServer(offeringInvites("m2")); // while m1's fetch is on the wire
        // The canned member list is empty, so hasMembers() tells that an answer was stored, not
        // that somebody is in it.
        QTRY_VERIFY(servers.hasMembers("m2"));
        QTRY_VERIFY(servers.hasMembers("m1"));
        // Two requests for m1: the one whose answer was dropped when m2 was added, and the repeat.
        QCOMPARE(service.countOf("/api/servers/m1/members"), before + 2);
    }

    // The presence the hub publishes for the user lands on the user's own
    // entries of the cached member lists, and only there.
    void ownPresenceReachesTheCachedMembers() {
        chat::ServerStore& servers = client->chat->servers();
        servers.setServers({*chat::Server::fromJson(QJsonObject{{"id", "p1"}, {"name", "P"}})});
        servers.setMembers("p1", core::recordsFromJson<core::ServerMember>(QJsonArray{
                                     QJsonObject{{"userId", "u1"}, {"status", "online"}},
                                     QJsonObject{{"userId", "u2"}, {"status", "online"}}}));
        emit client->context->hub().ownMemberStatus("u1", "dnd");
        // Read straight after the signal, with no event loop in between, so the store has to apply
        // the status within the emit.
        const QList<core::ServerMember> members = servers.members("p1");
        QCOMPARE(members.at(0).status, core::PresenceStatus::Dnd);
        QCOMPARE(members.at(1).status, core::PresenceStatus::Online);
    }

    // Hub events about members land on the cached member records: presence
    // and profiles everywhere, the own mute and text mute in their server
    // only, timeouts for whoever they name.
    void memberEventsReachTheServerStore() {
        chat::ServerStore& servers = client->chat->servers();
        servers.setServers({*chat::Server::fromJson(QJsonObject{{"id", "p1"}, {"name", "P"}}),
                            *chat::Server::fromJson(QJsonObject{{"id", "p2"}, {"name", "Q"}})});
        const QJsonArray both{QJsonObject{{"userId", "u1"}, {"displayName", "Me"}},
                              QJsonObject{{"userId", "u2"}, {"displayName", "Two"}}};
        servers.setMembers("p1", core::recordsFromJson<core::ServerMember>(both));
        servers.setMembers("p2", core::recordsFromJson<core::ServerMember>(both));
        core::HubEventDispatcher& events = client->context->hubEvents();
        // A hub call carries a list of arguments; each of these events has one, the payload
        // object.
        const auto send = [&events](const char* name, const QJsonObject& payload) {
            events.dispatch(QString::fromLatin1(name), QJsonArray{payload});
        };
        send("PresenceChanged", {{"userId", "u2"}, {"status", "idle"}});
        send("UserProfileUpdated",
             {{"userId", "u2"}, {"displayName", "Deux"}, {"avatarUrl", "https://a/b.png"}});
        // Neither mute payload names a user: they concern the signed-in one, u1, at index 0. The
        // timeout below does name its user, u2 at index 1.
        send("ServerMuteStateChanged", {{"serverId", "p1"}, {"isMuted", true}});
        send("ServerTextMuteStateChanged", {{"serverId", "p2"}, {"isTextMuted", true}});
        send("ServerTimeoutStateChanged",
             {{"serverId", "p2"}, {"userId", "u2"}, {"timedOutUntil", "2030-01-01T00:00:00Z"}});

        // The two servers mirror each other: p1 has only the mute, p2 only the text mute and the
        // timeout, so an event applied to the wrong server fails one of the passes.
        for (const QString serverId : {"p1", "p2"}) {
            const QList<core::ServerMember> members = servers.members(serverId);
            QCOMPARE(members.at(1).status, core::PresenceStatus::Idle);
            QCOMPARE(members.at(1).displayName, "Deux");
            QCOMPARE(members.at(1).avatarUrl, QString("https://a/b.png"));
            QCOMPARE(members.at(0).isMuted, serverId == "p1");
            QCOMPARE(members.at(0).isTextMuted, serverId == "p2");
            QCOMPARE(members.at(1).timedOutUntil.has_value(), serverId == "p2");
            QVERIFY(!members.at(0).timedOutUntil);
        }
    }

    void deliveriesWhileOneRunsCollapse() {
        const int before = service.countOf("/api/invites/good/join");
        // Both calls are made before either is waited for, so the second arrives while the first
        // is still under way. Both tasks are then awaited, so neither outlives the test.
        auto first = invites->openInvite("good");
        auto second = invites->openInvite("good");
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(service.countOf("/api/invites/good/join"), before + 1);
    }
};

// No window is needed, but the network requests and the waits need the event loop of a core
// application.
QTEST_GUILESS_MAIN(TestInvites)
#include "tst_chat_invites.moc"
