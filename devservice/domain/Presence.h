#pragma once

#include <QHash>
#include <QString>

namespace devservice {

// Who has a live hub connection. A user's shown status is their chosen one
// while connected, and "offline" otherwise.
class Presence {
public:
    // True when this is the user's first live connection.
    bool connected(const QString& userId) { return ++m_connections[userId] == 1; }
    // True when the user's last live connection went away.
    bool disconnected(const QString& userId);
    bool isOnline(const QString& userId) const { return m_connections.value(userId) > 0; }
    QString shownStatus(const QString& userId, const QString& chosen) const {
        return isOnline(userId) ? chosen : QStringLiteral("offline");
    }

private:
    QHash<QString, int> m_connections;
};

inline bool Presence::disconnected(const QString& userId) {
    auto it = m_connections.find(userId);
    if (it == m_connections.end())
        return false;
    if (--it.value() > 0)
        return false;
    m_connections.erase(it);
    return true;
}

} // namespace devservice
