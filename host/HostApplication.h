#pragma once

#include "host/CommandRouter.h"
#include "host/HostContext.h"

#include <QStringList>

#include <memory>
#include <optional>

class QQmlEngine;

namespace parlevo::host {

class MainWindow;
class NativeCommands;
class RestrictedNetworkAccessFactory;
class SaveDialog;
class UrlOpener;

// The host's start-up: configuration, command router, application context,
// QML engine and main window, in that order. Needs a QApplication.
class HostApplication {
public:
    explicit HostApplication(QStringList arguments);
    ~HostApplication();

    // Nothing when the window is up; otherwise the exit status to end with
    // (2: unusable origin override, 101: the context could not be built).
    std::optional<int> start();

    CommandRouter& router() { return m_router; }
    MainWindow* mainWindow() { return m_window.get(); }
    const HostContext* context() const { return m_context ? &*m_context : nullptr; }

private:
    void installCommands();

    QStringList m_arguments;
    CommandRouter m_router;
    std::unique_ptr<UrlOpener> m_opener;
    std::unique_ptr<SaveDialog> m_saveDialog;
    std::unique_ptr<NativeCommands> m_nativeCommands;
    std::optional<HostContext> m_context;
    std::unique_ptr<RestrictedNetworkAccessFactory> m_networkFactory;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<MainWindow> m_window;
};

// Picks Qt Quick's software renderer on machines without a GPU render node.
// Must run before the application object exists.
void chooseSceneGraphBackend();

// The process entry point.
int run(int argc, char** argv);

} // namespace parlevo::host
