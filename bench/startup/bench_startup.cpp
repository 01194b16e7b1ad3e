// Start-up cost of the host: process start to the main window's first frame,
// and resident memory right after it; then the same for a signed-in user up
// to the main view's first frame with the demo workspace loaded. Each run is
// a fresh process (the benchmark re-executes itself); the median of the runs
// is reported.
#include "client/app/shell/ApplicationRoot.h"
#include "client/chat/Workspace.h"
#include "client/core/AppContext.h"
#include "client/core/session/StoredSession.h"
#include "host/ClientModules.h"
#include "host/HostApplication.h"
#include "host/MainWindow.h"
#include "host/platform/linux/SingleInstance.h"
#include "tests/client/core/DevServiceProcess.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <qcoro/qcorotask.h>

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

// The kilobytes of a "Name:   123 kB" line of a /proc file; -1 without one.
long procKilobytes(const QString& path, const QByteArray& field) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

long residentKilobytes() {
    return procKilobytes(QStringLiteral("/proc/self/status"), "VmRSS:");
}

// Proportional set size: resident pages with shared ones divided among the
// processes that map them, so shared Qt libraries do not count whole.
long proportionalKilobytes() {
    return procKilobytes(QStringLiteral("/proc/self/smaps_rollup"), "Pss:");
}

void reportOnNextFrame(QQuickWindow& window) {
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [] {
            std::printf("%.1f %ld\n", millisecondsSinceProcessStart(), residentKilobytes());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    window.update();
}

int child(int argc, char** argv) {
    parlevo::host::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    parlevo::host::HostApplication host({QStringLiteral("parlevo")});
    if (const auto status = host.start()) {
        return *status;
    }
    reportOnNextFrame(host.mainWindow()->view());
    return QApplication::exec();
}

// Leaves a stored session behind, as a user who signed in earlier has one.
int storeSession(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    parlevo::core::AppContext::Options options;
    options.serviceOrigin = QUrl(arguments.value(2));
    parlevo::core::AppContext context(std::move(options));
    context.storedSession().save(arguments.value(3), arguments.value(4), arguments.value(5));
    QCoro::waitFor(context.storedSession().flush());
    return 0;
}

// A signed-in start: the frame after the workspace finished its start-up
// load (servers, conversations, friends, notifications, first server).
int signedInChild(int argc, char** argv) {
    parlevo::host::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    parlevo::host::HostApplication host({QStringLiteral("parlevo"),
                                         QStringLiteral("--service-origin"),
                                         QString::fromLocal8Bit(argv[2])});
    if (const auto status = host.start()) {
        return *status;
    }
    QQuickWindow& window = host.mainWindow()->view();
    parlevo::core::ApplicationRoot& root = *host.root();
    bool reported = false;
    auto reportWhenLoaded = [&] {
        auto* workspace = qobject_cast<parlevo::chat::Workspace*>(root.workspace());
        if (reported || workspace == nullptr || workspace->isLoading()) {
            return;
        }
        reported = true;
        reportOnNextFrame(window);
    };
    QObject::connect(&root, &parlevo::core::ApplicationRoot::workspaceChanged, &app, [&] {
        if (auto* workspace = qobject_cast<parlevo::chat::Workspace*>(root.workspace())) {
            QObject::connect(workspace, &parlevo::chat::Workspace::loadingChanged, &app,
                             reportWhenLoaded);
            reportWhenLoaded();
        }
    });
    return QApplication::exec();
}

// The large account, idle after start-up opened its largest server (the
// first one): the proportional memory a few seconds after the frame that
// shows it.
int largeChild(int argc, char** argv) {
    parlevo::host::chooseSceneGraphBackend();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    parlevo::host::HostApplication host({QStringLiteral("parlevo"),
                                         QStringLiteral("--service-origin"),
                                         QString::fromLocal8Bit(argv[2])});
    if (const auto status = host.start()) {
        return *status;
    }
    parlevo::core::ApplicationRoot& root = *host.root();
    bool measuring = false;
    auto measureWhenLoaded = [&] {
        auto* workspace = qobject_cast<parlevo::chat::Workspace*>(root.workspace());
        if (measuring || workspace == nullptr || workspace->isLoading()) {
            return;
        }
        measuring = true;
        QTimer::singleShot(3000, &app, [workspace] {
            std::printf("%s %ld\n", qPrintable(workspace->activeServerName().replace(u' ', u'_')),
                        proportionalKilobytes());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    };
    QObject::connect(&root, &parlevo::core::ApplicationRoot::workspaceChanged, &app, [&] {
        if (auto* workspace = qobject_cast<parlevo::chat::Workspace*>(root.workspace())) {
            QObject::connect(workspace, &parlevo::chat::Workspace::loadingChanged, &app,
                             measureWhenLoaded);
            measureWhenLoaded();
        }
    });
    return QApplication::exec();
}

struct Figures {
    QList<double> frames;
    QList<double> memory;
};

// Runs the child `runs` times; false when one failed.
bool measure(const char* self, const QStringList& arguments, const QProcessEnvironment& environment,
             int runs, Figures& figures) {
    for (int i = 0; i < runs; ++i) {
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(QString::fromLocal8Bit(self), arguments);
        if (!run.waitForFinished(30000) || run.exitCode() != 0) {
            std::fprintf(stderr, "bench_startup: run %d of %s failed\n%s\n", i,
                         qPrintable(arguments.value(0)), run.readAllStandardError().constData());
            return false;
        }
        const auto parts = run.readAllStandardOutput().trimmed().split(' ');
        figures.frames.append(parts.value(0).toDouble());
        figures.memory.append(parts.value(1).toDouble() / 1024.0);
    }
    std::sort(figures.frames.begin(), figures.frames.end());
    std::sort(figures.memory.begin(), figures.memory.end());
    return true;
}

// A home of its own for the signed-in runs: their settings, stored session
// and single-instance socket never touch the user's.
QProcessEnvironment privateHome(const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QString::fromLatin1(parlevo::host::kInstanceNameVariable),
                       home.filePath(QStringLiteral("instance")));
    // No keychain: the session goes to the owner-only file.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

// Signs the account in once and leaves its session in the private home.
bool storeSignedInSession(const char* self, parlevo::test::DevServiceProcess& service,
                          const QString& username, const QProcessEnvironment& environment) {
    const auto account = service.signIn(username);
    QProcess store;
    store.setProcessEnvironment(environment);
    store.start(QString::fromLocal8Bit(self),
                {QStringLiteral("--store-session"), service.origin().toString(),
                 account.accessToken, account.refreshToken,
                 QString::fromUtf8(QJsonDocument(account.user).toJson(QJsonDocument::Compact))});
    if (account.accessToken.isEmpty() || !store.waitForFinished(30000) || store.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup: could not sign in %s\n%s\n", qPrintable(username),
                     store.readAllStandardError().constData());
        return false;
    }
    return true;
}

int signedIn(int argc, char** argv, int runs) {
    QCoreApplication app(argc, argv);
    parlevo::test::DevServiceProcess service(true);
    if (!service.start()) {
        std::fprintf(stderr, "bench_startup: the development service did not start\n");
        return 1;
    }
    QTemporaryDir home;
    const QProcessEnvironment environment = privateHome(home);
    if (!storeSignedInSession(argv[0], service, QStringLiteral("ada"), environment)) {
        return 1;
    }
    Figures figures;
    if (!measure(argv[0], {QStringLiteral("--child-signed-in"), service.origin().toString()},
                 environment, runs, figures)) {
        return 1;
    }
    std::printf("startup signed in to the loaded main view: median %.0f ms (min %.0f, max %.0f) "
                "over %d runs\n",
                figures.frames[runs / 2], figures.frames.first(), figures.frames.last(), runs);
    std::printf("startup resident memory with the main view loaded: median %.1f MB\n",
                figures.memory[runs / 2]);
    return 0;
}

// The account of the large seed: 20 servers, the first with 500 channels and
// 4,000 members. Its client idle with that server open.
int largeAccount(int argc, char** argv, int runs) {
    QCoreApplication app(argc, argv);
    parlevo::test::DevServiceProcess service(false,
                                             {QStringLiteral("--seed"), QStringLiteral("large")});
    if (!service.start()) {
        std::fprintf(stderr, "bench_startup: the development service did not start\n");
        return 1;
    }
    QTemporaryDir home;
    const QProcessEnvironment environment = privateHome(home);
    if (!storeSignedInSession(argv[0], service, QStringLiteral("large"), environment)) {
        return 1;
    }
    QList<double> memory;
    QString server;
    for (int i = 0; i < runs; ++i) {
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(QString::fromLocal8Bit(argv[0]),
                  {QStringLiteral("--child-large"), service.origin().toString()});
        if (!run.waitForFinished(60000) || run.exitCode() != 0) {
            std::fprintf(stderr, "bench_startup: large run %d failed\n%s\n", i,
                         run.readAllStandardError().constData());
            return 1;
        }
        const auto parts = run.readAllStandardOutput().trimmed().split(' ');
        server = QString::fromUtf8(parts.value(0)).replace(u'_', u' ');
        memory.append(parts.value(1).toDouble() / 1024.0);
    }
    std::sort(memory.begin(), memory.end());
    std::printf("large account idle with \"%s\" open: proportional memory (PSS) median %.1f MB "
                "over %d runs (target < 100 MB)\n",
                qPrintable(server), memory[runs / 2], runs);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--child") {
        return child(argc, argv);
    }
    if (mode == "--store-session") {
        return storeSession(argc, argv);
    }
    if (mode == "--child-signed-in") {
        return signedInChild(argc, argv);
    }
    if (mode == "--child-large") {
        return largeChild(argc, argv);
    }
    constexpr int kRuns = 7;
    Figures figures;
    // A home of its own here too, so that a running client keeps its socket.
    QTemporaryDir home;
    if (!measure(argv[0], {QStringLiteral("--child")}, privateHome(home), kRuns, figures)) {
        return 1;
    }
    std::printf("startup first frame: median %.0f ms (min %.0f, max %.0f) over %d runs\n",
                figures.frames[kRuns / 2], figures.frames.first(), figures.frames.last(), kRuns);
    std::printf("startup resident memory after first frame: median %.1f MB\n",
                figures.memory[kRuns / 2]);
    if (const int status = signedIn(argc, argv, kRuns); status != 0) {
        return status;
    }
    return largeAccount(argc, argv, 3);
}
