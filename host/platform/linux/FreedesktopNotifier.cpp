#include "host/platform/linux/FreedesktopNotifier.h"

#include "host/HostLog.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QPointer>
#include <qcorodbuspendingcall.h>

namespace parlevo::host {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// What a server sends when the body is clicked.
const QString kDefaultAction = QStringLiteral("default");
// A service started on demand may take a moment; a hung one must not keep
// a notification waiting for the bus's default 25 seconds.
constexpr int kCallTimeoutMs = 10000;

QDBusMessage methodCall(const QString& method) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// Servers that take markup in the body would read message text as markup.
QString escapeBodyMarkup(QString text) {
    text.replace(u'&', QStringLiteral("&amp;"));
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QString appName, QObject* parent)
    : Notifier(parent)
    , m_bus(std::move(bus))
    , m_appName(std::move(appName)) {
    // Subscribed without a sender: naming the service would make QtDBus ask
    // the bus for its owner there and then, on this thread. Each handler
    // checks the sender itself.
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(handleActionInvoked(uint, QString, QDBusMessage)));
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(handleNotificationClosed(uint, uint, QDBusMessage)));
}

QCoro::Task<bool> FreedesktopNotifier::isAvailable() {
    const std::optional<QStringList> answer = co_await capabilities();
    co_return answer.has_value();
}

QCoro::Task<bool> FreedesktopNotifier::canOfferActions() {
    const std::optional<QStringList> answer = co_await capabilities();
    co_return answer && answer->contains(QStringLiteral("actions"));
}

QCoro::Task<bool> FreedesktopNotifier::show(desktop::SystemNotification notification) {
    QPointer<FreedesktopNotifier> self(this);
    const std::optional<QStringList> serverCapabilities = co_await capabilities();
    if (!self || !serverCapabilities) {
        co_return false;
    }
    const QString body = serverCapabilities->contains(QStringLiteral("body-markup"))
                             ? escapeBodyMarkup(notification.body)
                             : notification.body;
    QStringList actions;
    if (notification.withOpenAction) {
        actions = {kDefaultAction, desktop::kOpenNotificationActionTitle,
                   desktop::kOpenNotificationActionId, desktop::kOpenNotificationActionTitle};
    }
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    call << m_appName << uint(0) << QString() << notification.title << body << actions
         << QVariantMap() << -1;
    const QDBusPendingCall pending = m_bus.asyncCall(call, kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (!self) {
        co_return false;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcHost, "the notification service did not show a notification (%s)",
                  qUtf8Printable(reply.errorName()));
        co_return false;
    }
    if (notification.withOpenAction) {
        remember(reply.arguments().constFirst().toUInt(), reply.service(), notification.data);
    }
    co_return true;
}

QCoro::Task<std::optional<QStringList>> FreedesktopNotifier::capabilities() {
    QPointer<FreedesktopNotifier> self(this);
    const QDBusPendingCall pending =
        m_bus.asyncCall(methodCall(QStringLiteral("GetCapabilities")), kCallTimeoutMs);
    const QDBusMessage reply = co_await pending;
    if (!self) {
        co_return std::nullopt;
    }
    if (reply.type() != QDBusMessage::ReplyMessage) {
        reportUnanswered(reply);
        co_return std::nullopt;
    }
    m_unansweredReported = false;
    co_return reply.arguments().value(0).toStringList();
}

void FreedesktopNotifier::reportUnanswered(const QDBusMessage& reply) {
    if (m_unansweredReported) {
        return;
    }
    m_unansweredReported = true;
    qCWarning(lcHost,
              "no notification service answers on the session bus (%s); notifications "
              "are not shown",
              qUtf8Printable(reply.errorName()));
}

void FreedesktopNotifier::remember(uint id, const QString& sender, const QJsonObject& data) {
    if (m_shown.contains(id)) {
        m_shownOrder.removeOne(id);
    } else if (m_shown.size() >= kRememberedLimit) {
        m_shown.remove(m_shownOrder.takeFirst());
    }
    m_shown.insert(id, Shown{sender, data});
    m_shownOrder.append(id);
}

void FreedesktopNotifier::forget(uint id) {
    if (m_shown.remove(id)) {
        m_shownOrder.removeOne(id);
    }
}

void FreedesktopNotifier::handleActionInvoked(uint id, const QString& actionKey,
                                              const QDBusMessage& signal) {
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.cend() || shown->service != signal.service()) {
        return;
    }
    if (actionKey != kDefaultAction && actionKey != desktop::kOpenNotificationActionId) {
        return;
    }
    // The notification is gone once opened; a second click on one that a
    // server keeps opens nothing.
    const QJsonObject data = shown->data;
    forget(id);
    emit openRequested(data);
}

void FreedesktopNotifier::handleNotificationClosed(uint id, uint reason,
                                                   const QDBusMessage& signal) {
    Q_UNUSED(reason);
    const auto shown = m_shown.constFind(id);
    if (shown != m_shown.cend() && shown->service == signal.service()) {
        forget(id);
    }
}

} // namespace parlevo::host
