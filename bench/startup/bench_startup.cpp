// Start-up cost of the host: process start to the main window's first frame,
// and resident memory right after it. Each run is a fresh process (the
// benchmark re-executes itself); the median of the runs is reported.
#include "host/ClientModules.h"
#include "host/HostApplication.h"
#include "host/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QQuickView>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from the kernel's start time.
double millisecondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    const auto fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

int child(int argc, char** argv) {
    parlevo::host::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    parlevo::host::HostApplication host({QStringLiteral("parlevo")});
    if (const auto status = host.start()) {
        return *status;
    }
    QObject::connect(
        &host.mainWindow()->view(), &QQuickWindow::frameSwapped, &app,
        [] {
            std::printf("%.1f %ld\n", millisecondsSinceProcessStart(), residentKilobytes());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--child") {
        return child(argc, argv);
    }
    constexpr int kRuns = 7;
    QList<double> frames;
    QList<double> memory;
    for (int i = 0; i < kRuns; ++i) {
        QProcess run;
        run.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child")});
        if (!run.waitForFinished(30000) || run.exitCode() != 0) {
            std::fprintf(stderr, "bench_startup: run %d failed\n%s\n", i,
                         run.readAllStandardError().constData());
            return 1;
        }
        const auto parts = run.readAllStandardOutput().trimmed().split(' ');
        frames.append(parts.value(0).toDouble());
        memory.append(parts.value(1).toDouble() / 1024.0);
    }
    std::sort(frames.begin(), frames.end());
    std::sort(memory.begin(), memory.end());
    std::printf("startup first frame: median %.0f ms (min %.0f, max %.0f) over %d runs\n",
                frames[kRuns / 2], frames.first(), frames.last(), kRuns);
    std::printf("startup resident memory after first frame: median %.1f MB\n", memory[kRuns / 2]);
    return 0;
}
