/*
 * Gathers the configuration, permissions and decoded icons into one context, and offers a way to
 * run such a build on a thread with a large stack. The caller is blocked meanwhile, so the work is
 * sequential despite the thread. Failures travel as exceptions inside the build and as text across
 * the thread boundary.
 */
#include "host/HostContext.h"

#include "assets/AssetTable.h"

#include <QThread>

#include <exception>
#include <stdexcept>

namespace parlevo::host {

HostContext HostContext::build(AppConfig config) {
    HostContext context;
    context.config = std::move(config);
    context.permissions = PermissionSet::mainWindow();
    for (const auto* path : {"/icons/32x32.png", "/icons/128x128.png", "/icons/128x128@2x.png"}) {
        const auto bytes = assets::AssetTable::read(QString::fromLatin1(path));
        QImage image;
        // An absent entry and undecodable PNG data both throw, so a returned context has its full
        // set of icons.
        if (!bytes || !image.loadFromData(*bytes, "PNG")) {
            throw std::runtime_error(std::string("missing embedded icon ") + path);
        }
        context.icons.append(image);
    }
    return context;
}

std::optional<HostContext> buildContextOnLargeStack(const std::function<HostContext()>& build,
                                                    QString* error) {
    std::optional<HostContext> result;
    QString failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // An exception leaving the thread function would terminate the process, so everything is
        // caught and kept as text.
        try {
            result = build();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
    }));
    thread->setObjectName(QStringLiteral("parlevo-context"));
    thread->setStackSize(static_cast<uint>(kContextThreadStackSize));
    thread->start();
    // QThread::start() returns no error. A quick build may already have finished, so only a thread
    // that is neither running nor finished failed to start.
    if (!thread->isRunning() && !thread->isFinished()) {
        qFatal("parlevo: could not create the application context thread");
    }
    // The lambda writes result and failure by reference; waiting here makes them readable without
    // a lock and keeps these locals alive long enough.
    thread->wait();
    if (!failure.isEmpty() && error != nullptr) {
        *error = failure;
    }
    return failure.isEmpty() ? std::move(result) : std::nullopt;
}

} // namespace parlevo::host
