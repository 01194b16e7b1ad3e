#pragma once

#include "client/desktop/DesktopHost.h"

#include <QJsonObject>
#include <QObject>
#include <qcorotask.h>

namespace parlevo::host {

// The operating system's notifications. Every answer may take a while (a
// notification service is another process): none of them blocks.
class Notifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a notification service answers.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Whether notifications can carry the "open" action.
    virtual QCoro::Task<bool> canOfferActions() = 0;
    // False when it could not be shown.
    virtual QCoro::Task<bool> show(desktop::SystemNotification notification) = 0;

signals:
    // The user opened a notification that was shown with its open action
    // (its "open" button or its body); `data` is the notification's own.
    void openRequested(const QJsonObject& data);
};

} // namespace parlevo::host
