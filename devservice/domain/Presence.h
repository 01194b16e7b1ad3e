#pragma once

#include <QHash>
#include <QString>

namespace devservice {

// Who has a live hub connection, and the status each sign-in chose. A user
// signed in on several devices shows the most available status among the
// sign-ins that are connected (online, then idle, then dnd, then offline);
// a sign-in that has not chosen yet counts with the user's last choice.
// Nobody connected means offline; bots, answered by the service itself,
// are always online.
class Presence {
public:
    static QString offline() { return QStringLiteral("offline"); }
    // Lower is more available; an unknown value ranks as offline.
    static int rank(const QString& status);

    void connected(const QString& userId, const QString& sessionKey);
    void disconnected(const QString& userId, const QString& sessionKey);
    // The status a sign-in chose; kept while it stays connected (or until it
    // connects, when it chose before connecting).
    void report(const QString& userId, const QString& sessionKey, const QString& status);

    bool isOnline(const QString& userId) const { return m_online.value(userId) > 0; }
    // `chosen` is the user's last choice from any sign-in.
    QString shownStatus(const QString& userId, const QString& chosen, bool isBot = false) const;

    // Records `status` as what others were last told; true when it differs
    // from what they were told before (offline when never told).
    bool announce(const QString& userId, const QString& status);

private:
    struct Session {
        int connections = 0;
        QString status;
    };
    QHash<QString, QHash<QString, Session>> m_sessions;
    QHash<QString, int> m_online;
    QHash<QString, QString> m_announced;
};

} // namespace devservice
