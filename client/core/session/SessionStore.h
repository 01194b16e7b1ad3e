#pragma once

#include "client/core/api/AuthResponse.h"
#include "client/core/records/UserRecords.h"

#include <QJsonObject>
#include <QObject>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

class LogoutSequence;
class StoredSession;
class WindowSessionStorage;

// Who is signed in. Changes only through its actions; the stored session and
// the store agree except inside those actions.
class SessionStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap user READ userMap NOTIFY userChanged)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)

public:
    static inline const QString kVoiceResumeKey = QStringLiteral("parlevo.voice.resume");

    SessionStore(StoredSession& storage, WindowSessionStorage& windowStorage,
                 LogoutSequence& logoutSequence, QObject* parent = nullptr);

    const std::optional<SessionUser>& user() const { return m_user; }
    QVariantMap userMap() const;
    bool isAuthenticated() const { return m_isAuthenticated; }

    void setAuth(const AuthResponse& response);
    // Merges the given fields into the user; nothing happens while signed out.
    void updateUser(const QJsonObject& fields);
    QCoro::Task<> logout();
    QCoro::Task<> initFromStorage();

    // Used by the token refresh: store first, then mark signed in.
    void persistSession(const AuthResponse& response);
    // Removes the stored session and the voice resume record; the store's
    // own state is left as it is.
    void clearStoredSession();

    void reset();

signals:
    void userChanged();
    void isAuthenticatedChanged();

private:
    void setState(std::optional<SessionUser> user, bool authenticated);

    StoredSession& m_storage;
    WindowSessionStorage& m_windowStorage;
    LogoutSequence& m_logoutSequence;
    std::optional<SessionUser> m_user;
    bool m_isAuthenticated = false;
};

} // namespace parlevo::core
