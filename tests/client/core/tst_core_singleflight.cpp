#include "client/core/SingleFlight.h"

#include <QObject>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

using parlevo::core::SingleFlight;

namespace {

// Holds every run until the test opens it.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

QCoro::Task<int> gatedRun(Gate* gate, int* runs, bool fail) {
    const int run = ++*runs;
    co_await qCoro(gate, &Gate::opened);
    if (fail)
        throw std::runtime_error("run failed");
    co_return run;
}

// Shares a run, then, from the continuation of that run's waiter, shares
// again; both results packed as first * 10 + second.
QCoro::Task<int> shareTwiceInTurn(SingleFlight<int>* flight, SingleFlight<int>::Factory factory) {
    const int first = co_await flight->share(factory);
    const int second = co_await flight->share(factory);
    co_return first * 10 + second;
}

QCoro::Task<int> outcome(QCoro::Task<int> task) {
    try {
        const int value = co_await task;
        co_return value;
    } catch (const std::runtime_error&) {
        co_return -1;
    }
}

} // namespace

class TestSingleFlight : public QObject {
    Q_OBJECT

private slots:
    void sharersJoinTheRunInFlight() {
        Gate gate;
        int runs = 0;
        SingleFlight<int> flight;
        const auto factory = [&] {
            return gatedRun(&gate, &runs, false);
        };
        QCoro::Task<int> first = outcome(flight.share(factory));
        QCoro::Task<int> second = outcome(flight.share(factory));
        QVERIFY(flight.inFlight());
        QTimer::singleShot(0, &gate, &Gate::opened);
        QCOMPARE(QCoro::waitFor(first), 1);
        QCOMPARE(QCoro::waitFor(second), 1);
        QCOMPARE(runs, 1);
        QVERIFY(!flight.inFlight());
    }

    void requestsDuringARunRepeatItOnceAndTheLastWins() {
        Gate gate;
        int runs = 0;
        SingleFlight<int> flight;
        const auto factory = [&] {
            return gatedRun(&gate, &runs, false);
        };
        QCoro::Task<int> first = outcome(flight.request(factory));
        QCoro::Task<int> second = outcome(flight.request(factory));
        QCoro::Task<int> third = outcome(flight.request(factory));
        // Opens the first run; the repeat waits for the second opening.
        QTimer::singleShot(0, &gate, &Gate::opened);
        QTRY_COMPARE(runs, 2);
        QTimer::singleShot(0, &gate, &Gate::opened);
        QCOMPARE(QCoro::waitFor(first), 2);
        QCOMPARE(QCoro::waitFor(second), 2);
        QCOMPARE(QCoro::waitFor(third), 2);
        QCOMPARE(runs, 2);

        QCoro::Task<int> later = outcome(flight.request(factory));
        QTimer::singleShot(0, &gate, &Gate::opened);
        QCOMPARE(QCoro::waitFor(later), 3);
    }

    // A short-lived owner (a view's store) may be destroyed mid-flight: the
    // flight ends on its own, its repeat included, and its waiters get the
    // result.
    void theOwnerMayGoAwayDuringAFlight() {
        Gate gate;
        int runs = 0;
        const auto factory = [&] {
            return gatedRun(&gate, &runs, false);
        };
        auto flight = std::make_unique<SingleFlight<int>>();
        QCoro::Task<int> first = outcome(flight->request(factory));
        QCoro::Task<int> second = outcome(flight->request(factory));
        flight.reset();
        QTimer::singleShot(0, &gate, &Gate::opened);
        QTRY_COMPARE(runs, 2);
        QTimer::singleShot(0, &gate, &Gate::opened);
        QCOMPARE(QCoro::waitFor(first), 2);
        QCOMPARE(QCoro::waitFor(second), 2);
    }

    // A waiter resumed by the end of a flight that calls again starts a new
    // run; the flight that just ended must not hand it the old result.
    void aCallFromAWaitersContinuationStartsAFreshRun() {
        Gate gate;
        int runs = 0;
        SingleFlight<int> flight;
        const auto factory = [&] {
            return gatedRun(&gate, &runs, false);
        };
        QCoro::Task<int> chained = shareTwiceInTurn(&flight, factory);
        QTimer::singleShot(0, &gate, &Gate::opened);
        QTRY_COMPARE(runs, 2);
        QVERIFY(flight.inFlight());
        QTimer::singleShot(0, &gate, &Gate::opened);
        QCOMPARE(QCoro::waitFor(chained), 12);
    }

    void aFailureReachesEveryWaiter() {
        Gate gate;
        int runs = 0;
        SingleFlight<int> flight;
        const auto failing = [&] {
            return gatedRun(&gate, &runs, true);
        };
        QCoro::Task<int> first = outcome(flight.share(failing));
        QCoro::Task<int> second = outcome(flight.share(failing));
        QTimer::singleShot(0, &gate, &Gate::opened);
        QCOMPARE(QCoro::waitFor(first), -1);
        QCOMPARE(QCoro::waitFor(second), -1);
        QVERIFY(!flight.inFlight());
    }
};

QTEST_GUILESS_MAIN(TestSingleFlight)
#include "tst_core_singleflight.moc"
