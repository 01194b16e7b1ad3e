#include "client/chat/servers/ReadStateStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace parlevo;
using chat::ReadStateSnapshot;
using chat::ReadStateStore;

namespace {

const QString kFirst = QStringLiteral("c1");
const QString kSecond = QStringLiteral("c2");
// A text channel of another server.
const QString kElsewhere = QStringLiteral("x1");

ReadStateSnapshot snapshot(const QString& channelId, int unreadCount,
                           std::optional<QString> firstUnreadAt = {},
                           std::optional<QString> firstUnreadMessageId = {},
                           std::optional<QString> lastReadAt = {},
                           std::optional<QString> lastReadMessageId = {}) {
    return {channelId,
            unreadCount,
            std::move(firstUnreadAt),
            std::move(firstUnreadMessageId),
            std::move(lastReadAt),
            std::move(lastReadMessageId)};
}

ReadStateSnapshot everyMarker(const QString& channelId, int unreadCount) {
    return snapshot(channelId, unreadCount, QStringLiteral("t0"), QStringLiteral("m0"),
                    QStringLiteral("r0"), QStringLiteral("l0"));
}

// "count|firstUnreadAt|firstUnreadMessageId|lastReadAt|lastReadMessageId",
// "-" for a missing marker.
QString stateOf(const ReadStateStore& store, const QString& channelId) {
    const auto text = [](const std::optional<QString>& value) {
        return value.value_or(QStringLiteral("-"));
    };
    return QStringList{QString::number(store.count(channelId)),
                       text(store.firstUnreadAt(channelId)),
                       text(store.firstUnreadMessageId(channelId)),
                       text(store.lastReadAt(channelId)), text(store.lastReadMessageId(channelId))}
        .join(u'|');
}

QStringList channelsIn(const QSignalSpy& spy) {
    QStringList ids;
    for (const QList<QVariant>& arguments : spy)
        ids << arguments.at(0).toString();
    ids.sort();
    return ids;
}

} // namespace

// Unread counts and read markers per text channel: the service's snapshots
// replace them, new messages raise them, and the open channel seen at its
// bottom does not.
class TestReadState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapshots_data() {
        QTest::addColumn<QList<ReadStateSnapshot>>("snapshots");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");

        QTest::newRow("negative count reads as none")
            << QList{snapshot(kFirst, -3)} << QStringLiteral("0|-|-|-|-")
            << QStringLiteral("0|-|-|-|-");
        QTest::newRow("every marker kept")
            << QList{snapshot(kFirst, 5, QStringLiteral("t1"), QStringLiteral("m1"),
                              QStringLiteral("r1"), QStringLiteral("l1")),
                     snapshot(kSecond, 0)}
            << QStringLiteral("5|t1|m1|r1|l1") << QStringLiteral("0|-|-|-|-");
        QTest::newRow("empty and missing markers removed")
            << QList{snapshot(kFirst, 2, QString(), QStringLiteral("m1"), std::nullopt,
                              QStringLiteral("l1"))}
            << QStringLiteral("2|-|m1|-|l1") << QStringLiteral("0|-|-|-|-");
        QTest::newRow("channel without a snapshot is read")
            << QList{everyMarker(kSecond, 7)} << QStringLiteral("0|-|-|-|-")
            << QStringLiteral("7|t0|m0|r0|l0");
        QTest::newRow("snapshot of an unlisted channel ignored")
            << QList{snapshot(kElsewhere, 0), snapshot(kFirst, 1)} << QStringLiteral("1|-|-|-|-")
            << QStringLiteral("0|-|-|-|-");
    }

    void snapshots() {
        QFETCH(QList<ReadStateSnapshot>, snapshots);
        QFETCH(QString, first);
        QFETCH(QString, second);

        ReadStateStore store;
        for (const QString& channelId : {kFirst, kSecond, kElsewhere})
            store.applySnapshot(everyMarker(channelId, 4));
        store.setServerSnapshots({kFirst, kSecond}, snapshots);
        QCOMPARE(stateOf(store, kFirst), first);
        QCOMPARE(stateOf(store, kSecond), second);
        QCOMPARE(stateOf(store, kElsewhere), QStringLiteral("4|t0|m0|r0|l0"));

        // One snapshot on its own follows the same rules.
        for (const ReadStateSnapshot& one : snapshots) {
            if (one.channelId == kElsewhere)
                continue;
            ReadStateStore single;
            single.applySnapshot(everyMarker(one.channelId, 4));
            single.applySnapshot(one);
            QCOMPARE(stateOf(single, one.channelId), one.channelId == kFirst ? first : second);
        }
    }

    void messagesAndClearing_data() {
        QTest::addColumn<QList<ReadStateSnapshot>>("before");
        // "message@time" counts a message, "clear" clears the count.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first message marks itself")
            << QList<ReadStateSnapshot>{} << QStringList{"m1@t1"} << QStringLiteral("1|t1|m1|-|-");
        QTest::newRow("later messages keep the first marks")
            << QList<ReadStateSnapshot>{} << QStringList{"m1@t1", "m2@t2", "m3@t3"}
            << QStringLiteral("3|t1|m1|-|-");
        QTest::newRow("marks from a snapshot kept")
            << QList{everyMarker(kFirst, 3)} << QStringList{"m5@t5"}
            << QStringLiteral("4|t0|m0|r0|l0");
        QTest::newRow("only the missing mark is set")
            << QList{snapshot(kFirst, 0, std::nullopt, QStringLiteral("m0"))}
            << QStringList{"m5@t5"} << QStringLiteral("1|t5|m0|-|-");
        QTest::newRow("clearing keeps the marks")
            << QList<ReadStateSnapshot>{} << QStringList{"m1@t1", "m2@t2", "clear"}
            << QStringLiteral("0|t1|m1|-|-");
        QTest::newRow("marks survive clearing until the next snapshot")
            << QList<ReadStateSnapshot>{} << QStringList{"m1@t1", "clear", "m2@t2"}
            << QStringLiteral("1|t1|m1|-|-");
    }

    void messagesAndClearing() {
        QFETCH(QList<ReadStateSnapshot>, before);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);

        ReadStateStore store;
        store.setServerSnapshots({kFirst, kSecond}, before);
        store.applySnapshot(everyMarker(kElsewhere, 2));
        QSignalSpy counts(&store, &ReadStateStore::countChanged);
        for (const QString& step : steps) {
            if (step == u"clear") {
                store.clearCount(kFirst);
                continue;
            }
            const QStringList parts = step.split(u'@');
            store.incrementFromMessage(kFirst, parts.at(0), parts.at(1));
        }
        QCOMPARE(stateOf(store, kFirst), expected);
        QCOMPARE(stateOf(store, kSecond), QStringLiteral("0|-|-|-|-"));
        QCOMPARE(stateOf(store, kElsewhere), QStringLiteral("2|t0|m0|r0|l0"));
        // Every step changed the count of that channel and no other.
        QCOMPARE(channelsIn(counts), QStringList(steps.size(), kFirst));
    }

    void newMessageRule_data() {
        QTest::addColumn<QString>("viewport");
        QTest::addColumn<bool>("atBottom");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("signedInUser");
        QTest::addColumn<bool>("counted");

        const QString me = QStringLiteral("me");
        const QString other = QStringLiteral("u2");
        QTest::newRow("own message elsewhere") << kSecond << true << me << me << false;
        QTest::newRow("own message, open channel not at the bottom")
            << kFirst << false << me << me << false;
        QTest::newRow("open channel at the bottom") << kFirst << true << other << me << false;
        QTest::newRow("open channel not at the bottom") << kFirst << false << other << me << true;
        QTest::newRow("another channel at the bottom") << kSecond << true << other << me << true;
        QTest::newRow("no channel on screen") << QString() << true << other << me << true;
        QTest::newRow("no signed-in user: nothing is own")
            << kSecond << true << QString() << QString() << true;
    }

    void newMessageRule() {
        QFETCH(QString, viewport);
        QFETCH(bool, atBottom);
        QFETCH(QString, author);
        QFETCH(QString, signedInUser);
        QFETCH(bool, counted);

        ReadStateStore store;
        store.setViewportState(viewport.isEmpty() ? std::nullopt : std::optional(viewport),
                               atBottom);
        const bool counts = store.countsAsUnread(kFirst, author, signedInUser);
        QCOMPARE(counts, counted);
        if (counts)
            store.incrementFromMessage(kFirst, QStringLiteral("m1"), QStringLiteral("t1"));
        QCOMPARE(store.count(kFirst), counted ? 1 : 0);
    }

    void signalsNameTheChannel() {
        ReadStateStore store;
        QSignalSpy counts(&store, &ReadStateStore::countChanged);
        QSignalSpy markers(&store, &ReadStateStore::markersChanged);
        QSignalSpy viewport(&store, &ReadStateStore::viewportChanged);

        store.setServerSnapshots({kFirst, kSecond}, {everyMarker(kFirst, 2)});
        QCOMPARE(channelsIn(counts), QStringList{kFirst});
        QCOMPARE(channelsIn(markers), QStringList{kFirst});

        // The same state again, or a cleared count cleared again: no news.
        counts.clear();
        markers.clear();
        store.setServerSnapshots({kFirst, kSecond}, {everyMarker(kFirst, 2)});
        store.clearCount(kSecond);
        QCOMPARE(counts.size() + markers.size(), 0);

        // A read acknowledgement moves only the markers.
        store.applySnapshot(
            snapshot(kFirst, 2, {}, {}, QStringLiteral("r1"), QStringLiteral("l1")));
        QCOMPARE(counts.size(), 0);
        QCOMPARE(channelsIn(markers), QStringList{kFirst});

        store.setViewportState(kSecond, true);
        store.setViewportState(kSecond, true);
        QCOMPARE(viewport.size(), 1);
        QCOMPARE(store.viewportChannelId(), std::optional(kSecond));
        QVERIFY(store.viewportAtBottom());

        // Sign-out: everything back to the start, each channel told.
        store.incrementFromMessage(kSecond, QStringLiteral("m9"), QStringLiteral("t9"));
        counts.clear();
        markers.clear();
        store.reset();
        QCOMPARE(channelsIn(counts), (QStringList{kFirst, kSecond}));
        QCOMPARE(channelsIn(markers), (QStringList{kFirst, kSecond}));
        QCOMPARE(stateOf(store, kFirst), QStringLiteral("0|-|-|-|-"));
        QCOMPARE(stateOf(store, kSecond), QStringLiteral("0|-|-|-|-"));
        QVERIFY(!store.viewportChannelId());
        QVERIFY(!store.viewportAtBottom());
        QCOMPARE(viewport.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestReadState)
#include "tst_chat_readstate.moc"
