#include "client/desktop/DesktopNotifications.h"

#include <QDebug>
#include <QJsonValue>

namespace parlevo::desktop {

namespace {

const QString kKindKey = QStringLiteral("kind");
const QString kKindNotification = QStringLiteral("notification");
const QString kNotificationIdKey = QStringLiteral("notificationId");

// The target fields besides the notification's id, in the order they are
// written.
struct TargetField {
    QString key;
    std::optional<QString> NotificationTarget::*member;
};

const TargetField kTargetFields[] = {
    {QStringLiteral("friendshipId"), &NotificationTarget::friendshipId},
    {QStringLiteral("serverId"), &NotificationTarget::serverId},
    {QStringLiteral("channelId"), &NotificationTarget::channelId},
    {QStringLiteral("messageId"), &NotificationTarget::messageId},
    {QStringLiteral("conversationId"), &NotificationTarget::conversationId},
    {QStringLiteral("conversationMessageId"), &NotificationTarget::conversationMessageId},
};

} // namespace

std::optional<NotificationTarget> NotificationTarget::fromData(const QJsonObject& data) {
    const QJsonValue id = data.value(kNotificationIdKey);
    if (data.value(kKindKey) != QJsonValue(kKindNotification) || !id.isString())
        return std::nullopt;
    NotificationTarget target;
    target.notificationId = id.toString();
    for (const TargetField& field : kTargetFields) {
        const QJsonValue value = data.value(field.key);
        if (value.isString())
            target.*field.member = value.toString();
    }
    return target;
}

QJsonObject NotificationTarget::toData() const {
    QJsonObject data{{kKindKey, kKindNotification}, {kNotificationIdKey, notificationId}};
    for (const TargetField& field : kTargetFields) {
        const std::optional<QString>& value = this->*field.member;
        data.insert(field.key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
    }
    return data;
}

bool shouldNotify(const WindowAttention& window) {
    const bool looking = window.focused.value_or(true) && window.visible.value_or(true) &&
                         !window.minimized.value_or(false);
    return !looking;
}

DesktopNotifications::DesktopNotifications(DesktopHost* host, QObject* parent)
    : QObject(parent)
    , m_host(host) {}

QCoro::Task<> DesktopNotifications::start() {
    if (m_started || !m_host)
        co_return;
    m_started = true;
    const QPointer<DesktopNotifications> self(this);
    readWindow();
    connect(m_host, &DesktopHost::windowFocusChanged, this,
            [this](bool focused) { m_window.focused = focused; });
    bool registered = false;
    try {
        registered = co_await m_host->registerNotificationActions();
    } catch (const std::exception& error) {
        qWarning() << "[notifications] action registration failed:" << error.what();
    }
    if (!self || !m_host)
        co_return;
    m_actionsAvailable = registered;
    if (registered)
        connect(m_host, &DesktopHost::notificationActionPerformed, this,
                &DesktopNotifications::onActionPerformed);
}

QCoro::Task<bool> DesktopNotifications::show(SystemNotification notification) {
    if (!m_host)
        co_return false;
    const QPointer<DesktopNotifications> self(this);
    // The window may have been hidden to the tray since the last event.
    readWindow();
    if (!shouldNotify(m_window))
        co_return false;
    const bool allowed = co_await permitted();
    if (!allowed || !self || !m_host)
        co_return false;
    notification.withOpenAction = m_actionsAvailable;
    try {
        co_return co_await m_host->showNotification(std::move(notification));
    } catch (const std::exception& error) {
        qWarning() << "[notifications] not shown:" << error.what();
    }
    co_return false;
}

QCoro::Task<bool> DesktopNotifications::permitted() {
    const QPointer<DesktopNotifications> self(this);
    try {
        if (co_await m_host->notificationPermission() == NotificationPermission::Granted)
            co_return true;
        if (!self || !m_host)
            co_return false;
        co_return co_await m_host->requestNotificationPermission() ==
            NotificationPermission::Granted;
    } catch (const std::exception& error) {
        qWarning() << "[notifications] permission unknown:" << error.what();
    }
    co_return false;
}

std::function<void()> DesktopNotifications::setTargetHandler(TargetHandler handler) {
    m_handler = std::move(handler);
    const quint64 generation = ++m_handlerGeneration;
    return [self = QPointer<DesktopNotifications>(this), generation] {
        if (self && self->m_handlerGeneration == generation) {
            self->m_handler = {};
        }
    };
}

void DesktopNotifications::readWindow() {
    DesktopHost* host = m_host.data();
    if (host == nullptr)
        return;
    // A read that fails leaves that state unknown.
    const auto read = [](const auto& state) -> std::optional<bool> {
        try {
            return state();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    m_window = {read([host] { return host->isWindowFocused(); }),
                read([host] { return host->isWindowVisible(); }),
                read([host] { return host->isWindowMinimized(); })};
}

void DesktopNotifications::onActionPerformed(const QString& actionId, const QJsonObject& data) {
    if (actionId != kOpenNotificationActionId)
        return;
    const std::optional<NotificationTarget> target = NotificationTarget::fromData(data);
    if (!target || !m_handler)
        return;
    emit bringToFrontRequested();
    readWindow();
    // A copy: the handler may replace itself.
    const TargetHandler handler = m_handler;
    handler(*target);
}

} // namespace parlevo::desktop
