#include "client/chat/Workspace.h"
#include "client/chat/notifications/NotificationCenter.h"
#include "client/chat/notifications/NotificationEventRouter.h"
#include "client/chat/notifications/NotificationStore.h"
#include "client/chat/notifications/NotificationTexts.h"
#include "client/chat/notifications/SystemNotificationText.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/settings/SettingsFile.h"
#include "client/core/settings/SettingsStore.h"
#include "client/desktop/DesktopNotifications.h"
#include "tests/client/chat/ChatClient.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace parlevo;
using core::NotificationEntry;

namespace {

const QDateTime kNow =
    QDateTime::fromString(QStringLiteral("2026-12-18T12:00:00.000Z"), Qt::ISODateWithMs);

// "id:minute:flags" — flags: r read, c<id> channel, v<id> conversation.
NotificationEntry entry(const QString& spec) {
    // "m1:-1:cc1" gives id m1, a time one minute before kNow and channel c1: the first c is the
    // flag and the rest is the id. The minute may not be left out, since it is read by position.
    const QStringList parts = spec.split(u':');
    NotificationEntry made;
    made.id = parts.at(0);
    // "?" gives a time that cannot be parsed, for checking where such an entry is sorted.
    made.createdAt = parts.at(1) == u"?"
                         ? QStringLiteral("not a time")
                         : kNow.addSecs(parts.at(1).toInt() * 60).toString(Qt::ISODateWithMs);
    for (const QString& flag : parts.mid(2)) {
        if (flag == u"r")
            made.isRead = true;
        else if (flag.startsWith(u'c'))
            made.channelId = flag.mid(1);
        else if (flag.startsWith(u'v'))
            made.conversationId = flag.mid(1);
    }
    return made;
}

QStringList ids(const chat::NotificationStore& store) {
    QStringList shown;
    for (const NotificationEntry& each : store.entries())
        shown << each.id + (each.isRead ? QStringLiteral("(r)") : QString());
    return shown;
}

// A store holding the entries, with the service's counts.
struct Fixture {
    chat::NotificationStore store{[] {
        return kNow;
    }};
    // Declared after the store it points to, so it is built after it and destroyed before it. It
    // is attached before the constructor body runs, so loading the snapshot is checked as well.
    QAbstractItemModelTester tester{&store, QAbstractItemModelTester::FailureReportingMode::QtTest};

    Fixture(const QStringList& specs, int unread, core::ChannelTagCounts tags = {}) {
        core::NotificationCenterSnapshot snapshot;
        for (const QString& spec : specs)
            snapshot.notifications << entry(spec);
        // Passed on as given, not counted from the entries, so a test may have the service's
        // number differ from what the list holds.
        snapshot.unreadCount = unread;
        snapshot.channelTagCounts = std::move(tags);
        store.applyCenterSnapshot(snapshot);
    }
};

// Texts in English.
struct Texts {
    // The order of these members matters: the settings file lies in this folder and the localizer
    // is built from the settings, so each has to be constructed before the next and destroyed
    // after it.
    QTemporaryDir folder;
    core::SettingsStore settings{
        std::make_shared<core::SettingsFile>(folder.filePath(QStringLiteral("s.json")))};
    core::Localizer localizer{core::MessageCatalogue::fromAssets(), settings,
                              [] { return std::optional<QString>(QStringLiteral("en")); },
                              [] {
                                  return kNow;
                              }};
};

} // namespace

// The notification store's rules: order, the unread count's arithmetic, tag
// counts, the four ways of marking read, and row-level changes throughout.
class TestChatNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapshotsSortAndClamp() {
        // Expected newest first: -1, -10, -30, and the unreadable time at the end. The unread
        // count of -4 is raised to 0, and c2 is dropped because only tag counts above zero are
        // kept.
        Fixture f({"old:-30", "odd:?", "new:-1", "mid:-10:r"}, -4, {{"c1", 2}, {"c2", 0}});
        QCOMPARE(ids(f.store), (QStringList{"new", "mid(r)", "old", "odd"}));
        QCOMPARE(f.store.unreadCount(), 0);
        QCOMPARE(f.store.channelTagCounts(), (core::ChannelTagCounts{{"c1", 2}}));
        QVERIFY(f.store.isHydrated());

        // Counts from the service replace the local ones; the list stays.
        f.store.applyCountsSnapshot({7, {{"c3", 1}, {"c4", -1}}});
        QCOMPARE(f.store.unreadCount(), 7);
        // c1 is gone because the new counts replace the old ones instead of being merged with
        // them, and c4 with -1 is dropped just as a zero is.
        QCOMPARE(f.store.channelTagCounts(), (core::ChannelTagCounts{{"c3", 1}}));
        QCOMPARE(f.store.rowCount(), 4);
    }

    void upsertsCountOnlyChangesOfState_data() {
        QTest::addColumn<QString>("upserted");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QStringList>("order");
        // Before: a (unread, -5), b (read, -10); the service counted 1.
        QTest::newRow("new and unread") << "n:0" << 2 << QStringList{"n", "a", "b(r)"};
        QTest::newRow("new and read") << "n:0:r" << 1 << QStringList{"n(r)", "a", "b(r)"};
        QTest::newRow("known unread again") << "a:-5" << 1 << QStringList{"a", "b(r)"};
        QTest::newRow("read one now unread") << "b:-10" << 2 << QStringList{"a", "b"};
        QTest::newRow("unread one now read") << "a:-5:r" << 0 << QStringList{"a(r)", "b(r)"};
        // Two changes in one call: b turns from read to unread, 1 + 1 = 2, and its time of +1 puts
        // it ahead of a at -5. In the next row only the position changes, so the count stays.
        QTest::newRow("known, moved to the front") << "b:1" << 2 << QStringList{"b", "a"};
        QTest::newRow("known, moved to the back") << "a:-20" << 1 << QStringList{"b(r)", "a"};
        QTest::newRow("older than all") << "n:-60" << 2 << QStringList{"a", "b(r)", "n"};
    }
    void upsertsCountOnlyChangesOfState() {
        QFETCH(QString, upserted);
        QFETCH(int, unread);
        QFETCH(QStringList, order);
        Fixture f({"a:-5", "b:-10:r"}, 1);
        // Created after the fixture, so the signals of loading are not counted. A reset would make
        // an attached view lose its selection; inserting, moving and changing single rows lets it
        // keep its state.
        QSignalSpy resets(&f.store, &QAbstractItemModel::modelReset);
        f.store.upsertNotification(entry(upserted));
        QCOMPARE(f.store.unreadCount(), unread);
        QCOMPARE(ids(f.store), order);
        QCOMPARE(resets.count(), 0);
    }

    void markingReadKeepsTheCountsInStep_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("unread");
        QTest::addColumn<core::ChannelTagCounts>("tags");
        QTest::addColumn<QStringList>("read");
        // Before: m1, m2 unread mentions in c1 (tag 2), m3 unread in c2
        // (tag 1), v1 unread in conversation d1, r1 read in c1; unread 4.
        const QStringList none;
        QTest::newRow("one") << "one"
                             << "m1" << true << 3 << core::ChannelTagCounts{{"c1", 1}, {"c2", 1}}
                             << QStringList{"m1"};
        QTest::newRow("one already read")
            << "one"
            << "r1" << false << 4 << core::ChannelTagCounts{{"c1", 2}, {"c2", 1}} << none;
        QTest::newRow("one unknown")
            << "one"
            << "zz" << false << 4 << core::ChannelTagCounts{{"c1", 2}, {"c2", 1}} << none;
        QTest::newRow("last of a channel's tags")
            << "one"
            << "m3" << true << 3 << core::ChannelTagCounts{{"c1", 2}} << QStringList{"m3"};
        QTest::newRow("channel") << "channel"
                                 << "c1" << true << 2 << core::ChannelTagCounts{{"c2", 1}}
                                 << QStringList{"m1", "m2"};
        QTest::newRow("channel without entries")
            << "channel"
            << "c9" << false << 4 << core::ChannelTagCounts{{"c1", 2}, {"c2", 1}} << none;
        QTest::newRow("conversation")
            << "conversation"
            << "d1" << true << 3 << core::ChannelTagCounts{{"c1", 2}, {"c2", 1}}
            << QStringList{"v1"};
        QTest::newRow("all") << "all"
                             << "" << true << 0 << core::ChannelTagCounts{}
                             << QStringList{"m1", "m2", "m3", "v1"};
    }
    void markingReadKeepsTheCountsInStep() {
        QFETCH(QString, how);
        QFETCH(QString, target);
        QFETCH(bool, changed);
        QFETCH(int, unread);
        QFETCH(core::ChannelTagCounts, tags);
        QFETCH(QStringList, read);
        Fixture f({"m1:-1:cc1", "m2:-2:cc1", "m3:-3:cc2", "v1:-4:vd1", "r1:-5:r:cc1"}, 4,
                  {{"c1", 2}, {"c2", 1}});
        QSignalSpy rowChanges(&f.store, &QAbstractItemModel::dataChanged);
        QSignalSpy tagChanges(&f.store, &chat::NotificationStore::channelTagCountChanged);
        QSignalSpy conversationChanges(&f.store,
                                       &chat::NotificationStore::conversationUnreadChanged);
        bool result = true;
        if (how == u"one")
            result = f.store.markNotificationAsRead(target);
        else if (how == u"channel")
            result = f.store.markChannelNotificationsAsRead(target);
        else if (how == u"conversation")
            result = f.store.markConversationNotificationsAsRead(target);
        else
            f.store.markAllNotificationsAsRead();
        QCOMPARE(result, changed);
        QCOMPARE(f.store.unreadCount(), unread);
        QCOMPARE(f.store.channelTagCounts(), tags);
        QStringList nowRead;
        for (const NotificationEntry& each : f.store.entries()) {
            if (each.isRead && each.id != u"r1") {
                nowRead << each.id;
                QCOMPARE(each.readAt, std::optional<QString>(kNow.toString(Qt::ISODateWithMs)));
            }
        }
        QCOMPARE(nowRead, read);
        QCOMPARE(rowChanges.isEmpty(), read.isEmpty());
        QCOMPARE(f.store.conversationUnread(QStringLiteral("d1")),
                 read.contains(QStringLiteral("v1")) ? 0 : 1);
        // Exactly the channels and conversations whose counts moved are told.
        QSet<QString> toldTags;
        for (const QList<QVariant>& told : std::as_const(tagChanges))
            toldTags.insert(told.at(0).toString());
        QSet<QString> movedTags;
        for (const QString& channel : {QStringLiteral("c1"), QStringLiteral("c2")})
            if (tags.value(channel) != (channel == u"c1" ? 2 : 1))
                movedTags.insert(channel);
        QCOMPARE(toldTags, movedTags);
        QCOMPARE(tagChanges.size(), movedTags.size());
        QCOMPARE(conversationChanges.size(), read.contains(QStringLiteral("v1")) ? 1 : 0);
    }

    void conversationCountsFollowUpsertsAndReset() {
        NotificationEntry known = entry(QStringLiteral("a:-1"));
        Fixture f({}, 0);
        f.store.upsertNotification(known);
        QCOMPARE(f.store.unreadCount(), 1);
        QCOMPARE(f.store.conversationUnread(QStringLiteral("d1")), 0);
        // The same id comes again, still unread but now with a conversation. The total stays 1,
        // while d1 has to gain the entry it lacked before.
        known.conversationId = QStringLiteral("d1");
        f.store.upsertNotification(known);
        QCOMPARE(f.store.unreadCount(), 1);
        QCOMPARE(f.store.conversationUnread(QStringLiteral("d1")), 1);

        f.store.reset();
        QCOMPARE(f.store.rowCount(), 0);
        QCOMPARE(f.store.unreadCount(), 0);
        QCOMPARE(f.store.conversationUnread(QStringLiteral("d1")), 0);
        // After a reset the store reports itself as not loaded, which sets it apart from one that
        // was loaded and found empty.
        QVERIFY(!f.store.isHydrated());
    }

    // How entries read: "raw type|title|body|actor|conversation|server|channel"
    // with "-" for absent; the server s1 is known as "Known", its channel c1 as
    // "general".
    void entriesRead_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("context");
        QTest::newRow("mention by a known actor") << "user_tagged|  |hello|ada|-|Atlas|general"
                                                  << "Mention"
                                                  << "ada mentioned you"
                                                  << "hello"
                                                  << "A"
                                                  << "Atlas • #general";
        QTest::newRow("role mention, nobody named") << "role_tagged|-|-|-|-|-|-"
                                                    << "Mention"
                                                    << "Someone mentioned you"
                                                    << "You were mentioned in a message."
                                                    << "P"
                                                    << "Bilinmeyen sunucu";
        QTest::newRow("the title wins") << "reply_received| Look |-|ada|-|-|-"
                                        << "Reply"
                                        << "Look"
                                        << "Open it to see the details."
                                        << "A"
                                        << "Bilinmeyen sunucu";
        QTest::newRow("conversation by its name")
            << "conversation_message_received|-|hi|grace|Launch crew|-|-"
            << "Message"
            << "Launch crew"
            << "hi"
            << "G"
            << "Launch crew";
        QTest::newRow("call without a name") << "conversation_voice_ping|-|-|-|-|-|-"
                                             << "Call"
                                             << "Incoming call"
                                             << "Open it to see the details."
                                             << "P"
                                             << "Bilinmeyen sunucu";
        QTest::newRow("unknown type, the actor") << "shiny_new|-|-|ïnes|-|-|-"
                                                 << "Notification"
                                                 << "ïnes"
                                                 << "Open it to see the details."
                                                 << "Ï"
                                                 << "Bilinmeyen sunucu";
        QTest::newRow("names from the known servers") << "message_reacted|-|-|-|-|@s1|@c1"
                                                      << "Reaction"
                                                      << "Someone reacted to your message"
                                                      << "Open it to see the details."
                                                      << "P"
                                                      << "Known • #general";
        QTest::newRow("an empty server name is still a name") << "user_tagged|-|-|-|-||-"
                                                              << "Mention"
                                                              << "Someone mentioned you"
                                                              << "You were mentioned in a message."
                                                              << "P"
                                                              << "";
    }
    void entriesRead() {
        QFETCH(QString, fields);
        QFETCH(QString, kind);
        QFETCH(QString, headline);
        QFETCH(QString, preview);
        QFETCH(QString, letter);
        QFETCH(QString, context);
        const QStringList parts = fields.split(u'|');
        const auto field = [&](int at) {
            return parts.at(at) == u"-" ? std::optional<QString>() : parts.at(at);
        };
        NotificationEntry shown = entry(QStringLiteral("n:0"));
        shown.rawType = parts.at(0);
        shown.kind = core::notificationKindOf(shown.rawType);
        shown.title = field(1).value_or(QString());
        shown.body = field(2).value_or(QString());
        shown.actorDisplayName = field(3);
        shown.conversationName = field(4);
        // "@id": only the id is given.
        const auto place = [&](int at, std::optional<QString>& id, std::optional<QString>& name) {
            if (const std::optional<QString> value = field(at); value && value->startsWith(u'@'))
                id = value->mid(1);
            else
                name = value;
        };
        place(5, shown.serverId, shown.serverName);
        place(6, shown.channelId, shown.channelName);
        const chat::NotificationPlaces places{
            [](const QString& serverId) {
                return serverId == u"s1" ? std::optional<QString>(QStringLiteral("Known"))
                                         : std::nullopt;
            },
            [](const QString& serverId, const QString& channelId) {
                return serverId == u"s1" && channelId == u"c1"
                           ? std::optional<QString>(QStringLiteral("general"))
                           : std::nullopt;
            }};
        Texts texts;
        QCOMPARE(texts.localizer.translate(chat::notificationKindKey(shown.kind)), kind);
        QCOMPARE(chat::notificationHeadline(shown, texts.localizer), headline);
        QCOMPARE(chat::notificationPreview(shown, texts.localizer), preview);
        QCOMPARE(chat::notificationAvatarLetter(shown, QLocale(QStringLiteral("en"))), letter);
        QCOMPARE(chat::notificationContext(shown, places), context);
    }

    // A live notification: the user's own is dropped, one about the place
    // the user is looking at is read at once, the rest are kept.
    void arrivals_data() {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("actor");
        QTest::addColumn<int>("arrival");
        using A = chat::NotificationArrival;
        // Being the user's own comes first: c1 is the open channel, yet the result is Ignored, the
        // same as for c9, which is not open.
        QTest::newRow("own") << "n:0:cc1"
                             << "me" << int(A::Ignored);
        QTest::newRow("own, elsewhere") << "n:0:cc9"
                                        << "me" << int(A::Ignored);
        QTest::newRow("in the open channel") << "n:0:cc1"
                                             << "ada" << int(A::ReadInChannel);
        QTest::newRow("in the open conversation") << "n:0:vd1"
                                                  << "ada" << int(A::ReadInConversation);
        QTest::newRow("elsewhere") << "n:0:cc2"
                                   << "ada" << int(A::Added);
        // An entry that is read already has nothing left to mark, so it is simply added even
        // though its channel is open.
        QTest::newRow("in the open channel, already read") << "n:0:r:cc1"
                                                           << "ada" << int(A::Added);
        QTest::newRow("no actor") << "n:0:vd2"
                                  << "" << int(A::Added);
    }
    void arrivals() {
        QFETCH(QString, spec);
        QFETCH(QString, actor);
        QFETCH(int, arrival);
        NotificationEntry arriving = entry(spec);
        if (!actor.isEmpty())
            arriving.actorId = actor;
        QCOMPARE(int(chat::notificationArrival(arriving, QStringLiteral("me"), QStringLiteral("c1"),
                                               QStringLiteral("d1"))),
                 arrival);
    }

    // "actor · place" over "#channel: text", cut to 180 characters.
    void systemNotifications_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // "body|title|actor|conversation|server|channel", "-" for absent.
        QTest::newRow("mention in a channel") << "hi there|-| Ada |-| Atlas |general"
                                              << "Ada · Atlas"
                                              << "#general: hi there";
        QTest::newRow("conversation wins the place") << "yo|-|Grace|Crew|Atlas|-"
                                                     << "Grace · Crew"
                                                     << "Crew: yo";
        QTest::newRow("nobody, nowhere") << "|-|-|-|-|-"
                                         << "Parlevo"
                                         << "Yeni bildirim";
        QTest::newRow("the title when no body") << "|Look|-|-|-|-"
                                                << "Parlevo"
                                                << "Look";
        QTest::newRow("only spaces") << "   \n\t |-|-|-|-|-"
                                     << "Parlevo"
                                     << "Yeni bildirim";
        QTest::newRow("runs of white space") << "a  \n b\t\tc|-|-|-|-|-"
                                             << "Parlevo"
                                             << "a b c";
        QTest::newRow("180 stay") << QString(180, u'x') + "|-|-|-|-|-"
                                  << "Parlevo" << QString(180, u'x');
        QTest::newRow("500 become 179 and the ellipsis") << QString(500, u'y') + "|-|-|-|-|-"
                                                         << "Parlevo" << QString(179, u'y') + "…";
        QTest::newRow("trimmed before the ellipsis") << QString(178, u'z') + "  tail" + "|-|-|-|-|-"
                                                     << "Parlevo" << QString(178, u'z') + "…";
        QTest::newRow("never half a pair") << QString(178, u'w') + "😀😀" + "|-|-|-|-|-"
                                           << "Parlevo" << QString(178, u'w') + "…";
    }
    void systemNotifications() {
        QFETCH(QString, fields);
        QFETCH(QString, title);
        QFETCH(QString, body);
        const QStringList parts = fields.split(u'|');
        const auto field = [&](int at) {
            return parts.at(at) == u"-" ? std::optional<QString>() : parts.at(at);
        };
        NotificationEntry shown = entry(QStringLiteral("n1:0:cc1"));
        shown.serverId = QStringLiteral("s1");
        shown.messageId = QStringLiteral("m1");
        shown.body = parts.at(0);
        shown.title = field(1).value_or(QString());
        shown.actorDisplayName = field(2);
        shown.conversationName = field(3);
        shown.serverName = field(4);
        shown.channelName = field(5);
        const desktop::SystemNotification made = chat::systemNotificationFor(shown);
        QCOMPARE(made.title, title);
        QCOMPARE(made.body, body);
        const std::optional<desktop::NotificationTarget> target =
            desktop::NotificationTarget::fromData(made.data);
        QVERIFY(target);
        QCOMPARE(target->notificationId, QStringLiteral("n1"));
        QCOMPARE(target->serverId, std::optional<QString>(QStringLiteral("s1")));
        QCOMPARE(target->channelId, std::optional<QString>(QStringLiteral("c1")));
        QCOMPARE(target->messageId, std::optional<QString>(QStringLiteral("m1")));
        QCOMPARE(target->conversationId, std::nullopt);
    }

    // The launcher and the centre's header: "99+" on the launcher, the full
    // number in the chip; mark all reads everything; an entry of a server
    // the user has left only reads it.
    void theCentre() {
        test::ChatClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        client.signIn(QJsonObject{{"id", "me"}, {"username", "me"}}, "t", "r");
        std::unique_ptr<chat::Workspace> workspace = client.workspace();
        chat::NotificationCenter& center = *workspace->notificationCenter();
        chat::NotificationStore& store = client.chat->notifications();
        QCOMPARE(center.launcherBadge(), QString());
        QVERIFY(center.isEmpty());
        QVERIFY(!center.canMarkAllRead());

        core::NotificationCenterSnapshot snapshot;
        for (int at = 0; at < 120; ++at)
            snapshot.notifications << entry(QStringLiteral("n%1:-%1").arg(at));
        snapshot.notifications[5].serverId = QStringLiteral("gone");
        snapshot.notifications[5].channelId = QStringLiteral("c1");
        snapshot.notifications[6].kind = core::NotificationKind::FriendRequest;
        snapshot.notifications[6].friendshipId = QStringLiteral("f1");
        snapshot.notifications[7].kind = core::NotificationKind::FriendAccepted;
        snapshot.notifications[7].friendshipId = QStringLiteral("f2");
        snapshot.unreadCount = 120;
        store.applyCenterSnapshot(snapshot);
        QCOMPARE(center.launcherBadge(), QStringLiteral("99+"));
        QVERIFY(center.hasUnread());
        // In whichever language the machine speaks: the whole number.
        const core::Localizer& texts = client.context->localizer();
        QVERIFY(center.unreadChip().startsWith(QStringLiteral("120 ")));
        QCOMPARE(center.subtitle(), texts.translate("notifications.center.subtitleUnread"));
        QVERIFY(center.canMarkAllRead());

        QSignalSpy opened(&center, &chat::NotificationCenter::openChanged);
        center.toggle();
        QVERIFY(center.isOpen());
        center.openEntry(QStringLiteral("n5"));
        QVERIFY(!center.isOpen());
        QVERIFY(store.find(QStringLiteral("n5"))->isRead);
        QCOMPARE(store.unreadCount(), 119);
        QCOMPARE(workspace->activeServerId(), QString());

        // A friendship's entry shows the friends overview: a request among the
        // requests, an acceptance among the friends.
        QSignalSpy overview(workspace.get(), &chat::Workspace::friendsOverviewRequested);
        center.openEntry(QStringLiteral("n6"));
        center.openEntry(QStringLiteral("n7"));
        QCOMPARE(overview.size(), 2);
        QCOMPARE(overview[0][0].toBool(), true);
        QCOMPARE(overview[1][0].toBool(), false);
        QCOMPARE(workspace->region(), chat::Workspace::Region::Friends);
        QCOMPARE(store.unreadCount(), 117);

        center.markAllRead();
        QCOMPARE(store.unreadCount(), 0);
        QCOMPARE(center.launcherBadge(), QString());
        QCOMPARE(center.unreadChip(), QString());
        QCOMPARE(center.subtitle(), texts.translate("notifications.center.subtitleEmpty"));
        QVERIFY(!center.canMarkAllRead());
        QCOMPARE(opened.size(), 2);
    }

    // The centre's rows read through the store once it has its texts.
    void rowsReadOnceTheTextsAreGiven() {
        Fixture f({"a:-5", "b:0"}, 2);
        // Row 0 is b, at minute 0, ahead of a at -5. The index can be used again below because
        // setting the texts is expected to change data, not rows.
        const QModelIndex newest = f.store.index(0);
        QCOMPARE(newest.data(chat::NotificationStore::HeadlineRole).toString(), QString());
        Texts texts;
        QSignalSpy relabelled(&f.store, &QAbstractItemModel::dataChanged);
        f.store.setTexts(&texts.localizer, {});
        QCOMPARE(relabelled.count(), 1);
        QCOMPARE(newest.data(chat::NotificationStore::HeadlineRole).toString(),
                 QStringLiteral("New notification"));
        QCOMPARE(newest.data(chat::NotificationStore::TimeRole).toString(),
                 QStringLiteral("Just now"));
        // a was made five minutes before kNow, and the localizer's clock stands still there, so
        // the age comes out exact.
        QCOMPARE(f.store.index(1).data(chat::NotificationStore::TimeRole).toString(),
                 QStringLiteral("5 minutes ago"));
        // The places given to setTexts are empty and the entry names no server, so the context
        // falls back to the text for an unknown one.
        QCOMPARE(newest.data(chat::NotificationStore::ContextRole).toString(),
                 QStringLiteral("Bilinmeyen sunucu"));
    }
};

QTEST_GUILESS_MAIN(TestChatNotifications)
#include "tst_chat_notifications.moc"
