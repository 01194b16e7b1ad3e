#include "client/chat/ChatContext.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/ServerStore.h"
#include "client/chat/Workspace.h"
#include "client/chat/conversations/ConversationChat.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/chat/conversations/ConversationTexts.h"
#include "client/chat/conversations/InboxFilter.h"
#include "client/chat/conversations/InviteCards.h"
#include "client/chat/linkpreview/LinkPreviewResolver.h"
#include "client/chat/messageactions/ReportDialog.h"
#include "client/chat/notifications/NotificationStore.h"
#include "client/chat/reactions/ReactionController.h"
#include "client/chat/social/SocialStore.h"
#include "client/chat/timeline/TimelineModel.h"
#include "client/chat/timeline/TimelineStore.h"
#include "client/core/AppContext.h"
#include "client/core/ToastStore.h"
#include "client/core/api/AuthResponse.h"
#include "client/core/hub/HubClient.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"
#include "tests/client/core/DevServiceProcess.h"
#include "tests/client/core/TestHttpServer.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace parlevo;
using chat::ConversationKind;
using chat::ConversationStore;
using chat::DirectContact;
using chat::InboxFilter;
using chat::InviteCard;
using core::ConversationSummary;
using Conversations = QList<core::ConversationSummary>;

namespace {

// One client of its own, signed in as the user of `user`; its workspace
// starts on request.
struct Person {
    // Members are destroyed in reverse order, and this relies on it: the workspace goes before the
    // chat, the chat before the context it was built on, and the folder last, when nothing uses
    // its files any more.
    QTemporaryDir folder;
    std::unique_ptr<core::AppContext> context;
    std::unique_ptr<chat::ChatContext> chat;
    std::unique_ptr<chat::Workspace> workspace;
    QString id;

    // Signs the user in without a login request, from a user object and tokens that the caller
    // already has.
    Person(const QUrl& origin, const QJsonObject& user, const QString& accessToken,
           const QString& refreshToken) {
        // Settings, session and presence files all lie in the person's own folder, so several
        // clients in one process do not share a sign-in.
        core::AppContext::Options options;
        options.serviceOrigin = origin;
        options.settingsPath = folder.filePath(QStringLiteral("settings.json"));
        options.credentials = std::make_unique<core::FileCredentialStore>(
            folder.filePath(QStringLiteral("session.json")));
        context = std::make_unique<core::AppContext>(std::move(options));
        chat = std::make_unique<chat::ChatContext>(
            *context, chat::ChatContext::Options{folder.filePath(QStringLiteral("presence.json"))});
        id = user.value("id").toString();
        // The session is both saved and set as the current one. A user without an id leaves the
        // client signed out.
        if (!id.isEmpty()) {
            context->storedSession().save(
                accessToken, refreshToken,
                QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
            context->session().setAuth(*core::AuthResponse::fromJson(QJsonObject{
                {"user", user}, {"accessToken", accessToken}, {"refreshToken", refreshToken}}));
        }
        workspace = chat->createWorkspace();
    }
    Person(const QUrl& origin, const test::DevServiceProcess::Account& account)
        : Person(origin, account.user, account.accessToken, account.refreshToken) {}

    // Runs the event loop until the start has finished, so the caller can go on with plain checks.
    void start() { QCoro::waitFor(workspace->start()); }
    ConversationStore& conversations() const { return chat->conversations(); }
    chat::ConversationChat& view() const { return *workspace->conversation(); }
    // The contents of the shown conversation, oldest first.
    QStringList contents() const {
        QStringList out;
        const chat::TimelineModel& timeline = *view().timeline();
        for (int row = 0; row < timeline.rowCount(); ++row)
            out << timeline.index(row).data(chat::TimelineModel::ContentRole).toString();
        return out;
    }
    // Gives an empty string when there is no toast, so a comparison fails with a readable message
    // instead of reading past the list.
    QString lastToast() const {
        const auto& toasts = context->toasts().toasts();
        return toasts.isEmpty() ? QString() : toasts.last().message;
    }
    // Translates with the person's own localizer, so the tests compare by key and do not break
    // when a wording changes.
    QString text(const char* key, const QVariantMap& parameters = {}) const {
        return context->localizer().translate(QString::fromLatin1(key), parameters);
    }
    // A message of the shown conversation by its content.
    const core::Message* find(const QString& content) const {
        // Looks in the store, not in the timeline model, and gives null while the message has not
        // arrived. The pointer leads to the store's own element, so use it before the timeline
        // changes again and copy out what is needed later.
        const QString id = view().conversationIdText();
        const chat::TimelineStore& store = chat->conversationTimelines();
        for (int row = 0; row < store.count(id); ++row) {
            if (store.at(id, row).content == content)
                return &store.at(id, row);
        }
        return nullptr;
    }
};

// Lists the rows in the order shown, after the filter, which is what the inbox tests compare.
QStringList inboxIds(const InboxFilter& inbox) {
    QStringList ids;
    for (int row = 0; row < inbox.rowCount(); ++row)
        ids << inbox.conversationIdAt(row);
    return ids;
}

// An empty lastMessageAt leaves the field unset, as for a conversation without messages; its place
// in the inbox then depends on updatedAt.
ConversationSummary summary(const QString& id, const QString& lastMessageAt,
                            const QString& updatedAt = "2026-01-01T00:00:00Z") {
    ConversationSummary conversation;
    conversation.id = id;
    if (!lastMessageAt.isEmpty())
        conversation.lastMessageAt = lastMessageAt;
    conversation.updatedAt = updatedAt;
    return conversation;
}

// The id doubles as the username, which the title tests use to tell a username from a display
// name.
core::ConversationMember member(const QString& id, const QString& name, bool owner = false) {
    core::ConversationMember m;
    m.userId = id;
    m.username = id;
    m.displayName = name;
    m.isOwner = owner;
    return m;
}

QStringList idsOf(const Conversations& conversations) {
    QStringList ids;
    for (const ConversationSummary& conversation : conversations)
        ids << conversation.id;
    return ids;
}

// By default an unread notification caused by someone else, the kind that counts; the tests of the
// exceptions pass their own actor or read flag.
core::NotificationEntry notification(const QString& id, const QString& conversationId,
                                     const QString& actor = "u2", bool read = false) {
    core::NotificationEntry entry;
    entry.id = id;
    entry.conversationId = conversationId;
    entry.actorId = actor;
    entry.isRead = read;
    return entry;
}

// Lena writes all of these messages, so for the user "me" they come from the other side.
QJsonObject jsonMessage(const QString& id, const QString& conversationId, const QString& content) {
    return {{"id", id},
            {"conversationId", conversationId},
            {"authorId", "lena"},
            {"authorUsername", "lena"},
            {"authorDisplayName", "Lena"},
            {"content", content},
            {"createdAt", "2026-02-01T10:00:00Z"},
            {"attachments", QJsonArray()},
            {"reactions", QJsonArray()}};
}

// The invite's service: one direct conversation carrying an invite message,
// the invites behind it and the server it leads to.
test::CannedResponse inviteService(const test::RecordedRequest& request) {
    // A JSON document is built from either an array or an object, so the kind of the body decides
    // which of the two is used.
    const auto json = [](int status, const QJsonValue& body) {
        return test::CannedResponse{status, body.isArray()
                                                ? QJsonDocument(body.toArray()).toJson()
                                                : QJsonDocument(body.toObject()).toJson()};
    };
    const QJsonObject direct{
        {"id", "c1"},
        {"type", "direct"},
        {"members", QJsonArray{QJsonObject{{"userId", "lena"}, {"displayName", "Lena"}},
                               QJsonObject{{"userId", "me"}, {"displayName", "Me"}}}},
        {"updatedAt", "2026-02-01T10:00:00Z"}};
    // The answer depends on the path alone; the request's method is not looked at.
    const QString path = request.path;
    if (path == u"/api/conversations")
        return json(200, QJsonArray{direct});
    if (path == u"/api/conversations/c1")
        return json(200, direct);
    // The invite has a space on either side, so the test also covers the trimming on the way from
    // message to card.
    if (path == u"/api/conversations/c1/messages")
        return json(200, QJsonObject{{"messages",
                                      QJsonArray{jsonMessage("m1", "c1", "welcome"),
                                                 jsonMessage("m2", "c1", " parlevo-invite:den ")}},
                                     {"hasMore", false}});
    // With no expiry and no limit of uses, this invite counts as permanent.
    if (path == u"/api/invites/den")
        return json(200, QJsonObject{{"serverId", "s9"},
                                     {"serverName", "Lena's Den"},
                                     {"memberCount", 3},
                                     {"useCount", 1}});
    if (path == u"/api/invites/den/join")
        return json(200, QJsonObject{{"id", "s9"}, {"name", "Lena's Den"}});
    if (path == u"/api/servers/s9")
        return json(200, QJsonObject{{"id", "s9"}, {"name", "Lena's Den"}});
    if (path == u"/api/servers/s9/channels")
        return json(200, QJsonArray{QJsonObject{{"id", "t9"},
                                                {"serverId", "s9"},
                                                {"name", "general"},
                                                {"type", "text"},
                                                {"position", 0}}});
    // The one lookup that fails, used to check that a failure is not kept.
    if (path == u"/api/invites/gone")
        return json(404, QJsonObject{{"code", "invites.not_found"}, {"message", "raw"}});
    // The directory is answered with an object, so it has to be caught before the empty list
    // below.
    if (path.endsWith(u"/members/directory"))
        return json(200, QJsonObject{{"members", QJsonArray()}});
    // Whatever else the client asks for along the way gets an empty list instead of an error.
    return json(200, QJsonArray());
}

} // namespace

class TestConversations : public QObject {
    Q_OBJECT

    // Link previews of loopback pages are allowed for the preview case.
    test::DevServiceProcess service{true, {"--allow-private-previews"}};

    // Sends a request in each direction; the second one meets the first, which makes the two
    // friends without a separate step to accept.
    void befriend(const test::DevServiceProcess::Account& a,
                  const test::DevServiceProcess::Account& b) {
        for (const auto& [from, to] : {std::pair(&a, &b), std::pair(&b, &a)}) {
            const auto reply =
                service.call("POST", "/api/friends/requests", QJsonObject{{"targetUserId", to->id}},
                             from->accessToken);
            // Accepts any status from 200 to 299, as the integer division gives 2 for all of them.
            QCOMPARE(reply.status / 100, 2);
        }
    }

    // The conversation opened in the person's friends workspace, its hub
    // group joined and its latest page shown.
    static void show(Person& person, const QString& conversationId, bool live = true) {
        // Selecting comes before showing, so the friends workspace opens on this conversation.
        person.conversations().selectConversation(conversationId);
        person.workspace->showHome();
        QCOMPARE(person.view().conversationIdText(), conversationId);
        QTRY_VERIFY(!person.view().isLoading());
        // A message sent by someone else before the group is joined might not arrive live, so the
        // tests with several people wait for it. The canned service has no hub, and its test
        // passes false.
        if (live)
            QTRY_COMPARE(person.context->hub().joinedConversationId().value_or(QString()),
                         conversationId);
    }

private slots:
    // When this fails, Qt Test runs none of the tests, which spares a long row of timeouts.
    void initTestCase() { QVERIFY(service.start()); }

    // The inbox shows the most recent activity first, and the friends
    // workspace selects by the draft contact, else the selection while it is
    // listed, else the most recent conversation.
    void inboxOrderAndSelection_data() {
        // The columns selected and draftConversation use an empty string for "none"; withDraft is
        // separate because a draft without a conversation differs from no draft.
        QTest::addColumn<Conversations>("conversations");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("draftConversation");
        QTest::addColumn<bool>("withDraft");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("chosen");
        // "quiet" has no message, so its updatedAt of March puts it before "busy" from February
        // and "old" from January. The half second in the time of "busy" checks that fractions are
        // read too.
        const Conversations three{summary("old", "2026-01-01T10:00:00Z"),
                                  summary("quiet", "", "2026-03-01T10:00:00Z"),
                                  summary("busy", "2026-02-01T10:00:00.500Z")};
        const QStringList order{"quiet", "busy", "old"};
        QTest::newRow("nothing selected") << three << ""
                                          << "" << false << order << "quiet";
        QTest::newRow("selection kept") << three << "old"
                                        << "" << false << order << "old";
        // The selected id is no longer listed, so the choice falls to the most recent
        // conversation.
        QTest::newRow("stale selection") << three << "gone"
                                         << "" << false << order << "quiet";
        QTest::newRow("empty list clears") << Conversations{} << "gone"
                                           << "" << false << QStringList{} << "";
        // The draft's conversation wins over a selection that is still listed.
        QTest::newRow("draft with a conversation") << three << "old"
                                                   << "busy" << true << order << "busy";
        // A draft to someone without a conversation must not fall back to "quiet": an empty choice
        // keeps the view on the draft.
        QTest::newRow("draft without one keeps none") << three << ""
                                                      << "" << true << order << "";
        // "later" is not a date, and such an entry goes behind the dated ones.
        QTest::newRow("undated last") << Conversations{summary("undated", "", "later"),
                                                       summary("dated", "2026-01-01T00:00:00Z")}
                                      << ""
                                      << "" << false << QStringList{"dated", "undated"} << "dated";
    }
    void inboxOrderAndSelection() {
        QFETCH(Conversations, conversations);
        QFETCH(QString, selected);
        QFETCH(QString, draftConversation);
        QFETCH(bool, withDraft);
        QFETCH(QStringList, order);
        QFETCH(QString, chosen);
        // Sorts in place; the sorted list is then passed on, so the fallback expected is its first
        // entry.
        chat::sortInbox(conversations);
        QCOMPARE(idsOf(conversations), order);
        // Three cases come out of the two columns: no draft, a draft without a conversation, and a
        // draft with one.
        std::optional<DirectContact> draft;
        if (withDraft) {
            draft = DirectContact{};
            if (!draftConversation.isEmpty())
                draft->directConversationId = draftConversation;
        }
        QCOMPARE(chat::homeSelection(conversations, selected, draft), chosen);
    }

    void titles_data() {
        // A member is written as "id:display name". The last two columns hold a title or, where no
        // name is left, the key of a fallback text; only those keys differ between the inbox and
        // the view.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("inbox");
        QTest::addColumn<QString>("view");
        QTest::newRow("named") << "group"
                               << "  Crew  " << QStringList{"me:Me"} << "Crew"
                               << "Crew";
        // At most three names are joined, in member order and with the user's own among them, so
        // "Cy" is left out.
        QTest::newRow("group of members")
            << "group"
            << "" << QStringList{"me:Me", "a:Ann", "b:Bo", "c:Cy"} << "Me, Ann, Bo"
            << "Me, Ann, Bo";
        // A name of blanks alone counts as no name.
        QTest::newRow("group without members")
            << "group"
            << " " << QStringList{} << "social.inbox.groupFallback"
            << "social.conversationCenter.groupConversation";
        QTest::newRow("direct") << "direct"
                                << "" << QStringList{"me:Me", "a:Ann"} << "Ann"
                                << "Ann";
        // With nobody else in the conversation, the user's own name is better than a fallback.
        QTest::newRow("direct, alone") << "direct"
                                       << "" << QStringList{"me:Me"} << "Me"
                                       << "Me";
        // The other member's display name is a blank. Although the username is "a", the title goes
        // to the fallback text.
        QTest::newRow("direct, no name")
            << "direct"
            << "" << QStringList{"me:Me", "a: "} << "social.inbox.directFallback"
            << "social.conversationCenter.directConversation";
    }
    void titles() {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QStringList, members);
        QFETCH(QString, inbox);
        QFETCH(QString, view);
        auto conversation = *ConversationSummary::fromJson(
            QJsonObject{{"id", "c"}, {"type", type}, {"name", name}});
        // The second call takes everything after the first colon, so a blank display name comes
        // through as it is.
        for (const QString& line : members)
            conversation.members << member(line.section(u':', 0, 0), line.section(u':', 1));
        // Folds a title into one string, the fallback key where there is one, so that a single
        // column can expect either.
        const auto read = [](const chat::ConversationTitle& title) {
            return title.fallbackKey.isEmpty() ? title.text : title.fallbackKey;
        };
        using chat::TitlePlace;
        QCOMPARE(read(chat::conversationTitle(&conversation, nullptr, "me", TitlePlace::Inbox)),
                 inbox);
        QCOMPARE(read(chat::conversationTitle(&conversation, nullptr, "me", TitlePlace::View)),
                 view);
        // Here there is no display name, and a draft then does take its title from the username.
        DirectContact draft;
        draft.username = "zoe";
        QCOMPARE(read(chat::conversationTitle(nullptr, &draft, "me", TitlePlace::View)), "zoe");
        // With neither a conversation nor a draft the view still has a title.
        QCOMPARE(read(chat::conversationTitle(nullptr, nullptr, "me", TitlePlace::View)),
                 "social.conversationCenter.newConversation");
    }

    void lastMessagePreviews_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("preview");
        // Line breaks and tabs count as blanks: a run of them becomes one, and those at the ends
        // go.
        QTest::newRow("whitespace collapsed") << " a \n\n b\t c "
                                              << "Ann: a b c";
        // The limit of 56 applies to the content; the "Ann: " in front is not counted.
        QTest::newRow("56 shown whole") << QString(56, u'x') << "Ann: " + QString(56, u'x');
        // One character too many: 55 are kept, and with the ellipsis the result is 56 long again.
        QTest::newRow("57 cut to 55")
            << QString(57, u'x') << "Ann: " + QString(55, u'x') + QStringLiteral("…");
        // 54 letters and " yz" make 57 characters. The cut at 55 would end in the blank, which is
        // dropped, so the ellipsis follows the last letter directly.
        QTest::newRow("trailing space of the cut dropped")
            << QString(54, u'x') + " yz"
            << "Ann: " + QString(54, u'x') + QStringLiteral("…");
    }
    void lastMessagePreviews() {
        QFETCH(QString, content);
        QFETCH(QString, preview);
        core::Message message;
        // Both names are set, differing in the capital letter, to show that the display name is
        // the one used.
        message.authorUsername = "ann";
        message.authorDisplayName = "Ann";
        message.content = content;
        QCOMPARE(chat::lastMessagePreview(message), preview);
    }

    void invites_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("code");
        QTest::newRow("invite") << "parlevo-invite:abc"
                                << "abc";
        QTest::newRow("spaces around") << "  parlevo-invite:  abc \n"
                                       << "abc";
        // A prefix without a code is no invite, so such a message stays plain text.
        QTest::newRow("nothing after the prefix") << "parlevo-invite:  "
                                                  << "";
        // The prefix has to open the message; an invite quoted within a sentence does not become a
        // card.
        QTest::newRow("text first") << "see parlevo-invite:abc"
                                    << "";
    }
    void invites() {
        QFETCH(QString, content);
        QFETCH(QString, code);
        // No code and an empty code both read as an empty string here.
        QCOMPARE(chat::inviteCodeOf(content).value_or(""), code);
    }

    // An empty expiresAt and a maxUses of 0 stand for "not set" in these rows.
    void inviteValidity_data() {
        QTest::addColumn<QString>("expiresAt");
        QTest::addColumn<int>("maxUses");
        QTest::addColumn<int>("useCount");
        QTest::addColumn<chat::InviteValidity>("validity");
        using V = chat::InviteValidity;
        // Five uses do not matter when no limit is set.
        QTest::newRow("permanent") << "" << 0 << 5 << V::Permanent;
        // One second after the "now" of the test, the smallest step that still counts as valid.
        QTest::newRow("temporary") << "2026-06-01T12:00:01Z" << 0 << 0 << V::Temporary;
        // The moment of expiry itself already counts as expired.
        QTest::newRow("expired at now") << "2026-06-01T12:00:00Z" << 0 << 0 << V::Expired;
        QTest::newRow("used up") << "" << 3 << 3 << V::UsedUp;
        // A limit with uses left does not make an invite temporary; only an expiry time does.
        QTest::newRow("uses left") << "" << 3 << 2 << V::Permanent;
    }
    void inviteValidity() {
        QFETCH(QString, expiresAt);
        QFETCH(int, maxUses);
        QFETCH(int, useCount);
        QFETCH(chat::InviteValidity, validity);
        core::InvitePreview invite;
        invite.serverId = "s";
        if (!expiresAt.isEmpty())
            invite.expiresAt = expiresAt;
        if (maxUses > 0)
            invite.maxUses = maxUses;
        invite.useCount = useCount;
        // The time is handed in and not read from the clock, so the rows at the very edge give the
        // same result on any day.
        const QDateTime now = QDateTime::fromString("2026-06-01T12:00:00Z", Qt::ISODate);
        QCOMPARE(chat::inviteValidity(invite, now), validity);
    }

    // A conversation's unread mark is the number of its unread notifications,
    // as rows of the inbox change; opening it reads them in the notifications.
    void unreadMarksFollowTheNotifications() {
        Person offline(QUrl("http://127.0.0.1:9"), QJsonObject{{"id", "me"}}, "t", "r");
        ConversationStore& store = offline.conversations();
        chat::NotificationStore& notifications = offline.chat->notifications();
        store.setConversationSummaries(
            {summary("c1", "2026-01-01T10:00:00Z"), summary("c2", "2026-01-02T10:00:00Z")});
        QSignalSpy changes(&store, &QAbstractItemModel::dataChanged);
        const auto unreadOf = [&store](const QString& id) {
            for (int row = 0; row < store.rowCount(); ++row)
                if (store.index(row).data(ConversationStore::IdRole) == id)
                    return store.index(row).data(ConversationStore::UnreadCountRole).toInt();
            return -1;
        };
        notifications.upsertNotification(notification("n1", "c1"));
        notifications.upsertNotification(notification("n2", "c1", "u2", true));
        notifications.upsertNotification(notification("n3", "c1"));
        QCOMPARE(unreadOf("c1"), 2);
        QCOMPARE(unreadOf("c2"), 0);
        // Only c1's row changed, once per count change.
        QCOMPARE(changes.size(), 2);
        for (const QList<QVariant>& change : std::as_const(changes))
            QCOMPARE(change.at(0).toModelIndex().data(ConversationStore::IdRole).toString(), "c1");
        store.clearUnread("c1");
        QCOMPARE(unreadOf("c1"), 0);
        QCOMPARE(notifications.unreadCount(), 0);
        QVERIFY(notifications.find("n1")->isRead);
    }

    void rights_data() {
        // The members are "me" and "a" in each row, so the friends column decides whether anybody
        // is left to add.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("friends");
        QTest::addColumn<bool>("addPeople");
        QTest::addColumn<bool>("renameAndRemove");
        QTest::addColumn<bool>("leave");
        // "b" is a friend and not a member yet, so there is someone to add, even though a direct
        // conversation has no owner's rights.
        QTest::newRow("direct with a friend outside")
            << "direct" << false << QStringList{"a", "b"} << true << false << false;
        QTest::newRow("direct, every friend in it")
            << "direct" << false << QStringList{"a"} << false << false << false;
        QTest::newRow("own group") << "group" << true << QStringList{"b"} << true << true << true;
        // There is a friend to add here as well, but in a group adding is left to the owner, and
        // so are renaming and removing. Leaving is open to everyone.
        QTest::newRow("someone else's group")
            << "group" << false << QStringList{"b"} << false << false << true;
    }
    void rights() {
        QFETCH(QString, type);
        QFETCH(bool, owner);
        QFETCH(QStringList, friends);
        QFETCH(bool, addPeople);
        QFETCH(bool, renameAndRemove);
        QFETCH(bool, leave);
        auto conversation =
            *ConversationSummary::fromJson(QJsonObject{{"id", "c"}, {"type", type}});
        // Exactly one of the two is the owner: when it is not the user, it is Ann.
        conversation.members = {member("me", "Me", owner), member("a", "Ann", !owner)};
        QList<core::FriendEntry> entries;
        for (const QString& id : friends)
            entries << *core::FriendEntry::fromJson(QJsonObject{{"userId", id}});
        QCOMPARE(chat::canAddPeople(conversation, "me", entries), addPeople);
        QCOMPARE(chat::canRename(conversation, "me"), renameAndRemove);
        QCOMPARE(chat::canRemoveMember(conversation, "me", "a"), renameAndRemove);
        // Not even the owner removes themselves; the way out of a group is to leave it.
        QVERIFY(!chat::canRemoveMember(conversation, "me", "me"));
        QCOMPARE(chat::canLeave(conversation), leave);
    }

    // The list follows its summaries with row changes: a conversation with
    // a new message moves to the top and changes its preview; the selection
    // follows the rules above.
    void rowsAndSelectionFollowTheList() {
        Person offline(QUrl("http://127.0.0.1:9"), QJsonObject{{"id", "me"}}, "t", "r");
        ConversationStore& store = offline.conversations();
        QAbstractItemModelTester tester(&store,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        store.setConversationSummaries(
            {summary("a", "2026-01-01T10:00:00Z"), summary("b", "2026-01-02T10:00:00Z")});
        QCOMPARE(store.selectedConversationId(), "b");
        QVERIFY(store.index(0).data(ConversationStore::SelectedRole).toBool());
        QSignalSpy resets(&store, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&store, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&store, &QAbstractItemModel::dataChanged);

        ConversationSummary newer = summary("a", "2026-01-03T10:00:00Z");
        newer.lastMessage = core::Message{};
        newer.lastMessage->authorDisplayName = "Ann";
        newer.lastMessage->content = "hi";
        store.upsertConversationSummary(newer);
        QCOMPARE(idsOf(store.conversations()), (QStringList{"a", "b"}));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(store.index(0).data(ConversationStore::PreviewRole).toString(), "Ann: hi");
        // The selection stays on b while it is listed.
        QCOMPARE(store.selectedConversationId(), "b");

        offline.chat->notifications().upsertNotification(notification("n1", "a"));
        QCOMPARE(store.index(0).data(ConversationStore::UnreadCountRole).toInt(), 1);
        store.selectConversation("a");
        QVERIFY(store.index(0).data(ConversationStore::SelectedRole).toBool());

        DirectContact zoe;
        zoe.userId = "zoe";
        zoe.displayName = "Zoe";
        store.setDraftContact(zoe);
        QCOMPARE(store.selectedConversationId(), "");
        QVERIFY(store.hasDraftContact());
        store.removeConversation("b");
        QCOMPARE(store.selectedConversationId(), "");
        store.selectConversation("b");
        QVERIFY(!store.hasDraftContact());
        // Not listed: the most recent one instead.
        QCOMPARE(store.selectedConversationId(), "a");
        QCOMPARE(resets.size(), 0);
        Q_UNUSED(changes);
    }

    // A group of three: made by its owner, the others see it appear; a
    // message, typing, a rename and a leave reach the others live, and a
    // member removed by the owner loses the group.
    void aGroupOfThreeLive() {
        const auto gina = service.signUp("gina");
        const auto hank = service.signUp("hank");
        const auto iris = service.signUp("iris");
        // Hank and Iris are not made friends: the owner's friendships are enough to bring all
        // three together.
        befriend(gina, hank);
        befriend(gina, iris);
        Person owner(service.origin(), gina);
        Person second(service.origin(), hank);
        Person third(service.origin(), iris);
        for (Person* person : {&owner, &second, &third})
            person->start();
        QCOMPARE(owner.conversations().pickableFriends().size(), 2);

        // The blanks around the name are dropped on the way; the others see "Trip".
        const std::optional<QString> created = QCoro::waitFor(
            owner.conversations().createGroupConversation({hank.id, iris.id}, "  Trip  "));
        QVERIFY(created);
        const QString groupId = *created;
        QCOMPARE(owner.lastToast(), owner.text("app.page.groupCreated"));
        // Making a group also leads its owner to it: the friends workspace opens with the new
        // group selected.
        QCOMPARE(owner.chat->navigation().activeWorkspace(), chat::NavigationStore::kFriends);
        QCOMPARE(owner.conversations().selectedConversationId(), groupId);
        // Nobody reloads anything here. The group has to reach the other two by itself, hence the
        // retrying checks.
        QTRY_VERIFY(second.conversations().conversation(groupId));
        QTRY_VERIFY(third.conversations().conversation(groupId));
        // All three have to be in the hub group before the first message, or the live checks below
        // might miss it.
        for (Person* person : {&owner, &second, &third})
            show(*person, groupId);
        QCOMPARE(second.view().title(), "Trip");
        QVERIFY(second.view().isGroup());
        QVERIFY(owner.view().canRename());
        QVERIFY(!second.view().canRename());
        QVERIFY(second.view().canLeave());

        second.view().textEdited("  hello trip  ");
        QVERIFY(QCoro::waitFor(second.view().sendMessage()));
        QCOMPARE(second.view().composerText(), "");
        // The sender sees the message as soon as the call has ended, trimmed; the other two wait
        // for the hub.
        QCOMPARE(second.contents(), QStringList{"hello trip"});
        QTRY_COMPARE(owner.contents(), QStringList{"hello trip"});
        QTRY_COMPARE(third.contents(), QStringList{"hello trip"});
        // Searches by id, since the row of a conversation depends on its last activity. A group
        // that is not listed gives an empty string.
        const auto previewOf = [groupId](const Person& person) {
            const ConversationStore& store = person.conversations();
            for (int row = 0; row < store.rowCount(); ++row) {
                if (store.index(row).data(ConversationStore::IdRole).toString() == groupId)
                    return store.index(row).data(ConversationStore::PreviewRole).toString();
            }
            return QString();
        };
        QTRY_COMPARE(previewOf(third), "hank: hello trip");

        // Typing shows the others' names (Hank's message may still count
        // as typing too), never one's own.
        third.view().textEdited("and");
        QTRY_VERIFY(owner.view().typingText().contains("iris"));
        QVERIFY(!third.view().typingText().contains("iris"));

        // As the dialog asks: busy until the edit ends, then told how it went.
        QSignalSpy edits(&owner.view(), &chat::ConversationChat::groupEditFinished);
        owner.conversations().rename(groupId, " Launch ");
        // The busy state is set within the call itself, before any answer, so a dialog can lock
        // its controls at once.
        QVERIFY(owner.conversations().isGroupEditing());
        QVERIFY(edits.wait());
        QCOMPARE(edits.first().first().toBool(), true);
        QVERIFY(!owner.conversations().isGroupEditing());
        QCOMPARE(owner.lastToast(), owner.text("social.conversationCenter.groupRenamed"));
        QTRY_COMPARE(second.view().title(), "Launch");
        QTRY_COMPARE(third.view().title(), "Launch");

        QVERIFY(QCoro::waitFor(third.conversations().leaveGroup(groupId)));
        QVERIFY(!third.conversations().conversation(groupId));
        // The group was Iris's only conversation, so nothing takes its place in her view.
        QCOMPARE(third.view().conversationIdText(), "");
        // Three members become two here, and the removal below leaves one.
        QTRY_COMPARE(owner.view().memberCount(), 2);
        QTRY_COMPARE(second.view().memberCount(), 2);

        QVERIFY(QCoro::waitFor(owner.conversations().removeGroupMember(groupId, hank.id)));
        // The owner's own count is right as soon as the call has ended, without waiting for the
        // hub.
        QCOMPARE(owner.view().memberCount(), 1);
        QTRY_VERIFY(!second.conversations().conversation(groupId));
    }

    // A person without a conversation: the view writes to them as a draft,
    // and the first message makes the conversation, selects it and reaches
    // the other side.
    void theFirstMessageMakesTheConversation() {
        const auto jack = service.signUp("jack");
        const auto kim = service.signUp("kimmy");
        befriend(jack, kim);
        Person writer(service.origin(), jack);
        Person reader(service.origin(), kim);
        writer.start();
        reader.start();
        // Becoming friends does not create a conversation yet.
        QCOMPARE(writer.conversations().rowCount(), 0);

        writer.conversations().openDirectMessageWith(kim.id);
        chat::ConversationChat& view = writer.view();
        QVERIFY(view.isDraft());
        // A draft counts as something to show, although there is no conversation and no message.
        QVERIFY(!view.isEmpty());
        QCOMPARE(view.title(), "kimmy");
        QCOMPARE(view.otherUsername(), "kimmy");
        QVERIFY(!writer.conversations()
                     .draftContactMap()
                     .value("sharedServerLabel")
                     .toString()
                     .isEmpty());

        // The same calls as in an existing conversation; the view finds out by itself that one has
        // to be made first.
        view.textEdited("hi kim");
        QVERIFY(QCoro::waitFor(view.sendMessage()));
        QVERIFY(!writer.conversations().hasDraftContact());
        const QString conversationId = writer.conversations().selectedConversationId();
        QVERIFY(!conversationId.isEmpty());
        // The view taken before sending goes on to show the new conversation; it is not replaced
        // by another.
        QCOMPARE(view.conversationIdText(), conversationId);
        QTRY_VERIFY(!view.isLoading());
        QTRY_COMPARE(writer.contents(), QStringList{"hi kim"});
        // The friend's entry learns the id as well, so that writing to them again finds this
        // conversation instead of starting a draft.
        QTRY_COMPARE(
            writer.chat->social().friendEntry(kim.id)->directConversationId.value_or(QString()),
            conversationId);
        QTRY_VERIFY(reader.conversations().conversation(conversationId));
    }

    // An invite sent as a message shows as a card; its button joins the
    // server for the one who presses it and then opens it.
    void anInviteCardJoinsTheServer() {
        test::TestHttpServer fake;
        fake.setHandler(inviteService);
        // The token is good for another hour, longer than the test runs.
        const QString token = test::makeToken(QDateTime::currentSecsSinceEpoch() + 3600);
        Person me(fake.origin(), QJsonObject{{"id", "me"}, {"username", "me"}}, token, "r");
        // A second user on the same canned service, to show that a join belongs to the one who
        // presses the button.
        Person bystander(fake.origin(), QJsonObject{{"id", "me2"}, {"username", "me2"}}, token,
                         "r");
        // The list is loaded directly, not through start(), and show() is told not to wait for a
        // hub.
        QCoro::waitFor(me.conversations().loadList());
        show(me, "c1", false);
        const QStringList contents = me.contents();
        QCOMPARE(contents.size(), 2);
        chat::InviteCards& invites = *me.view().invites();
        QCOMPARE(invites.inviteCode(contents.first()), "");
        const QString code = invites.inviteCode(contents.last());
        QCOMPARE(code, "den");

        // Asking for a card is what starts its lookup, so the first state is Loading and the
        // result comes later.
        InviteCard* card = invites.card(code);
        QCOMPARE(card->state(), InviteCard::State::Loading);
        QTRY_COMPARE(card->state(), InviteCard::State::Permanent);
        QCOMPARE(card->serverName(), "Lena's Den");
        // The first letters of the two words of "Lena's Den".
        QCOMPARE(card->serverInitials(), "LD");
        QCOMPARE(card->statusText(), me.text("social.inviteCard.permanent"));
        QVERIFY(!card->isMember());
        QCOMPARE(card->buttonText(), me.text("social.actions.join"));
        QVERIFY(card->canActivate());
        // A second request for the same code gives the same object, so all the places that show
        // the invite share one state.
        QCOMPARE(invites.card(code), card);

        // The button has two meanings, and membership decides: the user is not in the server yet,
        // so this joins it and then opens it.
        QCoro::waitFor(card->run());
        const chat::ServerStore& servers = me.chat->servers();
        QVERIFY(servers.server("s9"));
        QCOMPARE(servers.activeServerIdText(), "s9");
        QCOMPARE(me.lastToast(), me.text("app.invite.accepted"));
        QVERIFY(card->isMember());
        QCOMPARE(card->buttonText(), me.text("social.actions.open"));
        QCOMPARE(fake.countOf("/api/invites/den/join"), 1);

        // Open again: the server opens, nothing is joined.
        me.workspace->showHome();
        QCoro::waitFor(card->run());
        QCOMPARE(me.chat->navigation().activeWorkspace(), chat::NavigationStore::kServer);
        QCOMPARE(fake.countOf("/api/invites/den/join"), 1);

        // Someone else's card of the same invite joins nothing by itself.
        InviteCard* theirs = bystander.chat->inviteCards().card(code);
        QTRY_COMPARE(theirs->state(), InviteCard::State::Permanent);
        QVERIFY(!theirs->isMember());
        QVERIFY(!bystander.chat->servers().server("s9"));

        // A failed lookup is not kept: the next showing asks again.
        InviteCard* gone = invites.card("gone");
        QTRY_COMPARE(gone->state(), InviteCard::State::Unavailable);
        QVERIFY(!gone->canActivate());
        QCOMPARE(gone->statusText(), me.text("social.inviteCard.unavailable"));
        // Asking again after a failure starts a new lookup on the same card, which goes back to
        // Loading. The service therefore counts two requests.
        invites.card("gone");
        QCOMPARE(gone->state(), InviteCard::State::Loading);
        QTRY_COMPARE(fake.countOf("/api/invites/gone"), 2);
    }

    // The view's texts follow what it shows: a group, a direct conversation
    // whose other person is known or not, a first message to someone.
    void viewTexts_data() {
        // An expected key may be an empty string, which means that the view shows the handle in
        // that place and not a translated text.
        QTest::addColumn<ConversationKind>("kind");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("handle");
        const QString c = QStringLiteral("social.conversationCenter.");
        // kicker, chip, subtitle, summary, lead label, lead, composer
        QTest::newRow("group") << ConversationKind::Group << QString()
                               << QStringList{c + "groupConversation", c + "groupTypeChip",
                                              c + "groupSubtitle",     c + "summary.group",
                                              "common.membersCount",   c + "lead.group",
                                              c + "composer.group"}
                               << QString();
        // The lead label key is empty because the other person's handle, "@lena", takes its place.
        QTest::newRow("direct") << ConversationKind::Direct << "lena"
                                << QStringList{c + "directMessage",
                                               c + "directTypeChip",
                                               c + "directSubtitle",
                                               c + "summary.direct",
                                               QString(),
                                               c + "lead.direct",
                                               c + "composer.direct"}
                                << "@lena";
        // Without a username no handle can be shown and no text can name the person, so lead
        // label, subtitle and composer go to general texts.
        QTest::newRow("direct, other unknown")
            << ConversationKind::Direct << QString()
            << QStringList{c + "directMessage",   c + "directTypeChip",  c + "defaultSubtitle",
                           c + "summary.direct",  c + "directLeadLabel", c + "lead.direct",
                           c + "composer.default"}
            << QString();
        QTest::newRow("draft") << ConversationKind::Draft << "kimmy"
                               << QStringList{c + "directMessage", c + "directTypeChip",
                                              c + "newSubtitle",   c + "summary.new",
                                              QString(),           c + "lead.new",
                                              c + "composer.new"}
                               << "@kimmy";
        // The same fallbacks as in a direct conversation, except that the lead label has its own
        // text for a first message.
        QTest::newRow("draft, person unknown")
            << ConversationKind::Draft << QString()
            << QStringList{c + "directMessage",   c + "directTypeChip", c + "defaultSubtitle",
                           c + "summary.new",     c + "newLeadLabel",   c + "lead.new",
                           c + "composer.default"}
            << QString();
    }
    void viewTexts() {
        QFETCH(ConversationKind, kind);
        QFETCH(QString, username);
        QFETCH(QStringList, keys);
        QFETCH(QString, handle);
        // Title and member count are passed for each kind, though only the group's texts are
        // expected to use them.
        const chat::ConversationViewTexts texts =
            chat::conversationViewTexts(kind, "Trip", username, 3);
        QCOMPARE((QStringList{texts.kicker.key, texts.typeChip.key, texts.subtitle.key,
                              texts.summary.key, texts.leadLabel.key, texts.lead.key,
                              texts.composerPlaceholder.key}),
                 keys);
        QCOMPARE(texts.leadHandle, handle);
        // A key alone would leave gaps in the translated text, so the values that fill it are
        // checked too: count and title for a group, the username for a person.
        if (kind == ConversationKind::Group) {
            QCOMPARE(texts.subtitle.parameters.value("count").toInt(), 3);
            QCOMPARE(texts.composerPlaceholder.parameters.value("title").toString(), "Trip");
        } else if (!username.isEmpty()) {
            QCOMPARE(texts.composerPlaceholder.parameters.value("username").toString(), username);
        }
    }

    // The inbox narrows by kind and by a search through the title and the
    // last message, in any case; with conversations but no match it says
    // so, and it follows the list as it changes.
    void inboxFilter() {
        const QString token = test::makeToken(QDateTime::currentSecsSinceEpoch() + 3600);
        // Not started either: the list is set by hand. The user's id matters, because the title of
        // a direct conversation is the name of the other member.
        Person me(QUrl("http://127.0.0.1:9"), QJsonObject{{"id", "me"}, {"username", "me"}}, token,
                  "r");
        ConversationStore& store = me.conversations();
        InboxFilter& inbox = *store.inbox();
        // Watches the filtered model, whose rows come and go with each change of kind or search.
        QAbstractItemModelTester tester(&inbox,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counts(&inbox, &InboxFilter::countChanged);
        ConversationSummary lena = summary("d1", "2026-03-03T10:00:00Z");
        lena.type = core::ConversationType::Direct;
        lena.members = {member("me", "Me"), member("lena", "Lena")};
        ConversationSummary trip = summary("g1", "2026-03-02T10:00:00Z");
        trip.type = core::ConversationType::Group;
        trip.name = "Trip";
        // Lena is in the group as well, which makes the search for her name below worth checking.
        trip.members = {member("me", "Me", true), member("lena", "Lena"), member("kim", "Kim")};
        core::Message last;
        last.id = "m1";
        last.conversationId = "g1";
        last.authorUsername = "kim";
        last.content = "Tickets are BOOKED";
        trip.lastMessage = last;
        // Given in the wrong order on purpose; d1 is a day younger and comes first.
        store.setConversationSummaries({trip, lena});
        QCOMPARE(inboxIds(inbox), (QStringList{"d1", "g1"}));
        QVERIFY(!counts.isEmpty());
        QVERIFY(!inbox.filteredOut());
        // Both conversations are counted and none of them as active.
        QCOMPARE(inbox.subtitle(),
                 me.text("social.inbox.subtitle", {{"count", 2}, {"activeCount", 0}}));

        inbox.setKind(InboxFilter::Kind::Group);
        QCOMPARE(inboxIds(inbox), QStringList{"g1"});
        inbox.setKind(InboxFilter::Kind::Direct);
        QCOMPARE(inboxIds(inbox), QStringList{"d1"});
        inbox.setKind(InboxFilter::Kind::All);

        // Found in the last message "Tickets are BOOKED", regardless of case.
        inbox.setSearchText("booked");
        QCOMPARE(inboxIds(inbox), QStringList{"g1"});
        // Finds the direct conversation by its title. The group has Lena as a member, but it has a
        // name of its own, and its members are not searched.
        inbox.setSearchText("LENA");
        QCOMPARE(inboxIds(inbox), QStringList{"d1"});
        // Neither the title "Trip" nor the message holds the whole query, so the match has to
        // reach across both.
        inbox.setSearchText("trip tickets");
        QCOMPARE(inboxIds(inbox), QStringList{"g1"});
        inbox.setSearchText("nobody");
        QCOMPARE(inbox.count(), 0);
        QVERIFY(inbox.filteredOut());
        // A row outside the list gives an empty id, so a caller may ask for the first row without
        // checking the count.
        QCOMPARE(inbox.conversationIdAt(0), QString());
        // A search of blanks is no search.
        inbox.setSearchText("   ");
        QCOMPARE(inbox.count(), 2);

        // A renamed conversation is found by its new name at once.
        inbox.setSearchText("lisbon");
        QCOMPARE(inbox.count(), 0);
        trip.name = "Lisbon";
        // The search stays as it is while the conversation changes, so the filter has to look at
        // the row again by itself.
        store.upsertConversationSummary(trip);
        QCOMPARE(inboxIds(inbox), QStringList{"g1"});

        store.setConversationSummaries({});
        // The search "lisbon" is still set, but with no conversations at all the inbox is empty
        // and not filtered, and it says so with another text.
        QVERIFY(!inbox.filteredOut());
        QCOMPARE(inbox.subtitle(), me.text("social.inbox.emptySubtitle"));
        // A reset also forgets the search, so it does not carry over to whoever signs in next.
        store.reset();
        QCOMPARE(inbox.searchText(), QString());
    }

    // A direct conversation between two friends: the view's texts and the
    // contact; a message's reaction, a link preview sent with a message, and
    // a report, each seen from the other side.
    void directConversationExtras() {
        const auto lisa = service.signUp("lisa");
        const auto marco = service.signUp("marco");
        befriend(lisa, marco);
        // The conversation is made before either client starts, so both find it in their first
        // list.
        const auto opened =
            service.call("POST", "/api/conversations/direct/" + marco.id, {}, lisa.accessToken);
        QCOMPARE(opened.status / 100, 2);
        const QString id = opened.json.toObject().value("id").toString();
        // A small web server within the test, so the link preview needs no page from outside.
        QHttpServer pages;
        pages.route("/route", [] {
            return QHttpServerResponse(
                "text/html; charset=utf-8",
                QByteArray("<html><head><meta property=\"og:title\" content=\"Route map\">"
                           "</head></html>"));
        });
        // Without a port given the system picks a free one; 0 means that listening failed.
        const quint16 port = pages.listen(QHostAddress::LocalHost);
        QVERIFY(port != 0);
        Person writer(service.origin(), lisa);
        Person reader(service.origin(), marco);
        writer.start();
        reader.start();
        show(writer, id);
        show(reader, id);
        chat::ConversationChat& view = writer.view();

        // Seen from Lisa's side, so the texts name Marco.
        QCOMPARE(view.subtitle(),
                 writer.text("social.conversationCenter.directSubtitle", {{"username", "marco"}}));
        QCOMPARE(view.leadLabel(), "@marco");
        QCOMPARE(view.composerPlaceholder(),
                 writer.text("social.conversationCenter.composer.direct", {{"username", "marco"}}));
        QCOMPARE(view.avatarText(), "M");
        const QVariantMap contact = view.contact();
        QCOMPARE(contact.value("userId").toString(), marco.id);
        QCOMPARE(contact.value("username").toString(), "marco");
        QVERIFY(!contact.value("friendSinceText").toString().isEmpty());
        QCOMPARE(view.members().size(), 2);

        // The draft's address resolves and goes with the message.
        const QString url = QStringLiteral("http://127.0.0.1:%1/route").arg(port);
        const QString text = "the route " + url;
        view.textEdited(text);
        chat::LinkPreviewResolver& preview = *view.linkPreview();
        // Both conditions are needed: a card may be there while its content is still loading, and
        // sending then would go without the title.
        QTRY_VERIFY(preview.hasCard() && !preview.isLoading());
        QCOMPARE(preview.title(), "Route map");
        QVERIFY(QCoro::waitFor(view.sendMessage()));
        // The preview belongs to the draft and goes away with it.
        QVERIFY(!preview.hasCard());
        const core::Message* seen = nullptr;
        // The assignment runs anew on each retry, so the pointer is null until the message
        // arrives. The extra parentheses show that it is meant.
        QTRY_VERIFY((seen = reader.find(text)));
        QVERIFY(seen->linkPreview);
        QCOMPARE(seen->linkPreview->title, std::optional<QString>("Route map"));
        // The id is copied, because the pointer into the store may not outlast the reaction that
        // changes the message.
        const QString messageId = seen->id;
        // Follows the view's own path: from message id to row, from the row to the preview's map,
        // and from there to the card.
        QCOMPARE(reader.view()
                     .linkPreviewCard(reader.view()
                                          .timeline()
                                          ->index(reader.view().timeline()->rowOf(messageId))
                                          .data(chat::TimelineModel::LinkPreviewRole)
                                          .toMap())
                     .value("title")
                     .toString(),
                 "Route map");

        // Anyone reacts; nobody manages the others' reactions.
        chat::ReactionController& reactions = *reader.view().reactions();
        QVERIFY(reactions.canReact());
        QVERIFY(!reactions.canManage());
        // Both sides see one reaction with a count of 1; only the mark for the viewer's own
        // reaction differs.
        const auto reacted = [&text](const Person& person, bool own) {
            const core::Message* message = person.find(text);
            return message && message->reactions.size() == 1 &&
                   message->reactions.first().key == u"🔥" &&
                   message->reactions.first().count == 1 &&
                   message->reactions.first().reactedByCurrentUser == own;
        };
        // The reader has no reaction yet, so the toggle adds one.
        QVERIFY(QCoro::waitFor(reactions.toggle(messageId, core::ReactionKey::unicode("🔥"))));
        QVERIFY(reacted(reader, true));
        QTRY_VERIFY(reacted(writer, false));

        // Only others' messages are reported, and only once.
        chat::ReportDialog& own = *writer.view().report();
        // Lisa wrote the message herself, so the request to open is passed over without a dialog.
        own.openFor(messageId);
        QVERIFY(!own.isOpen());
        chat::ReportDialog& report = *reader.view().report();
        report.openFor(messageId);
        QVERIFY(report.isOpen());
        QVERIFY(QCoro::waitFor(report.send()));
        QCOMPARE(reader.lastToast(), reader.text("chat.reportSent"));
        // The dialog opens for the same message again; that it was reported before comes out on
        // sending, as a toast of its own.
        report.openFor(messageId);
        QVERIFY(QCoro::waitFor(report.send()));
        QCOMPARE(reader.lastToast(), reader.text("chat.reportAlreadySent"));
    }
};

// Provides the application object whose event loop the coroutines, timers and network replies
// above need, without a GUI.
QTEST_GUILESS_MAIN(TestConversations)
#include "tst_chat_conversations.moc"
