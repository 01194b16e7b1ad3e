#pragma once

// Frame times of a real view for the benchmarks that draw one: the window is
// asked for a frame on every tick of a 60 Hz clock, and a frame's time runs
// from its tick to its frameSwapped.

#include "BenchFigures.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace parlevo::bench {

inline constexpr double kTickMs = 1000.0 / 60;

// Before the application is made: a frame asked for is drawn at once, not
// after the platform's pause, by the software renderer.
inline void useSoftwareFrames() {
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// Lets the event loop run for a while. QTest::qWait sleeps between rounds
// of events, which would hold frames back.
inline void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Ticks at 60 Hz, asking the window for a frame on each, and times the
// frames from their tick.
class FrameTicker : public QObject {
public:
    explicit FrameTicker(QQuickWindow* window)
        : m_window(window) {
        connect(window, &QQuickWindow::frameSwapped, this, &FrameTicker::swapped,
                Qt::DirectConnection);
        m_tick.setSingleShot(true);
        m_tick.setTimerType(Qt::PreciseTimer);
        connect(&m_tick, &QTimer::timeout, this, &FrameTicker::tick);
    }

    // Ticks and records from now on; beforeFrame runs on every tick that
    // asks for a frame, with the tick's time since start (input arriving).
    void start(std::function<void(double)> beforeFrame = {}) {
        m_beforeFrame = std::move(beforeFrame);
        m_frames.clear();
        m_dropped = 0;
        m_ticks = 0;
        m_dueMs = -1;
        m_clock.start();
        tick();
    }
    std::vector<double> stop() {
        m_tick.stop();
        m_beforeFrame = nullptr;
        return std::move(m_frames);
    }
    int dropped() const { return m_dropped; }

private:
    void tick() {
        const double now = milliseconds(m_clock);
        // The first tick not served yet: a frame held up shows it, the ticks
        // that passed meanwhile are dropped.
        const double due = static_cast<double>(m_ticks) * kTickMs;
        const qint64 latest = static_cast<qint64>(now / kTickMs);
        m_dropped += static_cast<int>(std::max<qint64>(0, latest - m_ticks));
        m_ticks = latest + 1;
        m_tick.start(static_cast<int>(std::ceil(static_cast<double>(m_ticks) * kTickMs - now)));
        if (m_dueMs >= 0) {
            ++m_dropped;
            return;
        }
        m_dueMs = due;
        if (m_beforeFrame)
            m_beforeFrame(due);
        m_window->update();
    }
    void swapped() {
        if (m_dueMs < 0)
            return;
        m_frames.push_back(milliseconds(m_clock) - m_dueMs);
        m_dueMs = -1;
    }

    QQuickWindow* m_window;
    QTimer m_tick;
    QElapsedTimer m_clock;
    std::function<void(double)> m_beforeFrame;
    qint64 m_ticks = 0;
    // The tick the frame being made is for; -1 when none is.
    double m_dueMs = -1;
    int m_dropped = 0;
    std::vector<double> m_frames;
};

inline double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

inline void printFrames(const QString& what, const std::vector<double>& frames, int dropped,
                        double limitMs) {
    const double longest = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    const auto over =
        std::count_if(frames.begin(), frames.end(), [&](double ms) { return ms > limitMs; });
    std::printf("    %s: %zu frames, p95 %.1f ms, longest %.1f ms, %td over %.1f ms, %d ticks "
                "dropped\n",
                qPrintable(what), frames.size(), percentile(frames, 0.95), longest, over, limitMs,
                dropped);
}

inline QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readLine()).section(u' ', 0, 0);
}

} // namespace parlevo::bench
