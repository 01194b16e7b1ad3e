#pragma once

#include "host/CommandRouter.h"
#include "host/HostContext.h"

#include <QStringList>

#include <memory>
#include <optional>

class QQmlEngine;

namespace parlevo::core {
class AppContext;
class ApplicationRoot;
} // namespace parlevo::core

namespace parlevo::chat {
class ChatContext;
}

namespace parlevo::host {

// Keeps the session in this owner-only file instead of the platform
// credential store (tests, a second build running next to an installed one,
// which would otherwise share the installed one's keychain entry).
inline constexpr char kCredentialsFileVariable[] = "PARLEVO_CREDENTIALS_FILE";

class Autostart;
class HostDesktop;
class MainWindow;
class NativeCommands;
class Notifier;
class RestrictedNetworkAccessFactory;
class SaveDialog;
class SingleInstance;
class Tray;
class UrlOpener;

// The host's start-up: configuration, the single-instance check (a later
// launch hands its links to the running one and ends), notifications, start
// at login, command router, desktop host, application context, QML engine,
// main window and tray, in that order. Needs a QApplication.
class HostApplication {
public:
    explicit HostApplication(QStringList arguments);
    ~HostApplication();

    // Nothing when the window is up; otherwise the exit status to end with
    // (0: a running instance took over this launch, 1: a running instance
    // did not answer, 2: unusable origin override, 101: the context could
    // not be built).
    std::optional<int> start();

    CommandRouter& router() { return m_router; }
    MainWindow* mainWindow() { return m_window.get(); }
    // The client's view of the host; exists from the command step on.
    HostDesktop* desktop() { return m_desktop.get(); }
    SingleInstance* singleInstance() { return m_singleInstance.get(); }
    const HostContext* context() const { return m_context ? &*m_context : nullptr; }
    // Exists once start() succeeded, until the host ends.
    Tray* tray() { return m_tray.get(); }
    // The client shown in the window; exists once start() succeeded.
    core::AppContext* client() { return m_client.get(); }
    core::ApplicationRoot* root() { return m_root.get(); }

private:
    void registerNotifications(const AppConfig& config);
    void installCommands();
    void createClient(const AppConfig& config);

    QStringList m_arguments;
    std::unique_ptr<SingleInstance> m_singleInstance;
    CommandRouter m_router;
    std::unique_ptr<UrlOpener> m_opener;
    std::unique_ptr<SaveDialog> m_saveDialog;
    std::unique_ptr<NativeCommands> m_nativeCommands;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<Autostart> m_autostart;
    std::unique_ptr<HostDesktop> m_desktop;
    std::optional<HostContext> m_context;
    std::unique_ptr<core::AppContext> m_client;
    std::unique_ptr<chat::ChatContext> m_chat;
    std::unique_ptr<core::ApplicationRoot> m_root;
    std::unique_ptr<RestrictedNetworkAccessFactory> m_networkFactory;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<Tray> m_tray;
};

// Picks Qt Quick's software renderer on machines without a GPU render node.
// Must run before the application object exists.
void chooseSceneGraphBackend();

// The process entry point.
int run(int argc, char** argv);

} // namespace parlevo::host
