#include "client/desktop/DesktopBridge.h"

#include "client/desktop/ExternalUrl.h"

#include <QDebug>
#include <QDesktopServices>
#include <QQmlEngine>

namespace parlevo::desktop {

namespace {

// Window requests are best effort: a window manager that refuses one step
// must not keep the others from running.
template <typename Step>
void attempt(Step step) {
    // Catches std::exception, the base of HostCommandError; any other thrown type still leaves
    // bringToFront(). For a HostCommandError the log shows its fixed what() text, not the host's
    // message.
    try {
        step();
    } catch (const std::exception& error) {
        qWarning() << "[app] window request refused:" << error.what();
    }
}

} // namespace

DesktopBridge::DesktopBridge(DesktopHost* host, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_isDesktopRuntime(host != nullptr)
    , m_notifications(host) {
    connect(&m_notifications, &DesktopNotifications::bringToFrontRequested, this,
            &DesktopBridge::bringToFront);
    if (host == nullptr) {
        return;
    }
    connect(host, &DesktopHost::trayActionReceived, this, &DesktopBridge::onTrayAction);
    connect(host, &DesktopHost::deepLinksReceived, this, &DesktopBridge::deepLinksReceived);
    connect(host, &DesktopHost::windowResized, this, &DesktopBridge::readMaximized);
    connect(host, &DesktopHost::windowFocusChanged, this, &DesktopBridge::setWindowFocused);
    readMaximized();
    readFocused();
}

void DesktopBridge::registerForQml() {
    ui::QmlSingletonInstance<DesktopBridge>::set(this);
}

// The arguments are taken by value so that the coroutine frame owns them across suspensions. The
// throw happens inside the coroutine, so it reaches the caller on awaiting the task, not at the
// call itself.
QCoro::Task<QJsonValue> DesktopBridge::invoke(QString command, QJsonObject arguments) {
    DesktopHost* host = m_host.data();
    if (host == nullptr) {
        throw HostCommandError(bridge_messages::kOutsideDesktop);
    }
    co_return co_await host->invoke(std::move(command), std::move(arguments));
}

QCoro::Task<> DesktopBridge::openExternalUrl(QString url) {
    const auto openable = parseOpenableUrl(url);
    if (!openable) {
        throw HostCommandError(bridge_messages::kLinkScheme);
    }
    if (m_isDesktopRuntime) {
        // The host checks the link again and starts the browser without a
        // shell; it gets the text as the user clicked it.
        QJsonObject arguments;
        arguments.insert(QStringLiteral("url"), url);
        co_await invoke(QStringLiteral("open_external_url"), std::move(arguments));
        co_return;
    }
    if (!QDesktopServices::openUrl(*openable)) {
        throw HostCommandError(bridge_messages::kLinkNotOpened);
    }
}

QCoro::Task<> DesktopBridge::uploadPresignedPost(QString url, QMap<QString, QString> fields,
                                                 QString fileName, QByteArray bytes,
                                                 DesktopHost::UploadProgress progress) {
    // Goes to the host's own upload method instead of invoke(), so the bytes stay a QByteArray
    // unless the host uses the base class fallback.
    DesktopHost* host = m_host.data();
    if (host == nullptr) {
        throw HostCommandError(bridge_messages::kOutsideDesktop);
    }
    QCoro::Task<> upload =
        host->uploadPresignedPost(std::move(url), std::move(fields), std::move(fileName),
                                  std::move(bytes), std::move(progress));
    co_await std::move(upload);
}

QCoro::Task<DesktopBridge::SaveOutcome> DesktopBridge::saveAttachment(QString url,
                                                                      QString fileName) {
    if (!m_isDesktopRuntime) {
        // The browser asks where to put it, or puts it in its downloads.
        const auto openable = parseOpenableUrl(url);
        if (!openable || !QDesktopServices::openUrl(*openable)) {
            throw HostCommandError(bridge_messages::kLinkNotOpened);
        }
        co_return SaveOutcome{SaveOutcome::Kind::DownloadStarted, {}};
    }
    QJsonObject arguments{{QStringLiteral("url"), url}, {QStringLiteral("fileName"), fileName}};
    QCoro::Task<QJsonValue> command =
        invoke(QStringLiteral("download_attachment_to_path"), std::move(arguments));
    const QJsonValue path = co_await std::move(command);
    // Any result that is not a string, such as JSON null, counts as a closed dialog.
    if (!path.isString()) {
        co_return SaveOutcome{SaveOutcome::Kind::Cancelled, {}};
    }
    co_return SaveOutcome{SaveOutcome::Kind::Saved, path.toString()};
}

QCoro::Task<> DesktopBridge::syncTrayMenuState(bool isAuthenticated, QString presencePreference) {
    if (!m_isDesktopRuntime) {
        co_return;
    }
    QJsonObject arguments{{QStringLiteral("isAuthenticated"), isAuthenticated},
                          {QStringLiteral("presencePreference"), presencePreference}};
    QCoro::Task<QJsonValue> command =
        invoke(QStringLiteral("sync_tray_menu_state"), std::move(arguments));
    co_await std::move(command);
}

QCoro::Task<bool> DesktopBridge::isAutostartEnabled() {
    DesktopHost* host = m_host.data();
    if (host == nullptr) {
        co_return false;
    }
    co_return co_await host->isAutostartEnabled();
}

QCoro::Task<> DesktopBridge::setAutostartEnabled(bool enabled) {
    DesktopHost* host = m_host.data();
    if (host == nullptr) {
        throw HostCommandError(bridge_messages::kAutostartOutsideDesktop);
    }
    co_await host->setAutostartEnabled(enabled);
}

void DesktopBridge::onTrayAction(const QJsonObject& payload) {
    static const QStringList kPresences{QStringLiteral("online"), QStringLiteral("idle"),
                                        QStringLiteral("dnd"), QStringLiteral("offline")};
    const QString kind = payload.value(QStringLiteral("kind")).toString();
    const QJsonValue presence = payload.value(QStringLiteral("presence"));
    if (kind == QStringLiteral("logout")) {
        emit trayLogoutRequested();
    } else if (kind == QStringLiteral("setPresence") && presence.isString() &&
               kPresences.contains(presence.toString())) {
        emit trayPresenceChosen(presence.toString());
    }
}

QStringList DesktopBridge::launchUrls() const {
    return m_host ? m_host->launchUrls() : QStringList();
}

void DesktopBridge::minimizeWindow() {
    if (m_host) {
        m_host->minimizeWindow();
    }
}

void DesktopBridge::toggleMaximizeWindow() {
    if (m_host) {
        m_host->toggleMaximizeWindow();
        readMaximized();
    }
}

void DesktopBridge::startWindowDrag() {
    if (m_host) {
        m_host->startWindowDrag();
    }
}

void DesktopBridge::closeWindow() {
    if (m_host) {
        m_host->closeWindow();
    }
}

void DesktopBridge::bringToFront() {
    DesktopHost* host = m_host.data();
    if (host == nullptr) {
        return;
    }
    // An unreadable minimised state counts as not minimised, so that step is then skipped.
    attempt([host] {
        if (host->isWindowMinimized().value_or(false)) {
            host->unminimizeWindow();
        }
    });
    attempt([host] { host->showWindow(); });
    attempt([host] { host->focusWindow(); });
    attempt([host] { host->requestUserAttention(); });
    attempt([this] { readMaximized(); });
    attempt([this] { readFocused(); });
}

void DesktopBridge::readMaximized() {
    if (!m_host) {
        return;
    }
    const std::optional<bool> maximized = m_host->isWindowMaximized();
    // A state that can't be read leaves the flag alone, and a resize that doesn't change it emits
    // nothing.
    if (maximized && *maximized != m_windowMaximized) {
        m_windowMaximized = *maximized;
        emit windowMaximizedChanged();
    }
}

void DesktopBridge::readFocused() {
    if (!m_host) {
        return;
    }
    if (const std::optional<bool> focused = m_host->isWindowFocused()) {
        setWindowFocused(*focused);
    }
}

// Both the host's focus signal and readFocused() end here, so repeated reports of one state emit
// once.
void DesktopBridge::setWindowFocused(bool focused) {
    if (focused != m_windowFocused) {
        m_windowFocused = focused;
        emit windowFocusedChanged();
    }
}

} // namespace parlevo::desktop
