#pragma once

#include "client/desktop/DesktopHost.h"

#include <QPointer>
#include <QStringList>
#include <QWindow>

namespace parlevo::host {

class Autostart;
class CommandRouter;
class NativeCommands;
class Notifier;

// The platform's parts of the desktop host. Each may be missing: uploads then
// go through the router's command, notifications are denied and start at
// login fails.
struct HostFacilities {
    NativeCommands* native = nullptr;
    Notifier* notifier = nullptr;
    Autostart* autostart = nullptr;
};

// The desktop host as the client sees it: the command router, the main
// window and the platform's facilities. It exists before the window does
// (the client's context is built first); until a window is attached, window
// calls do nothing and states read as unknown.
class HostDesktop : public desktop::DesktopHost {
    Q_OBJECT

public:
    HostDesktop(CommandRouter& router, QStringList launchUrls, HostFacilities facilities = {},
                QObject* parent = nullptr);

    void attachWindow(QWindow* window);
    QWindow* window() const { return m_window; }

    // Links handed over by a later launch: the window comes to the front,
    // then the client gets the links (if any). A launch started hidden (at
    // login) with no link leaves the window as it is.
    void receiveHandOff(const QStringList& urls, bool hidden = false);

    QCoro::Task<QJsonValue> invoke(QString command, QJsonObject arguments) override;
    QStringList launchUrls() const override { return m_launchUrls; }
    QCoro::Task<> uploadPresignedPost(QString url, QMap<QString, QString> fields, QString fileName,
                                      QByteArray bytes, UploadProgress progress) override;

    QCoro::Task<desktop::NotificationPermission> notificationPermission() override;
    QCoro::Task<desktop::NotificationPermission> requestNotificationPermission() override;
    QCoro::Task<bool> registerNotificationActions() override;
    QCoro::Task<bool> showNotification(desktop::SystemNotification notification) override;

    QCoro::Task<bool> isAutostartEnabled() override;
    QCoro::Task<> setAutostartEnabled(bool enabled) override;

    void minimizeWindow() override;
    void unminimizeWindow() override;
    void showWindow() override;
    void focusWindow() override;
    void toggleMaximizeWindow() override;
    void startWindowDrag() override;
    void closeWindow() override;
    void requestUserAttention() override;

    std::optional<bool> isWindowFocused() const override;
    std::optional<bool> isWindowVisible() const override;
    std::optional<bool> isWindowMinimized() const override;
    std::optional<bool> isWindowMaximized() const override;

private:
    CommandRouter& m_router;
    HostFacilities m_facilities;
    QStringList m_launchUrls;
    QPointer<QWindow> m_window;
};

} // namespace parlevo::host
