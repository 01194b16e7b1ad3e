#pragma once

#include "client/chat/social/SocialRules.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

namespace parlevo::core {
class Localizer;
class RealtimeStore;
class SessionStore;
class ToastStore;
class UserApi;
} // namespace parlevo::core

namespace parlevo::chat {

class PresencePreferenceStore;
class ServerStore;

// The user's own presence: the choice kept on this machine, and the status
// others are told (offline while the live connection is down). Choosing
// stores the choice at once; while signed in it also shows the status in
// the user's own member entries and sends it to the service. The live
// connection publishes the choice again each time it comes up.
class OwnPresence : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The own presence belongs to the signed-in workspace.")
    Q_PROPERTY(QString preference READ preferenceName NOTIFY preferenceChanged)
    Q_PROPERTY(QString status READ statusName NOTIFY statusChanged)
    // The status's label, or the saving text while a choice is sent.
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY statusChanged)
    Q_PROPERTY(QString statusColour READ statusColour NOTIFY statusChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY statusChanged)
    // The menu: value, label, colour and whether it is the current choice.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY preferenceChanged)

public:
    struct Services {
        core::UserApi& users;
        core::SessionStore& session;
        core::RealtimeStore& realtime;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ServerStore& servers;
        PresencePreferenceStore& preference;
    };

    explicit OwnPresence(Services services, QObject* parent = nullptr);

    PresenceStatus preference() const;
    QString preferenceName() const { return core::presenceName(preference()); }
    PresenceStatus status() const;
    QString statusName() const { return core::presenceName(status()); }
    QString statusLabel() const;
    QString statusColour() const { return presenceColour(status()); }
    bool isSaving() const { return m_saving > 0; }
    QVariantList choices() const;

    // From the presence menu or the tray: one of the four values; anything
    // else is ignored.
    Q_INVOKABLE void choose(const QString& status);
    // False when the service refused (the choice stays).
    QCoro::Task<bool> setPresence(PresenceStatus preference);

signals:
    void preferenceChanged();
    void statusChanged();

private:
    Services m_services;
    int m_saving = 0;
};

} // namespace parlevo::chat
