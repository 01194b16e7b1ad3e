#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace parlevo::desktop {

// A host command that failed; `message` is the host's own text, meant to be
// shown as it is.
class HostCommandError : public std::exception {
public:
    explicit HostCommandError(QString message)
        : message(std::move(message)) {}

    QString message;

    const char* what() const noexcept override { return "host command failed"; }
};

// An operating-system notification as the client asks for it.
struct SystemNotification {
    QString title;
    QString body;
    // Handed back with the action the user performs on it.
    QJsonObject data;
    // Offer the registered "open" action (kNotificationActionTypeId).
    bool withOpenAction = false;
};

// The action type of notifications that open their place, and its one action.
inline const QString kNotificationActionTypeId = QStringLiteral("parlevo-notification-actions");
inline const QString kOpenNotificationActionId = QStringLiteral("open-notification");
inline const QString kOpenNotificationActionTitle = QStringLiteral("Aç");

// Answers of the notification permission query and request.
enum class NotificationPermission { Granted, Denied };

// What the desktop host offers the client: its command set, its main window,
// the deep links it receives, operating-system notifications, start at login
// and the tray's actions. The host implements it; the client reaches
// it only through DesktopBridge.
class DesktopHost : public QObject {
    Q_OBJECT

public:
    // How far an upload got: bytes of the request sent so far, of its total.
    using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

    using QObject::QObject;

    // Runs one host command with its named arguments; the JSON result, or
    // HostCommandError with the host's message.
    virtual QCoro::Task<QJsonValue> invoke(QString command, QJsonObject arguments) = 0;

    // upload_presigned_post with the file's bytes handed over as they are:
    // as command arguments they would travel as a JSON array of numbers,
    // many times the file's size. A host that can measure the transfer
    // reports it to `progress` (which may be empty). This fallback runs the
    // command itself and reports nothing.
    virtual QCoro::Task<> uploadPresignedPost(QString url, QMap<QString, QString> fields,
                                              QString fileName, QByteArray bytes,
                                              UploadProgress progress) {
        Q_UNUSED(progress);
        QJsonObject form;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            form.insert(it.key(), it.value());
        QJsonArray values;
        for (const char byte : std::as_const(bytes))
            values.append(static_cast<int>(static_cast<unsigned char>(byte)));
        QJsonObject arguments{{QStringLiteral("url"), url},
                              {QStringLiteral("fields"), form},
                              {QStringLiteral("fileName"), fileName},
                              {QStringLiteral("fileBytes"), values}};
        QCoro::Task<QJsonValue> command =
            invoke(QStringLiteral("upload_presigned_post"), std::move(arguments));
        co_await std::move(command);
    }

    // The parlevo: links the process was launched with.
    virtual QStringList launchUrls() const = 0;

    // Operating-system notifications. Permission is granted where the
    // platform has a notification service; a host without one denies.
    virtual QCoro::Task<NotificationPermission> notificationPermission() {
        co_return NotificationPermission::Denied;
    }
    virtual QCoro::Task<NotificationPermission> requestNotificationPermission() {
        co_return NotificationPermission::Denied;
    }
    // Makes the "open" action available to notifications; false when the
    // platform cannot offer actions.
    virtual QCoro::Task<bool> registerNotificationActions() { co_return false; }
    // Shows one, removed when clicked; false when it could not be shown.
    virtual QCoro::Task<bool> showNotification(SystemNotification notification) {
        Q_UNUSED(notification);
        co_return false;
    }

    // Start at login (an entry that starts the application with "--hidden").
    // Failures are HostCommandError with the host's text.
    virtual QCoro::Task<bool> isAutostartEnabled() {
        throw HostCommandError(QStringLiteral("Autostart is not available."));
        co_return false;
    }
    virtual QCoro::Task<> setAutostartEnabled(bool enabled) {
        Q_UNUSED(enabled);
        throw HostCommandError(QStringLiteral("Autostart is not available."));
        co_return;
    }

    virtual void minimizeWindow() = 0;
    virtual void unminimizeWindow() = 0;
    virtual void showWindow() = 0;
    virtual void focusWindow() = 0;
    virtual void toggleMaximizeWindow() = 0;
    virtual void startWindowDrag() = 0;
    virtual void closeWindow() = 0;
    virtual void requestUserAttention() = 0;

    // None when the state cannot be read.
    virtual std::optional<bool> isWindowFocused() const = 0;
    virtual std::optional<bool> isWindowVisible() const = 0;
    virtual std::optional<bool> isWindowMinimized() const = 0;
    virtual std::optional<bool> isWindowMaximized() const = 0;

signals:
    // Links handed over by a later launch of the application.
    void deepLinksReceived(const QStringList& urls);
    void windowResized();
    void windowFocusChanged(bool focused);
    // The user performed `actionId` on a notification shown with `data`
    // (clicking its body counts as the open action).
    void notificationActionPerformed(const QString& actionId, const QJsonObject& data);
    // "parlevo://tray-action": `kind` ("logout" or "setPresence") and
    // `presence` (null for logout), both always present.
    void trayActionReceived(const QJsonObject& payload);
};

} // namespace parlevo::desktop
