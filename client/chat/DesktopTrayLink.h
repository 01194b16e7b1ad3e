#pragma once

#include <QObject>

namespace parlevo::core {
class LogoutSequence;
class SessionStore;
} // namespace parlevo::core

namespace parlevo::desktop {
class DesktopBridge;
}

namespace parlevo::chat {

class OwnPresence;
class PresencePreferenceStore;

// Keeps the tray menu in step with the session and the presence choice, and
// carries out what the user picks there: signing out, or a presence.
class DesktopTrayLink : public QObject {
    Q_OBJECT

public:
    struct Services {
        desktop::DesktopBridge& desktop;
        core::SessionStore& session;
        core::LogoutSequence& logout;
        PresencePreferenceStore& preference;
        OwnPresence& presence;
    };

    // Sends the state as the event loop starts, then after every change of
    // either.
    explicit DesktopTrayLink(Services services, QObject* parent = nullptr);

private:
    void sync();

    Services m_services;
};

} // namespace parlevo::chat
