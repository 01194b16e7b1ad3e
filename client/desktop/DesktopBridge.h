#pragma once

#include "client/desktop/DesktopHost.h"
#include "client/desktop/DesktopNotifications.h"
#include "client/ui/QmlSingletonInstance.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

namespace parlevo::desktop {

// The failure sentences the client shows as they are.
namespace bridge_messages {
inline const QString kOutsideDesktop =
    QStringLiteral("Bu işlem yalnızca masaüstü uygulamasında kullanılabilir.");
inline const QString kLinkScheme =
    QStringLiteral("Yalnızca http veya https bağlantıları açılabilir.");
inline const QString kLinkNotOpened =
    QStringLiteral("Bağlantı açılamadı. Tarayıcı açılır pencereleri engelliyor olabilir.");
inline const QString kAutostartOutsideDesktop =
    QStringLiteral("Autostart is only available in the desktop runtime.");
} // namespace bridge_messages

// The client's only door to the desktop host. Without a host (tests, a
// client embedded elsewhere) every call behaves as the client does outside
// the desktop application: window calls do nothing, commands fail or are
// skipped as each wrapper says.
class DesktopBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DesktopBridge)
    QML_SINGLETON
    Q_PROPERTY(bool isDesktopRuntime READ isDesktopRuntime CONSTANT)
    Q_PROPERTY(bool windowMaximized READ windowMaximized NOTIFY windowMaximizedChanged)
    Q_PROPERTY(bool windowFocused READ windowFocused NOTIFY windowFocusedChanged)

public:
    // `host` may be null; when given it must outlive the bridge or be
    // destroyed as a QObject (the bridge then acts as if it had none).
    explicit DesktopBridge(DesktopHost* host, QObject* parent = nullptr);

    // Makes this instance the `DesktopBridge` singleton of Parlevo.Desktop
    // for the views loaded from now on.
    void registerForQml();
    static DesktopBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine) {
        return ui::QmlSingletonInstance<DesktopBridge>::create(engine, scriptEngine);
    }

    bool isDesktopRuntime() const { return m_isDesktopRuntime; }
    // The last known states; an unreadable state keeps the previous value.
    bool windowMaximized() const { return m_windowMaximized; }
    bool windowFocused() const { return m_windowFocused; }

    // Outside the host: fails with HostCommandError.
    QCoro::Task<QJsonValue> invoke(QString command, QJsonObject arguments);

    // Opens an http(s) link in the default browser; HostCommandError with
    // the text the user sees otherwise.
    QCoro::Task<> openExternalUrl(QString url);

    // Posts a file to a pre-signed storage form through the host, with the
    // transfer's progress where the host measures it. Outside the host it
    // fails with kOutsideDesktop: the caller posts the form itself.
    QCoro::Task<> uploadPresignedPost(QString url, QMap<QString, QString> fields, QString fileName,
                                      QByteArray bytes, DesktopHost::UploadProgress progress = {});

    struct SaveOutcome {
        enum class Kind {
            Saved,
            // The user closed the save dialog.
            Cancelled,
            // Outside the host: the browser downloads the address.
            DownloadStarted,
        };
        Kind kind = Kind::Cancelled;
        // Where the file went, for Saved.
        QString path;
    };
    // Saves a file where the user chooses (download_attachment_to_path);
    // outside the host the default browser downloads it. HostCommandError
    // with the host's text when it fails.
    QCoro::Task<SaveOutcome> saveAttachment(QString url, QString fileName);

    // The tray menu's state (sync_tray_menu_state); a no-op outside the host.
    QCoro::Task<> syncTrayMenuState(bool isAuthenticated, QString presencePreference);

    // Start at login: reads false outside the host, where changing it fails
    // with kAutostartOutsideDesktop. HostCommandError with the host's text.
    QCoro::Task<bool> isAutostartEnabled();
    QCoro::Task<> setAutostartEnabled(bool enabled);

    // Operating-system notifications and their open action.
    DesktopNotifications& notifications() { return m_notifications; }

    // The parlevo: links the process was launched with; none outside the host.
    QStringList launchUrls() const;

    Q_INVOKABLE void minimizeWindow();
    Q_INVOKABLE void toggleMaximizeWindow();
    Q_INVOKABLE void startWindowDrag();
    // The host hides the window instead; the client keeps running.
    Q_INVOKABLE void closeWindow();
    // Unminimise, show, focus, ask for attention, each failure ignored.
    Q_INVOKABLE void bringToFront();

signals:
    void deepLinksReceived(const QStringList& urls);
    // The tray's sign-out entry.
    void trayLogoutRequested();
    // A presence chosen in the tray: online, idle, dnd or offline.
    void trayPresenceChosen(const QString& presence);
    void windowMaximizedChanged();
    void windowFocusedChanged();

private:
    void readMaximized();
    void readFocused();
    void setWindowFocused(bool focused);
    void onTrayAction(const QJsonObject& payload);

    QPointer<DesktopHost> m_host;
    const bool m_isDesktopRuntime;
    DesktopNotifications m_notifications;
    bool m_windowMaximized = false;
    bool m_windowFocused = false;
};

} // namespace parlevo::desktop
