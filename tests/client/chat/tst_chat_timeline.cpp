#include "ChatClient.h"
#include "client/chat/timeline/ContentMarkup.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/chat/timeline/TimelineModel.h"
#include "client/core/hub/HubEventDispatcher.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace parlevo;
using chat::Message;
using chat::MessageStore;
using chat::TimelineModel;
using chat::TimelineStore;

namespace {

const QDateTime kStart = QDateTime::fromString("2024-03-05T12:00:00.000Z", Qt::ISODateWithMs);

// A channel message of `author` written `seconds` after the start.
Message message(const QString& id, const QString& author = "alice", int seconds = 0,
                const QString& channel = "c1") {
    Message m;
    m.id = id;
    m.channelId = channel;
    m.authorId = author;
    m.authorUsername = author;
    m.authorDisplayName = author.toUpper();
    m.content = "text of " + id;
    m.createdAt = kStart.addSecs(seconds).toString(Qt::ISODateWithMs);
    return m;
}

QList<Message> messages(const QString& ids) {
    QList<Message> list;
    for (const QString& id : ids.split(u',', Qt::SkipEmptyParts))
        list.append(message(id));
    return list;
}

QStringList idsOf(const TimelineStore& store, const QString& timelineId) {
    QStringList ids;
    for (int row = 0; row < store.count(timelineId); ++row)
        ids.append(store.at(timelineId, row).id);
    return ids;
}

QList<int> changedRoles(const QSignalSpy& spy, int at) {
    return spy.at(at).at(2).value<QList<int>>();
}

const QString kGrace = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a");
const QString kAdmins = QStringLiteral("0a1b2c3d-0000-4000-8000-0000000000a1");
const QString kNobody = QStringLiteral("0a1b2c3d-0000-4000-8000-0000000000ff");

// Grace is an admin; the admins' role is red.
chat::MentionLabels studioLabels() {
    core::ServerMember grace;
    grace.userId = kGrace;
    grace.displayName = QStringLiteral("Grace");
    grace.roleIds = {kAdmins};
    core::Role admins;
    admins.id = kAdmins;
    admins.name = QStringLiteral("Admins");
    admins.colorHex = QStringLiteral("#E74C3C");
    admins.position = 2;
    return chat::MentionLabels::withColours({grace}, {admins}, core::compareCodeUnits, "someone",
                                            "some role");
}

// What a reader of the markup gets: the text, and each run that links
// somewhere or has a colour of its own as "text>href|#colour".
struct ReadMarkup {
    QString text;
    QStringList runs;
};

ReadMarkup readMarkup(const QString& markup) {
    QTextDocument document;
    document.setHtml(markup);
    ReadMarkup read{document.toPlainText(), {}};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.anchorHref().isEmpty() && !format.hasProperty(QTextFormat::ForegroundBrush))
                continue;
            read.runs.append(it.fragment().text() + u'>' + format.anchorHref() + u'|' +
                             format.foreground().color().name());
        }
    }
    return read;
}

} // namespace

class TestChatTimeline : public QObject {
    Q_OBJECT

private slots:
    // Steps are "set:a,b", "prepend:a,b", "append:a", "update:a", "react:a"
    // and "delete:a", all on channel c1. Whatever the order in which pages
    // and live events meet, the timeline holds each id once, oldest first,
    // and says so with row-level signals.
    void storeActions_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");
        // Row signals: appended, prepended (messages in all), removed, changed.
        QTest::addColumn<QList<int>>("rowSignals");
        QTest::newRow("two NewMessage events with one id")
            << QStringList{"set:a", "append:b", "append:b"} << "a,b" << QList<int>{1, 0, 0, 0};
        QTest::newRow("never loaded timeline starts with the message")
            << QStringList{"append:a"} << "a" << QList<int>{1, 0, 0, 0};
        QTest::newRow("live message that the latest page also holds")
            << QStringList{"append:c", "set:a,b,c"} << "a,b,c" << QList<int>{1, 0, 0, 0};
        QTest::newRow("overlapping older page adds only the missing, in front")
            << QStringList{"set:c,d,e", "prepend:a,b,c,d"} << "a,b,c,d,e" << QList<int>{0, 2, 0, 0};
        QTest::newRow("older page already loaded")
            << QStringList{"set:a,b", "prepend:a,b"} << "a,b" << QList<int>{0, 0, 0, 0};
        QTest::newRow("repeats inside a page")
            << QStringList{"set:b,b,c", "prepend:a,a"} << "a,b,c" << QList<int>{0, 1, 0, 0};
        QTest::newRow("update of a message not loaded")
            << QStringList{"set:a", "update:z", "react:z"} << "a" << QList<int>{0, 0, 0, 0};
        QTest::newRow("update and reactions of a loaded message")
            << QStringList{"set:a,b", "update:b", "update:b", "react:a"} << "a,b"
            << QList<int>{0, 0, 0, 2};
        QTest::newRow("delete") << QStringList{"set:a,b,c", "delete:b", "delete:b", "delete:z"}
                                << "a,c" << QList<int>{0, 0, 1, 0};
        QTest::newRow("rows found after pages in front and deletions")
            << QStringList{"set:e,f",  "prepend:c,d", "prepend:a,b", "delete:d",
                           "append:g", "delete:a",    "update:f"}
            << "b,c,e,f,g" << QList<int>{1, 4, 2, 1};
        QTest::newRow("replaced page")
            << QStringList{"set:a,b", "append:c", "set:x,y"} << "x,y" << QList<int>{1, 0, 0, 0};
    }

    void storeActions() {
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        QFETCH(QList<int>, rowSignals);
        MessageStore store;
        QSignalSpy appended(&store, &TimelineStore::appended);
        QSignalSpy prepended(&store, &TimelineStore::prepended);
        QSignalSpy removed(&store, &TimelineStore::removed);
        QSignalSpy changed(&store, &TimelineStore::messagesChanged);
        for (const QString& step : std::as_const(steps)) {
            const QString action = step.section(u':', 0, 0);
            const QString ids = step.section(u':', 1);
            if (action == u"set") {
                store.setMessages("c1", messages(ids), true, ids.left(1));
            } else if (action == u"prepend") {
                store.prependMessages("c1", messages(ids), false, std::nullopt);
            } else if (action == u"append") {
                store.appendMessage(message(ids));
            } else if (action == u"update") {
                Message edited = message(ids);
                edited.content = "edited";
                edited.editedAt = kStart.toString(Qt::ISODate);
                store.updateMessage(edited);
            } else if (action == u"react") {
                store.setReactions("c1", ids, {core::MessageReaction{"👍"}});
            } else if (action == u"delete") {
                store.deleteMessage("c1", ids);
            }
        }
        const QStringList ids = idsOf(store, "c1");
        QCOMPARE(ids.join(u','), expected);
        for (int row = 0; row < ids.size(); ++row)
            QCOMPARE(store.rowOf("c1", ids.at(row)), row);
        QCOMPARE(store.rowOf("c1", "z"), -1);
        int prependedMessages = 0;
        for (const QList<QVariant>& arguments : std::as_const(prepended))
            prependedMessages += arguments.at(1).toInt();
        QCOMPARE((QList<int>{int(appended.count()), prependedMessages, int(removed.count()),
                             int(changed.count())}),
                 rowSignals);
    }

    // Each store files messages under its own kind of timeline and ignores
    // messages that name none; paging and loading announce only changes.
    void storesKeyTimelinesAndAnnounceOnlyChanges() {
        TimelineStore conversations(TimelineStore::Keying::Conversation);
        Message inConversation = message("a", "alice", 0, QString());
        inConversation.conversationId = "v1";
        conversations.appendMessage(inConversation);
        conversations.appendMessage(message("b")); // a channel message: no conversation
        QCOMPARE(idsOf(conversations, "v1"), QStringList{"a"});
        QVERIFY(!conversations.contains("c1"));
        Message edited = inConversation;
        edited.content = "edited";
        conversations.updateMessage(edited);
        QCOMPARE(conversations.message("v1", "a")->content, "edited");

        QSignalSpy loading(&conversations, &TimelineStore::loadingChanged);
        QSignalSpy paging(&conversations, &TimelineStore::pagingChanged);
        conversations.setLoading("v1", false);
        conversations.setLoading("v1", true);
        conversations.setLoading("v1", true);
        QCOMPARE(loading.count(), 1);
        QVERIFY(conversations.isLoading("v1"));
        conversations.prependMessages("v1", {}, true, QString("a"));
        conversations.prependMessages("v1", {}, true, QString("a"));
        QCOMPARE(paging.count(), 1);
        QVERIFY(conversations.hasMore("v1"));
        QCOMPARE(conversations.oldestId("v1").value_or(QString()), "a");

        QSignalSpy cleared(&conversations, &TimelineStore::cleared);
        conversations.reset();
        conversations.reset();
        QCOMPARE(cleared.count(), 1);
        QVERIFY(!conversations.contains("v1"));
    }

    // A new profile reaches every message the person wrote, every reply
    // excerpt quoting them and every reply target they wrote; the user name
    // only when the change names one.
    void authorProfilePatch() {
        MessageStore store;
        Message quoting = message("r", "bob", 60);
        quoting.replyTo = core::ReplyReference{"alice", "ALICE", QString("old.png"), "hi", false};
        store.setMessages("c1", {message("a"), message("b", "bob", 30), quoting}, false, {});
        store.appendMessage(message("x", "alice", 0, "c2"));
        Message target = message("a");
        target.authorAvatarUrl = QString("old.png");
        store.setReplyTarget("c1", target);
        store.setReplyTarget("c2", message("y", "bob"));
        QSignalSpy changed(&store, &TimelineStore::messagesChanged);
        QSignalSpy targets(&store, &MessageStore::replyTargetChanged);

        store.updateAuthorProfile(core::ProfileChange{"alice", "Alice A.", std::nullopt, {}});

        const Message* a = store.message("c1", "a");
        QCOMPARE(a->authorDisplayName, "Alice A.");
        QCOMPARE(a->authorUsername, "alice");
        QCOMPARE(store.message("c1", "b")->authorDisplayName, "BOB");
        QCOMPARE(store.message("c1", "r")->authorDisplayName, "BOB");
        QCOMPARE(store.message("c1", "r")->replyTo->authorDisplayName, "Alice A.");
        QVERIFY(!store.message("c1", "r")->replyTo->authorAvatarUrl);
        QCOMPARE(store.message("c2", "x")->authorDisplayName, "Alice A.");
        QCOMPARE(store.replyTarget("c1")->authorDisplayName, "Alice A.");
        QVERIFY(!store.replyTarget("c1")->authorAvatarUrl);
        QCOMPARE(store.replyTarget("c2")->authorDisplayName, "BOB");
        QCOMPARE(targets.count(), 1);
        // One range per timeline: rows 0 to 2 of c1, row 0 of c2.
        QCOMPARE(changed.count(), 2);
        for (const QList<QVariant>& arguments : std::as_const(changed)) {
            const bool c1 = arguments.at(0).toString() == u"c1";
            QCOMPARE(arguments.at(1).toInt(), 0);
            QCOMPARE(arguments.at(2).toInt(), c1 ? 2 : 0);
            const auto fields = arguments.at(3).value<chat::MessageFields>();
            QCOMPARE(fields, c1 ? chat::MessageField::Profile | chat::MessageField::Reply
                                : chat::MessageFields(chat::MessageField::Profile));
        }

        store.updateAuthorProfile(core::ProfileChange{"alice", "Alice A.", std::nullopt, "al"});
        QCOMPARE(store.message("c1", "a")->authorUsername, "al");
        store.updateAuthorProfile(core::ProfileChange{"alice", "Alice A.", std::nullopt, "al"});
        QCOMPARE(changed.count(), 4); // the same profile again changes nothing
    }

    // A jump already pending is not queued again while it loads; any other
    // target, or the same once loading ended, is.
    void jumpQueue_data() {
        QTest::addColumn<bool>("loadingEndedBetween");
        QTest::addColumn<QString>("secondMessage");
        QTest::addColumn<bool>("secondFromReply");
        QTest::addColumn<int>("pendingSignals");
        QTest::addColumn<int>("loadingSignals");
        QTest::newRow("same while loading") << false << "m1" << false << 1 << 1;
        QTest::newRow("same after loading ended") << true << "m1" << false << 1 << 3;
        QTest::newRow("other message") << false << "m2" << false << 2 << 1;
        QTest::newRow("other source") << false << "m1" << true << 2 << 1;
    }

    void jumpQueue() {
        QFETCH(bool, loadingEndedBetween);
        QFETCH(QString, secondMessage);
        QFETCH(bool, secondFromReply);
        QFETCH(int, pendingSignals);
        QFETCH(int, loadingSignals);
        using Source = chat::JumpTarget::Source;
        MessageStore store;
        QSignalSpy pending(&store, &MessageStore::pendingJumpTargetChanged);
        QSignalSpy loading(&store, &MessageStore::jumpLoadingChanged);
        store.queueJumpTarget({QString("s1"), "c1", "m1", Source::Notification});
        if (loadingEndedBetween)
            store.setJumpLoading(false);
        const chat::JumpTarget second{QString("s1"), "c1", secondMessage,
                                      secondFromReply ? Source::Reply : Source::Notification};
        store.queueJumpTarget(second);
        QVERIFY(store.pendingJumpTarget() == second);
        QVERIFY(store.jumpLoading());
        QCOMPARE(pending.count(), pendingSignals);
        QCOMPARE(loading.count(), loadingSignals);

        store.setHighlightedMessageId(QString("m1"));
        store.setReplyTarget("c1", message("a"));
        store.setMessages("c1", messages("a"), false, {});
        store.reset();
        QVERIFY(!store.pendingJumpTarget());
        QVERIFY(!store.jumpLoading());
        QVERIFY(!store.highlightedMessageId());
        QVERIFY(!store.replyTarget("c1"));
        QVERIFY(!store.contains("c1"));
    }

    // Grouping: a row continues the group above when the author is the same
    // and it came at most 300 seconds later. Each entry is author@seconds.
    void grouping_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("continued");
        QTest::newRow("4 minutes apart, then 6")
            << QStringList{"a@0", "a@240", "a@480", "a@840"} << "0110";
        QTest::newRow("exactly 300 seconds, then 301")
            << QStringList{"a@0", "a@300", "a@601"} << "010";
        QTest::newRow("another author between")
            << QStringList{"a@0", "b@10", "a@20", "a@30"} << "0001";
    }

    void grouping() {
        QFETCH(QStringList, rows);
        QFETCH(QString, continued);
        QList<Message> list;
        for (int row = 0; row < rows.size(); ++row) {
            const QStringList parts = rows.at(row).split(u'@');
            list.append(message(QString::number(row), parts.at(0), parts.at(1).toInt()));
        }
        MessageStore store;
        store.setMessages("c1", list, false, {});
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTimeline(&store, "c1");
        QString shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown += model.index(row).data(TimelineModel::ContinuedRole).toBool() ? u'1' : u'0';
        QCOMPARE(shown, continued);
    }

    // Recently unread: not the user's own, created after the user joined,
    // and the first unread message or created after the first unread time.
    void unreadMarks_data() {
        QTest::addColumn<QString>("author");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("firstUnreadMessageId");
        QTest::addColumn<int>("firstUnreadAt");
        QTest::addColumn<int>("joinedAt");
        QTest::addColumn<bool>("unread");
        // -1: marker unknown.
        QTest::newRow("after the first unread time") << "bob" << 100 << "" << 50 << -1 << true;
        QTest::newRow("at the first unread time") << "bob" << 50 << "" << 50 << -1 << false;
        QTest::newRow("the first unread message") << "bob" << 10 << "m" << -1 << -1 << true;
        QTest::newRow("own message") << "me" << 100 << "m" << 50 << -1 << false;
        QTest::newRow("from before joining") << "bob" << 100 << "m" << 50 << 100 << false;
        QTest::newRow("after joining") << "bob" << 100 << "" << 50 << 99 << true;
        QTest::newRow("no markers") << "bob" << 100 << "" << -1 << -1 << false;
    }

    void unreadMarks() {
        QFETCH(QString, author);
        QFETCH(int, seconds);
        QFETCH(QString, firstUnreadMessageId);
        QFETCH(int, firstUnreadAt);
        QFETCH(int, joinedAt);
        QFETCH(bool, unread);
        const auto time = [](int at) {
            return at < 0 ? std::nullopt
                          : std::optional<QString>(kStart.addSecs(at).toString(Qt::ISODate));
        };
        MessageStore store;
        store.setMessages("c1", {message("m", author, seconds)}, false, {});
        TimelineModel model;
        model.setTimeline(&store, "c1");
        model.setSignedInUserId("me");
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setUnreadMarkers(
            {firstUnreadMessageId.isEmpty() ? std::nullopt : std::optional(firstUnreadMessageId),
             time(firstUnreadAt), time(joinedAt)});
        QCOMPARE(model.index(0).data(TimelineModel::UnreadRole).toBool(), unread);
        QCOMPARE(model.index(0).data(TimelineModel::OwnRole).toBool(), author == u"me");
        model.setUnreadMarkers(
            {firstUnreadMessageId.isEmpty() ? std::nullopt : std::optional(firstUnreadMessageId),
             time(firstUnreadAt), time(joinedAt)});
        QCOMPARE(changed.count(),
                 firstUnreadMessageId.isEmpty() && firstUnreadAt < 0 && joinedAt < 0 ? 0 : 1);
    }

    // Messages arriving at either end are row inserts, deletions removals,
    // edits dataChanged with their roles; a neighbour whose grouping changes
    // is told so, and no other row. Only another timeline or a replaced page
    // resets the list.
    void modelFollowsTheStoreRowByRow() {
        MessageStore store;
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        store.setMessages("c1", {message("a1", "alice", 0), message("b1", "bob", 10)}, true,
                          QString("a1"));
        store.setMessages("c2", {message("x", "alice", 0, "c2")}, false, {});
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&model, &TimelineModel::countChanged);
        model.setTimeline(&store, "c1");
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(model.hasMore());
        QCOMPARE(model.index(1).data(TimelineModel::AuthorNameRole).toString(), "BOB");

        // A live message continuing bob's group.
        store.appendMessage(message("b2", "bob", 20));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 2);
        QVERIFY(model.index(2).data(TimelineModel::ContinuedRole).toBool());
        QCOMPARE(changed.count(), 0);

        // An older page: alice's first message now continues the page's last.
        store.prependMessages("c1", {message("a0", "alice", -200), message("a00", "alice", -100)},
                              false, {});
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(inserted.at(1).at(1).toInt(), 0);
        QCOMPARE(inserted.at(1).at(2).toInt(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 2);
        QCOMPARE(changedRoles(changed, 0), QList<int>{TimelineModel::ContinuedRole});
        QVERIFY(model.index(2).data(TimelineModel::ContinuedRole).toBool());
        QVERIFY(!model.hasMore());

        // Rows: a0 a00 a1 b1 b2. Removing b1 makes b2 start bob's group.
        store.deleteMessage("c1", "b1");
        QCOMPARE(removed.count(), 1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).value<QModelIndex>().row(), 3);
        QCOMPARE(changedRoles(changed, 1), QList<int>{TimelineModel::ContinuedRole});
        QVERIFY(!model.index(3).data(TimelineModel::ContinuedRole).toBool());
        // Removing a1 leaves a00's group as it was: no neighbour change.
        store.deleteMessage("c1", "a1");
        QCOMPARE(changed.count(), 2);

        // Reactions of one row: that row, that role.
        store.setReactions("c1", "a00", {core::MessageReaction{"🔥"}});
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(2).at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(changedRoles(changed, 2), QList<int>{TimelineModel::ReactionsRole});
        QCOMPARE(model.index(1)
                     .data(TimelineModel::ReactionsRole)
                     .toList()
                     .at(0)
                     .toMap()
                     .value("key")
                     .toString(),
                 "🔥");

        // The jump highlight moves between two rows.
        model.setHighlightedMessageId("a0");
        model.setHighlightedMessageId("b2");
        QCOMPARE(changed.count(), 6);
        QVERIFY(model.index(2).data(TimelineModel::HighlightedRole).toBool());
        QVERIFY(!model.index(0).data(TimelineModel::HighlightedRole).toBool());

        // Another timeline's traffic is not shown.
        store.appendMessage(message("y", "alice", 0, "c2"));
        store.deleteMessage("c2", "x");
        QCOMPARE(inserted.count(), 2);
        QCOMPARE(removed.count(), 2);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(count.count(), 5);

        store.setMessages("c1", messages("n"), false, {});
        QCOMPARE(resets.count(), 2);
        model.setTimelineId("c2");
        QCOMPARE(resets.count(), 3);
        QCOMPARE(model.index(0).data(TimelineModel::MessageIdRole).toString(), "y");
        store.reset();
        QCOMPARE(model.rowCount(), 0);
    }

    // Web addresses in text: the start of a word, up to whitespace or "<",
    // without trailing sentence punctuation or unopened parentheses.
    void links_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("full stop") << "see https://a.io/x." << QStringList{"https://a.io/x"};
        QTest::newRow("wrapped in parentheses")
            << "(see https://a.io/x)" << QStringList{"https://a.io/x"};
        QTest::newRow("own pair inside parentheses")
            << "(https://w.org/Foo_(bar))." << QStringList{"https://w.org/Foo_(bar)"};
        QTest::newRow("punctuation run") << "https://a.io?!;: ok" << QStringList{"https://a.io"};
        QTest::newRow("any case, two") << "HTTP://A.IO and https://b.io/?q=1&r=2"
                                       << QStringList{"HTTP://A.IO", "https://b.io/?q=1&r=2"};
        QTest::newRow("ends at <") << "https://a.io/<b>" << QStringList{"https://a.io/"};
        QTest::newRow("inside a word") << "xhttps://a.io" << QStringList{};
        QTest::newRow("other schemes") << "ftp://a.io javascript:x file:///etc" << QStringList{};
        QTest::newRow("scheme alone") << "https:// nothing" << QStringList{};
    }

    void links() {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QStringList found;
        QString joined;
        for (const chat::LinkRun& run : chat::linkRuns(text)) {
            if (run.kind == chat::LinkRun::Kind::Link)
                found.append(run.text);
            joined += run.text;
        }
        QCOMPARE(found, links);
        QCOMPARE(joined, text);
        QCOMPARE(chat::contentLinks(text), links);
    }

    // The markup shows exactly the message's text: nothing in it acts as
    // markup, spacing and line breaks stay, links point at themselves and
    // mentions read as coloured labels; conversations keep tokens as typed.
    void markup_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("withLabels");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("markup in the text")
            << "<b>hi</b> &amp; <a href=\"https://evil.io\">x</a>" << true
            << "<b>hi</b> &amp; <a href=\"https://evil.io\">x</a>"
            << QStringList{"https://evil.io\">x>https://evil.io\">x|#8fb7ff"};
        QTest::newRow("link with query")
            << "go https://b.io/?q=1&r=\"2\" now" << true << "go https://b.io/?q=1&r=\"2\" now"
            << QStringList{"https://b.io/?q=1&r=\"2\">https://b.io/?q=1&r=\"2\"|#8fb7ff"};
        QTest::newRow("spacing and lines") << "a\n  b   c" << true << "a\n  b   c" << QStringList{};
        QTest::newRow("member and role")
            << "hi <@" + kGrace + "> and <@&" + kAdmins + ">" << true << "hi @Grace and @Admins"
            << QStringList{"@Grace>member:" + kGrace + "|#e74c3c", "@Admins>|#e74c3c"};
        QTest::newRow("unknown member and role")
            << "<@" + kNobody + "> <@&" + kNobody + ">" << true << "@someone @some role"
            << QStringList{"@someone>member:" + kNobody + "|#8fb7ff", "@some role>|#8fb7ff"};
        QTest::newRow("tokens without labels")
            << "<@" + kGrace + ">" << false << "<@" + kGrace + ">" << QStringList{};
    }

    void markup() {
        QFETCH(QString, content);
        QFETCH(bool, withLabels);
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        const chat::MentionLabels labels = studioLabels();
        const ReadMarkup read =
            readMarkup(chat::contentMarkup(content, withLabels ? &labels : nullptr));
        QCOMPARE(read.text, text);
        QCOMPARE(read.runs, runs);
    }

    // Only web addresses and member ids lead anywhere from a message.
    void linkTargets_data() {
        QTest::addColumn<QString>("href");
        QTest::addColumn<int>("kind");
        using K = chat::LinkTarget::Kind;
        QTest::newRow("web") << "https://a.io/x?y=1" << int(K::Web);
        QTest::newRow("member") << "member:" + kGrace << int(K::Member);
        QTest::newRow("member, not an id") << "member:../../etc" << int(K::None);
        QTest::newRow("script") << "javascript:alert(1)" << int(K::None);
        QTest::newRow("file") << "file:///etc/passwd" << int(K::None);
        QTest::newRow("two addresses") << "https://a.io https://b.io" << int(K::None);
    }

    void linkTargets() {
        QFETCH(QString, href);
        QFETCH(int, kind);
        const chat::LinkTarget target = chat::linkTarget(href);
        QCOMPARE(int(target.kind), kind);
        if (target.kind == chat::LinkTarget::Kind::Member)
            QCOMPARE(target.value, kGrace);
    }

    // The divider sits above the first unread row and moves when rows
    // around it come and go; mention labels and the edited mark redraw the
    // content of every row once, and only when they change.
    void rowLooks() {
        MessageStore store;
        store.setMessages("c1",
                          {message("a", "me", 0), message("b", "bob", 10), message("c", "bob", 20),
                           message("d", "bob", 30)},
                          true, QString("a"));
        TimelineModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTimeline(&store, "c1");
        model.setSignedInUserId("me");
        model.setUnreadMarkers({std::nullopt, kStart.addSecs(15).toString(Qt::ISODate), {}});
        const auto starts = [&] {
            QString shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown +=
                    model.index(row).data(TimelineModel::UnreadStartRole).toBool() ? u'1' : u'0';
            return shown;
        };
        QCOMPARE(starts(), "0010");
        QCOMPARE(model.firstUnreadRow(), 2);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        store.prependMessages("c1", {message("z", "bob", -10)}, false, {});
        QCOMPARE(starts(), "00010");
        QCOMPARE(changed.count(), 0);
        store.deleteMessage("c1", "c");
        QCOMPARE(starts(), "0001");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changedRoles(changed, 0), QList<int>{TimelineModel::UnreadStartRole});
        QCOMPARE(model.firstUnreadRow(), 3);
        model.setUnreadMarkers({});
        QCOMPARE(model.firstUnreadRow(), -1);

        Message mention = message("m", "bob", 40);
        mention.content = "ping <@" + kGrace + ">";
        mention.editedAt = mention.createdAt;
        store.appendMessage(mention);
        const QModelIndex last = model.index(model.rowCount() - 1);
        QCOMPARE(last.data(TimelineModel::ContentTextRole).toString(), mention.content);
        changed.clear();
        model.setMentionLabels(studioLabels());
        model.setMentionLabels(studioLabels());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(last.data(TimelineModel::ContentTextRole).toString(), "ping @Grace");
        model.setEditedMark("(edited)");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(readMarkup(last.data(TimelineModel::ContentMarkupRole).toString()).text,
                 "ping @Grace (edited)");
        QCOMPARE(readMarkup(model.index(0).data(TimelineModel::ContentMarkupRole).toString()).text,
                 "text of z");
    }

    // The hub's message events land in the channel or the conversation
    // timelines of the chat context; a profile change reaches both.
    void hubEventsReachTheTimelines() {
        test::ChatClient client(QUrl("http://127.0.0.1:9"));
        core::HubEventDispatcher& events = client.context->hubEvents();
        chat::MessageStore& channels = client.chat->messages();
        chat::TimelineStore& conversations = client.chat->conversationTimelines();
        const auto payload = [](const QString& id, const QString& key, const QString& timeline) {
            return QJsonArray{QJsonObject{{"id", id},
                                          {key, timeline},
                                          {"authorId", "alice"},
                                          {"authorDisplayName", "Alice"},
                                          {"content", "hi"},
                                          {"createdAt", "2024-03-05T12:00:00Z"}}};
        };
        events.dispatch("NewMessage", payload("m1", "channelId", "c1"));
        events.dispatch("NewMessage", payload("m2", "channelId", "c1"));
        events.dispatch("ConversationMessageCreated", payload("d1", "conversationId", "v1"));
        QCOMPARE(idsOf(channels, "c1"), (QStringList{"m1", "m2"}));
        QCOMPARE(idsOf(conversations, "v1"), QStringList{"d1"});

        QJsonArray edited = payload("m1", "channelId", "c1");
        QJsonObject edit = edited.at(0).toObject();
        edit.insert("content", "edited");
        events.dispatch("MessageUpdated", QJsonArray{edit});
        const QJsonObject thumbs{{"key", "👍"}, {"kind", "unicode"}, {"count", 1}};
        events.dispatch("MessageReactionUpdated", {QJsonObject{{"channelId", "c1"},
                                                               {"messageId", "m2"},
                                                               {"reactions", QJsonArray{thumbs}}}});
        events.dispatch("ConversationMessageReactionUpdated",
                        {QJsonObject{{"conversationId", "v1"},
                                     {"messageId", "d1"},
                                     {"reactions", QJsonArray{thumbs}}}});
        QCOMPARE(channels.message("c1", "m1")->content, "edited");
        QCOMPARE(channels.message("c1", "m2")->reactions.size(), 1);
        QCOMPARE(conversations.message("v1", "d1")->reactions.size(), 1);

        events.dispatch("UserProfileUpdated",
                        {QJsonObject{{"userId", "alice"}, {"displayName", "Alice A."}}});
        QCOMPARE(channels.message("c1", "m2")->authorDisplayName, "Alice A.");
        QCOMPARE(conversations.message("v1", "d1")->authorDisplayName, "Alice A.");

        events.dispatch("MessageDeleted", {QJsonObject{{"channelId", "c1"}, {"messageId", "m1"}}});
        events.dispatch("ConversationMessageDeleted",
                        {QJsonObject{{"conversationId", "v1"}, {"messageId", "d1"}}});
        QCOMPARE(idsOf(channels, "c1"), QStringList{"m2"});
        QCOMPARE(conversations.count("v1"), 0);
    }
};

QTEST_MAIN(TestChatTimeline)
#include "tst_chat_timeline.moc"
