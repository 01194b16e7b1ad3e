/*
 * Connects the client to the host in both directions. Commands and uploads go out through
 * coroutines that turn a failed CommandOutcome into a thrown HostCommandError, while window calls
 * act on the attached window. Window changes and handed-over links come back as signals. The
 * window is held in a QPointer, which becomes null if the window is destroyed, so each window
 * method tests it first.
 */
#include "host/HostDesktop.h"

#include "host/CommandRouter.h"
#include "host/MainWindow.h"
#include "host/NativeCommands.h"

namespace parlevo::host {

HostDesktop::HostDesktop(CommandRouter& router, QStringList launchUrls, NativeCommands* native,
                         QObject* parent)
    : desktop::DesktopHost(parent)
    , m_router(router)
    , m_native(native)
    , m_launchUrls(std::move(launchUrls)) {}

void HostDesktop::attachWindow(QWindow* window) {
    // Drops the old window's connections, so replacing a window, or attaching the same one twice,
    // does not deliver signals twice.
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (window == nullptr) {
        return;
    }
    // Maximising may change the state before (or without) the size, so both
    // count as a resize for whoever re-reads the state.
    connect(window, &QWindow::widthChanged, this, &HostDesktop::windowResized);
    connect(window, &QWindow::heightChanged, this, &HostDesktop::windowResized);
    connect(window, &QWindow::windowStateChanged, this, &HostDesktop::windowResized);
    // activeChanged carries no value, so the lambda reads it from the window. The bare pointer is
    // valid there because the window is the sender.
    connect(window, &QWindow::activeChanged, this,
            [this, window] { emit windowFocusChanged(window->isActive()); });
}

void HostDesktop::receiveHandOff(const QStringList& urls, bool hidden) {
    if (hidden && urls.isEmpty()) {
        return;
    }
    // Looks the window up by its label rather than through m_window. If there is none yet, nothing
    // is shown, but the links below are still emitted.
    showMainWindow();
    if (!urls.isEmpty()) {
        emit deepLinksReceived(urls);
    }
}

// The arguments are taken by value because the coroutine may be suspended after the caller's own
// objects are gone.
QCoro::Task<QJsonValue> HostDesktop::invoke(QString command, QJsonObject arguments) {
    const CommandOutcome outcome =
        co_await m_router.invoke(std::move(command), QJsonValue(std::move(arguments)));
    if (!outcome.ok()) {
        throw desktop::HostCommandError(outcome.message());
    }
    co_return outcome.value();
}

QCoro::Task<> HostDesktop::uploadPresignedPost(QString url, QMap<QString, QString> fields,
                                               QString fileName, QByteArray bytes,
                                               UploadProgress progress) {
    // Without native commands the base class performs the upload, and its exceptions pass through
    // the co_await to the caller.
    if (m_native == nullptr) {
        QCoro::Task<> command =
            DesktopHost::uploadPresignedPost(std::move(url), std::move(fields), std::move(fileName),
                                             std::move(bytes), std::move(progress));
        co_await std::move(command);
        co_return;
    }
    QList<QPair<QString, QString>> formFields;
    // QMap iterates in ascending key order, so the form fields go out sorted by name: keys
    // inserted as "policy", "acl" are sent as "acl", "policy".
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        formFields.append({it.key(), it.value()});
    }
    QCoro::Task<CommandOutcome> upload =
        m_native->uploadPresignedPost(std::move(url), std::move(formFields), std::move(fileName),
                                      std::move(bytes), std::move(progress));
    const CommandOutcome outcome = co_await std::move(upload);
    if (!outcome.ok()) {
        throw desktop::HostCommandError(outcome.message());
    }
}

void HostDesktop::minimizeWindow() {
    if (m_window) {
        m_window->showMinimized();
    }
}

void HostDesktop::unminimizeWindow() {
    if (m_window) {
        // Clears only the minimised bit, so a window that was maximised before it was minimised
        // returns maximised.
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    }
}

void HostDesktop::showWindow() {
    if (m_window) {
        m_window->show();
    }
}

void HostDesktop::focusWindow() {
    if (m_window) {
        m_window->requestActivate();
    }
}

void HostDesktop::toggleMaximizeWindow() {
    if (!m_window) {
        return;
    }
    // Reads the window's current state instead of a remembered one, so the toggle stays right
    // after the window manager has changed it.
    if (m_window->windowStates() & Qt::WindowMaximized) {
        m_window->showNormal();
    } else {
        m_window->showMaximized();
    }
}

void HostDesktop::startWindowDrag() {
    // The window is frameless: the window manager moves it for the title
    // bar the client draws. Platforms without the request simply ignore it.
    if (m_window) {
        m_window->startSystemMove();
    }
}

void HostDesktop::closeWindow() {
    // MainWindow turns the close into a hide.
    if (m_window) {
        m_window->close();
    }
}

void HostDesktop::requestUserAttention() {
    if (m_window) {
        // A duration of 0 keeps the alert going until the window becomes active.
        m_window->alert(0);
    }
}

// No value means that there is no window to ask, which callers can tell apart from a window
// without focus. The three queries below follow the same rule.
std::optional<bool> HostDesktop::isWindowFocused() const {
    if (!m_window) {
        return std::nullopt;
    }
    return m_window->isActive();
}

std::optional<bool> HostDesktop::isWindowVisible() const {
    if (!m_window) {
        return std::nullopt;
    }
    // Minimising is not hiding: a minimised window can still report true here, so
    // isWindowMinimized() has to be asked separately.
    return m_window->isVisible();
}

std::optional<bool> HostDesktop::isWindowMinimized() const {
    if (!m_window) {
        return std::nullopt;
    }
    return m_window->windowStates().testFlag(Qt::WindowMinimized);
}

std::optional<bool> HostDesktop::isWindowMaximized() const {
    if (!m_window) {
        return std::nullopt;
    }
    return m_window->windowStates().testFlag(Qt::WindowMaximized);
}

} // namespace parlevo::host
