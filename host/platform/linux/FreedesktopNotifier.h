#pragma once

#include "host/platform/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

class QDBusMessage;

namespace parlevo::host {

// Notifications through the desktop's org.freedesktop.Notifications service
// on the session bus, with asynchronous calls only: a missing or slow
// service never holds up the window. Without a service, permission is
// denied and nothing is shown; that is logged once.
class FreedesktopNotifier : public Notifier {
    Q_OBJECT

public:
    // What is kept of notifications shown with the open action, so that an
    // action on one can hand back its data: the newest this many.
    static constexpr qsizetype kRememberedLimit = 64;

    FreedesktopNotifier(QDBusConnection bus, QString appName, QObject* parent = nullptr);

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<bool> canOfferActions() override;
    QCoro::Task<bool> show(desktop::SystemNotification notification) override;

    qsizetype rememberedCount() const { return m_shown.size(); }

private slots:
    void handleActionInvoked(uint id, const QString& actionKey, const QDBusMessage& signal);
    void handleNotificationClosed(uint id, uint reason, const QDBusMessage& signal);

private:
    // The service's capabilities, or nothing when no service answers.
    QCoro::Task<std::optional<QStringList>> capabilities();
    void reportUnanswered(const QDBusMessage& reply);
    void remember(uint id, const QString& sender, const QJsonObject& data);
    void forget(uint id);

    struct Shown {
        // The unique bus name of the service that showed it: signals from
        // anyone else about it are not believed.
        QString service;
        QJsonObject data;
    };

    QDBusConnection m_bus;
    QString m_appName;
    QHash<uint, Shown> m_shown;
    QList<uint> m_shownOrder; // oldest first
    bool m_unansweredReported = false;
};

} // namespace parlevo::host
