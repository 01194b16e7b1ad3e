#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/async/SingleFlight.h"
#include "client/core/async/TurnCoalescer.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

using parlevo::core::SingleFlight;
using parlevo::core::TurnCoalescer;

Q_LOGGING_CATEGORY(lcDetachedTest, "parlevo.test.detached")

namespace {

// Holds every run until the test opens it.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

QCoro::Task<> gatedThrow(Gate* gate, std::exception_ptr failure) {
    co_await qCoro(gate, &Gate::opened);
    std::rethrow_exception(failure);
}

QStringList* capturedLines = nullptr;
void captureLine(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (capturedLines && QByteArrayView(context.category) == "parlevo.test.detached")
        capturedLines->append(text);
}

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

    // Work nobody waits for still says when it failed, in its own category;
    // a session that ended on the way is not a failure.
    void fireAndForgetLogsFailures_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        QTest::newRow("service refusal") << 0 << "[app] sync failed: servers.not_found 404";
        QTest::newRow("other failure") << 1 << "[app] sync failed: boom";
        QTest::newRow("session ended") << 2 << "";
    }

    void fireAndForgetLogsFailures() {
        QFETCH(int, kind);
        QFETCH(QString, line);
        std::exception_ptr failure;
        if (kind == 0)
            failure = std::make_exception_ptr(parlevo::core::ApiError::fromResponse(
                404, R"({"code":"servers.not_found","message":"x"})"));
        else if (kind == 1)
            failure = std::make_exception_ptr(std::runtime_error("boom"));
        else
            failure = std::make_exception_ptr(parlevo::core::SessionEnded());
        QStringList lines;
        capturedLines = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(captureLine);
        Gate gate;
        parlevo::core::fireAndForget(gatedThrow(&gate, failure), lcDetachedTest, "[app] sync");
        QVERIFY(lines.isEmpty());
        emit gate.opened();
        // The run resumes from a queued call.
        QCoreApplication::sendPostedEvents();
        qInstallMessageHandler(previous);
        capturedLines = nullptr;
        QCOMPARE(lines, line.isEmpty() ? QStringList() : QStringList{line});
    }

    // A burst of adds in one turn is one flush, on the next turn, with each
    // key once.
    void coalescerFlushesATurnsKeysOnce() {
        QList<QSet<QString>> flushes;
        TurnCoalescer<QString> coalescer([&](const QSet<QString>& keys) { flushes.append(keys); });
        for (const char* key : {"s1", "s2", "s1", "s3", "s2"})
            coalescer.add(QString::fromLatin1(key));
        QVERIFY(coalescer.isPending());
        QVERIFY(flushes.isEmpty());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(flushes, (QList<QSet<QString>>{{"s1", "s2", "s3"}}));
        QVERIFY(!coalescer.isPending());
        // Nothing added, nothing flushed.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(flushes.size(), 1);
    }

    // Keys added by the flush itself belong to the turn after it.
    void addsDuringAFlushWaitForTheNextTurn() {
        QList<QSet<int>> flushes;
        std::unique_ptr<TurnCoalescer<int>> coalescer;
        coalescer = std::make_unique<TurnCoalescer<int>>([&](const QSet<int>& keys) {
            flushes.append(keys);
            if (flushes.size() == 1) {
                coalescer->add(7);
                coalescer->add(8);
            }
        });
        coalescer->add(1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(flushes, (QList<QSet<int>>{{1}}));
        QVERIFY(coalescer->isPending());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(flushes, (QList<QSet<int>>{{1}, {7, 8}}));
    }

    // An owner that dies with keys pending is never called back; one that
    // dies from inside the flush is not touched afterwards.
    void anOwnerMayDieFirst() {
        int flushes = 0;
        auto coalescer = std::make_unique<TurnCoalescer<int>>([&](const QSet<int>&) { ++flushes; });
        coalescer->add(1);
        coalescer.reset();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(flushes, 0);

        coalescer = std::make_unique<TurnCoalescer<int>>([&](const QSet<int>& keys) {
            flushes += keys.size();
            coalescer.reset();
        });
        coalescer->add(1);
        coalescer->add(2);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(flushes, 2);
        QVERIFY(!coalescer);
    }
};

QTEST_GUILESS_MAIN(TestSingleFlight)
#include "tst_core_singleflight.moc"
