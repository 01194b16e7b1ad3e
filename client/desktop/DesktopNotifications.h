#pragma once

#include "client/desktop/DesktopHost.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace parlevo::desktop {

// What a clicked operating-system notification carries back: the
// notification and the place it is about.
struct NotificationTarget {
    QString notificationId;
    std::optional<QString> friendshipId;
    std::optional<QString> serverId;
    std::optional<QString> channelId;
    std::optional<QString> messageId;
    std::optional<QString> conversationId;
    std::optional<QString> conversationMessageId;

    // The notification's data as shown: `kind` "notification" and a text
    // `notificationId`, else none; the other fields count only as texts.
    static std::optional<NotificationTarget> fromData(const QJsonObject& data);
    QJsonObject toData() const;
    bool operator==(const NotificationTarget&) const = default;
};

// The window's states as last read; none where a read failed.
struct WindowAttention {
    std::optional<bool> focused;
    std::optional<bool> visible;
    std::optional<bool> minimized;
};

// Whether a notification should be shown: only when the user is not
// looking at the window. Unknown states count as looking.
bool shouldNotify(const WindowAttention& window);

// Operating-system notifications through the host: shown only while the
// user is not looking at the window and the platform allows them, with the
// "open" action that brings the window forward and hands the notification's
// target to the one handler set. Outside the host nothing is shown.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    using TargetHandler = std::function<void(const NotificationTarget&)>;

    // `host` may be null (outside the desktop application).
    explicit DesktopNotifications(DesktopHost* host, QObject* parent = nullptr);

    // At most once: reads the window's states, registers the open action and
    // listens for performed actions. Failures leave the action unavailable.
    QCoro::Task<> start();
    bool actionsAvailable() const { return m_actionsAvailable; }

    // Shows the notification when the attention rule and the platform allow
    // it; whether it was shown. The open action is attached when available.
    QCoro::Task<bool> show(SystemNotification notification);

    // Replaces the handler; the returned function clears it only while it is
    // still the one set here.
    std::function<void()> setTargetHandler(TargetHandler handler);

signals:
    // Before the handler runs: the window is to come to the front.
    void bringToFrontRequested();

private:
    void readWindow();
    void onActionPerformed(const QString& actionId, const QJsonObject& data);
    QCoro::Task<bool> permitted();

    QPointer<DesktopHost> m_host;
    WindowAttention m_window;
    TargetHandler m_handler;
    quint64 m_handlerGeneration = 0;
    bool m_started = false;
    bool m_actionsAvailable = false;
};

} // namespace parlevo::desktop
