/*
 * Turns the realtime connection's status and the session into what the banner shows, and lets the
 * user restart the connection. Texts and button state are worked out on each read from the status
 * and m_pressed, and a single changed() signal tells the view to read them again. m_pressed covers
 * the time between the press and the status turning to Connecting.
 */
#include "client/app/shell/ConnectionBanner.h"

#include "client/core/Logging.h"
#include "client/core/api/ApiError.h"
#include "client/core/session/SessionStore.h"

namespace parlevo::core {

using Status = RealtimeStore::HubConnectionStatus;

ConnectionBanner::ConnectionBanner(RealtimeStore& realtime, SessionStore& session, Restart restart,
                                   QObject* parent)
    : QObject(parent)
    , m_realtime(realtime)
    , m_session(session)
    , m_restart(std::move(restart)) {
    connect(&m_realtime, &RealtimeStore::statusChanged, this, [this] {
        // Any status other than Connecting ends the attempt, so the button is freed here without
        // waiting for the restart to return.
        if (m_realtime.status() != Status::Connecting)
            setPressed(false);
        // Emitted even if setPressed() has just done so, because the status itself may alter the
        // texts while m_pressed stays the same.
        emit changed();
    });
    connect(&m_session, &SessionStore::isAuthenticatedChanged, this, &ConnectionBanner::changed);
}

bool ConnectionBanner::isConnecting() const {
    return m_realtime.status() == Status::Connecting;
}

bool ConnectionBanner::isVisible() const {
    return m_session.isAuthenticated() && m_realtime.status() != Status::Connected;
}

QString ConnectionBanner::titleKey() const {
    return isConnecting() ? QStringLiteral("connection.reconnectingTitle")
                          : QStringLiteral("connection.disconnectedTitle");
}

QString ConnectionBanner::bodyKey() const {
    return isConnecting() ? QStringLiteral("connection.reconnectingBody")
                          : QStringLiteral("connection.disconnectedBody");
}

QString ConnectionBanner::sideNote() const {
    return isConnecting() ? QStringLiteral("sync") : QStringLiteral("offline");
}

QString ConnectionBanner::buttonKey() const {
    return isConnecting() || m_pressed ? QStringLiteral("connection.connecting")
                                       : QStringLiteral("connection.reconnect");
}

bool ConnectionBanner::isButtonEnabled() const {
    return !isConnecting() && !m_pressed;
}

// A second press during a running attempt is ignored, which keeps two restarts from overlapping.
void ConnectionBanner::reconnect() {
    if (!isButtonEnabled())
        return;
    setPressed(true);
    runRestart(this, m_restart);
}

// Takes the pointer and the callback by value, so both stay valid in the coroutine if the banner
// is destroyed during the wait.
QCoro::Task<> ConnectionBanner::runRestart(QPointer<ConnectionBanner> self, Restart restart) {
    try {
        co_await restart();
    } catch (const SessionEnded&) {
    } catch (const ApiError& error) {
        // The banner's status already says how the attempt ended.
        qCInfo(lcHub) << "[signalr] reconnect from the banner failed:" << error.code;
    }
    // Also reached after a caught failure; otherwise the button could stay disabled when the
    // status never changes.
    if (self)
        self->setPressed(false);
}

void ConnectionBanner::setPressed(bool pressed) {
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    emit changed();
}

} // namespace parlevo::core
