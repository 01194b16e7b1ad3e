#pragma once

#include "client/desktop/DesktopHost.h"

#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <qcoro/qcorosignal.h>

#include <optional>
#include <stdexcept>

// How a host task ended: its failure text, or nothing when it succeeded.
// Captured inside a coroutine because QCoro::waitFor does not pass
// exceptions on.
template <typename T>
QCoro::Task<std::optional<QString>> captureFailure(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (const parlevo::desktop::HostCommandError& error) {
        co_return error.message;
    }
    co_return std::nullopt;
}

template <typename T>
std::optional<QString> failureOf(QCoro::Task<T> task) {
    return QCoro::waitFor(captureFailure(std::move(task)));
}

// A desktop host of our own interface that records every call in order.
// States are set directly; steps named in `failing` throw; invocations
// answer `result` or fail with `failure`, after release() when `hold` is set.
class FakeDesktopHost : public parlevo::desktop::DesktopHost {
    Q_OBJECT

public:
    // Reads are const in the interface but are calls all the same.
    mutable QStringList calls;
    QSet<QString> failing;
    std::optional<bool> focused = false;
    std::optional<bool> visible = true;
    std::optional<bool> minimized = false;
    std::optional<bool> maximized = false;
    QStringList launch;

    // Operating-system notifications: the answers given, and what was shown.
    parlevo::desktop::NotificationPermission permission =
        parlevo::desktop::NotificationPermission::Granted;
    parlevo::desktop::NotificationPermission requested =
        parlevo::desktop::NotificationPermission::Denied;
    bool actionsAvailable = true;
    QList<parlevo::desktop::SystemNotification> shown;
    bool autostart = false;

    QList<QPair<QString, QJsonObject>> invocations;
    QJsonValue result = QJsonValue::Null;
    std::optional<QString> failure;
    bool hold = false;

    QCoro::Task<QJsonValue> invoke(QString command, QJsonObject arguments) override {
        invocations.append({command, arguments});
        if (hold) {
            co_await qCoro(this, &FakeDesktopHost::released);
        }
        if (failure) {
            throw parlevo::desktop::HostCommandError(*failure);
        }
        co_return result;
    }
    QStringList launchUrls() const override { return launch; }

    QCoro::Task<parlevo::desktop::NotificationPermission> notificationPermission() override {
        step("notificationPermission");
        co_return permission;
    }
    QCoro::Task<parlevo::desktop::NotificationPermission> requestNotificationPermission() override {
        step("requestNotificationPermission");
        co_return requested;
    }
    QCoro::Task<bool> registerNotificationActions() override {
        step("registerNotificationActions");
        co_return actionsAvailable;
    }
    QCoro::Task<bool> showNotification(parlevo::desktop::SystemNotification notification) override {
        step("showNotification");
        shown.append(notification);
        co_return true;
    }
    QCoro::Task<bool> isAutostartEnabled() override { co_return autostart; }
    QCoro::Task<> setAutostartEnabled(bool enabled) override {
        if (failure) {
            throw parlevo::desktop::HostCommandError(*failure);
        }
        autostart = enabled;
        co_return;
    }

    void minimizeWindow() override { step("minimizeWindow"); }
    void unminimizeWindow() override { step("unminimizeWindow"); }
    void showWindow() override { step("showWindow"); }
    void focusWindow() override { step("focusWindow"); }
    void toggleMaximizeWindow() override { step("toggleMaximizeWindow"); }
    void startWindowDrag() override { step("startWindowDrag"); }
    void closeWindow() override { step("closeWindow"); }
    void requestUserAttention() override { step("requestUserAttention"); }

    std::optional<bool> isWindowFocused() const override {
        return read("isWindowFocused", focused);
    }
    std::optional<bool> isWindowVisible() const override {
        return read("isWindowVisible", visible);
    }
    std::optional<bool> isWindowMinimized() const override {
        return read("isWindowMinimized", minimized);
    }
    std::optional<bool> isWindowMaximized() const override {
        return read("isWindowMaximized", maximized);
    }

    void release() { emit released(); }

signals:
    void released();

private:
    void step(const QString& name) const {
        calls.append(name);
        if (failing.contains(name)) {
            throw std::runtime_error("refused by the window manager");
        }
    }
    std::optional<bool> read(const QString& name, std::optional<bool> value) const {
        step(name);
        return value;
    }
};
