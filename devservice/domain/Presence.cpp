/*
 * Tracks live connections per user and sign-in, and derives from them the one status that others
 * see. m_online holds the sum of a user's connections over all sign-ins, so connected and
 * disconnected must change it together with m_sessions. m_announced is separate: it remembers what
 * was last told, so that callers can tell a real change from a repeat.
 */
#include "devservice/domain/Presence.h"

#include <QStringList>

namespace devservice {

int Presence::rank(const QString& status) {
    static const QStringList order = {QStringLiteral("online"), QStringLiteral("idle"),
                                      QStringLiteral("dnd")};
    const auto index = order.indexOf(status);
    return index < 0 ? int(order.size()) : int(index);
}

void Presence::connected(const QString& userId, const QString& sessionKey) {
    ++m_sessions[userId][sessionKey].connections;
    ++m_online[userId];
}

void Presence::disconnected(const QString& userId, const QString& sessionKey) {
    auto user = m_sessions.find(userId);
    if (user == m_sessions.end())
        return;
    auto session = user->find(sessionKey);
    // A sign-in that has only reported a status has no connection to take away, so the user's
    // total must stay untouched.
    if (session == user->end() || session->connections == 0)
        return;
    // A sign-in that is gone forgets its choice: it publishes again when it
    // comes back.
    if (--session->connections == 0)
        user->erase(session);
    if (user->isEmpty())
        m_sessions.erase(user);
    if (--m_online[userId] == 0)
        m_online.remove(userId);
}

void Presence::report(const QString& userId, const QString& sessionKey, const QString& status) {
    if (sessionKey.isEmpty())
        return;
    m_sessions[userId][sessionKey].status = status;
}

QString Presence::shownStatus(const QString& userId, const QString& chosen, bool isBot) const {
    if (isBot)
        return QStringLiteral("online");
    if (!isOnline(userId))
        return offline();
    QString best = offline();
    for (const auto& session : m_sessions.value(userId)) {
        if (session.connections == 0)
            continue;
        // With one sign-in on dnd (2) and another without a choice while `chosen` is idle (1), the
        // result is idle. An unknown status ranks equal to offline and so never replaces it.
        const QString& status = session.status.isEmpty() ? chosen : session.status;
        if (rank(status) < rank(best))
            best = status;
    }
    return best;
}

bool Presence::announce(const QString& userId, const QString& status) {
    const QString before = m_announced.value(userId, offline());
    // Offline is kept as a missing entry, which matches the default read above.
    if (status == offline())
        m_announced.remove(userId);
    else
        m_announced.insert(userId, status);
    return before != status;
}

} // namespace devservice
