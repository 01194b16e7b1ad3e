/*
 * Checks that the realtime store signals real changes only, keeps typing users apart by key, and
 * that its status and latency map to the right bars, variant and tooltip. The store tests count
 * signals with spies around the setters and reset. The bar tests need no store, since
 * HubLatencyIndicator::of works from the two values alone.
 */
#include "client/core/hub/HubLatencyIndicator.h"
#include "client/core/hub/RealtimeStore.h"

#include <QSignalSpy>
#include <QTest>

using namespace parlevo::core;
using Status = RealtimeStore::HubConnectionStatus;
using Variant = HubLatencyIndicator::Variant;

// Test data columns keep their values through Qt's meta type system; this declares the type for
// the latency column of latencyBars_data.
Q_DECLARE_METATYPE(std::optional<int>)

// The realtime store's actions and what the latency bars make of its state.
class TestHubStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notifiesOnlyOnChange() {
        RealtimeStore store;
        QSignalSpy status(&store, &RealtimeStore::statusChanged);
        QSignalSpy latency(&store, &RealtimeStore::latencyMsChanged);
        QSignalSpy typing(&store, &RealtimeStore::typingChanged);
        // A new store is already Disconnected, with no latency and nobody typing, so these three
        // calls repeat its state and must stay silent.
        store.setStatus(Status::Disconnected);
        store.setLatency(std::nullopt);
        store.clearTyping(QStringLiteral("c1"), QStringLiteral("u1"));
        QCOMPARE(status.count() + latency.count() + typing.count(), 0);

        store.setStatus(Status::Connected);
        store.setLatency(12);
        store.setLatency(12);
        const TypingEntry entry{QStringLiteral("c1"), QStringLiteral("u1"), QStringLiteral("ada"),
                                QStringLiteral("Ada")};
        store.setTyping(QStringLiteral("c1"), entry);
        // An equal entry for the same user counts as no change, just like the repeated latency
        // above.
        store.setTyping(QStringLiteral("c1"), entry);
        QCOMPARE(status.count(), 1);
        QCOMPARE(latency.count(), 1);
        QCOMPARE(typing.count(), 1);
        // The latency as a QVariant: a number when known, an invalid variant when there is none,
        // as after the reset below.
        QCOMPARE(store.latencyValue(), QVariant(12));

        store.reset();
        QCOMPARE(store.status(), Status::Disconnected);
        QCOMPARE(store.latencyValue(), QVariant());
        QVERIFY(store.typingKeys().isEmpty());
        // One signal came from the first setTyping and one from the reset, which names the key it
        // emptied.
        QCOMPARE(typing.count(), 2);
        QCOMPARE(typing.last().first().toString(), u"c1");
    }

    // Typing is kept per key (a channel or conversation id) and each change
    // names the key it touched, so a view wakes up for its own key only.
    void typingIsKeptPerKey() {
        RealtimeStore store;
        QSignalSpy typing(&store, &RealtimeStore::typingChanged);
        // Empties the spy after reading it, so each call returns just the keys signalled since the
        // previous one.
        const auto keysSignalled = [&typing] {
            QStringList keys;
            for (const QList<QVariant>& emission : std::as_const(typing))
                keys.append(emission.first().toString());
            typing.clear();
            return keys;
        };
        const TypingEntry ada{"c1", "u1", "ada", "Ada"};
        const TypingEntry bo{"c1", "u2", "bo", "Bo"};
        // The same user as in c1 but under another key. The two entries live apart, so clearing
        // Ada from c1 later leaves this one in place.
        const TypingEntry adaInConversation{"d1", "u1", "ada", "Ada"};
        store.setTyping("c1", ada);
        store.setTyping("c1", bo);
        store.setTyping("d1", adaInConversation);
        QCOMPARE(keysSignalled(), (QStringList{"c1", "c1", "d1"}));
        QCOMPARE(store.typing("c1"), (QList<TypingEntry>{ada, bo}));
        QCOMPARE(store.typing("d1"), QList<TypingEntry>{adaInConversation});
        // typingIn gives the same list as maps, in the same order, so index 1 is Bo.
        QCOMPARE(store.typingIn("c1").value(1).toMap().value("displayName"), QVariant("Bo"));

        // Ada stops in the channel only; a user nobody saw changes nothing.
        store.clearTyping("c1", "u1");
        store.clearTyping("c1", "u9");
        QCOMPARE(keysSignalled(), QStringList{"c1"});
        QCOMPARE(store.typing("c1"), QList<TypingEntry>{bo});
        QCOMPARE(store.typing("d1").size(), 1);

        // Ada typing again moves behind Bo.
        store.setTyping("c1", ada);
        QCOMPARE(store.typing("c1"), (QList<TypingEntry>{bo, ada}));
        // Throws away the signal from Ada's return, so the list read after the reset holds nothing
        // else.
        keysSignalled();

        store.reset();
        QStringList cleared = keysSignalled();
        // The order in which reset goes through the keys is not part of the contract, so it is
        // evened out before comparing.
        cleared.sort();
        QCOMPARE(cleared, (QStringList{"c1", "d1"}));
        QVERIFY(store.typingIn("c1").isEmpty());
    }

    void latencyBars_data() {
        QTest::addColumn<Status>("status");
        QTest::addColumn<std::optional<int>>("latency");
        QTest::addColumn<int>("bars");
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<QString>("tooltip");
        const std::optional<int> none;
        // The old latency of 30 ms is ignored once the connection is gone. Offline shows all four
        // bars, so the variant, not the number of bars, tells it from a fast connection.
        QTest::newRow("disconnected") << Status::Disconnected << std::optional<int>(30) << 4
                                      << Variant::Offline << "Ping • bağlantı yok";
        QTest::newRow("error") << Status::Error << none << 4 << Variant::Offline
                               << "Ping • bağlantı yok";
        QTest::newRow("connecting")
            << Status::Connecting << none << 0 << Variant::Neutral << "Ping • bağlanıyor";
        // Connected but not yet measured: three bars, and a tooltip without a number.
        QTest::newRow("no ping yet") << Status::Connected << none << 3 << Variant::Online << "Ping";
        // The rows from here sit on the limits, which belong to the better side: 80 ms still gives
        // four bars and 81 gives three, 140 still three, 220 still two and 221 one.
        QTest::newRow("80 ms") << Status::Connected << std::optional<int>(80) << 4
                               << Variant::Online << "Ping • 80 ms";
        QTest::newRow("81 ms") << Status::Connected << std::optional<int>(81) << 3
                               << Variant::Online << "Ping • 81 ms";
        QTest::newRow("140 ms") << Status::Connected << std::optional<int>(140) << 3
                                << Variant::Online << "Ping • 140 ms";
        QTest::newRow("220 ms") << Status::Connected << std::optional<int>(220) << 2
                                << Variant::Online << "Ping • 220 ms";
        QTest::newRow("221 ms") << Status::Connected << std::optional<int>(221) << 1
                                << Variant::Online << "Ping • 221 ms";
    }

    void latencyBars() {
        QFETCH(Status, status);
        QFETCH(std::optional<int>, latency);
        QFETCH(int, bars);
        QFETCH(Variant, variant);
        QFETCH(QString, tooltip);
        QCOMPARE(HubLatencyIndicator::of(status, latency),
                 (HubLatencyIndicator{bars, variant, tooltip}));
    }
};

QTEST_GUILESS_MAIN(TestHubStore)
#include "tst_core_hub_store.moc"
