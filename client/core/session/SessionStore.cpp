/*
 * Holds the signed-in user and keeps it in step with the stored session. The constructor registers
 * two sign-out steps, one that clears the stored record and a later one that resets memory, so
 * logout() just runs the sequence. Changes to the user and the flag go through setState, which
 * signals what differs.
 */
#include "client/core/session/SessionStore.h"

#include "client/core/session/LogoutSequence.h"
#include "client/core/session/StoredSession.h"
#include "client/core/session/WindowSessionStorage.h"

#include <QJsonDocument>

namespace parlevo::core {
namespace {

QString compactJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

SessionStore::SessionStore(StoredSession& storage, WindowSessionStorage& windowStorage,
                           LogoutSequence& logoutSequence, QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_windowStorage(windowStorage)
    , m_logoutSequence(logoutSequence) {
    // Both steps capture this, so the store must outlive any run of the sequence. Returning
    // flush() makes the sequence wait for the removal before it goes on to the later stages.
    m_logoutSequence.add(LogoutSequence::Stage::ClearStoredSession, [this] {
        clearStoredSession();
        return m_storage.flush();
    });
    m_logoutSequence.addAction(LogoutSequence::Stage::SignOut, [this] { reset(); });
}

QVariantMap SessionStore::userMap() const {
    return m_user ? m_user->toJson().toVariantMap() : QVariantMap();
}

void SessionStore::setState(std::optional<SessionUser> user, bool authenticated) {
    // Compared before the assignments overwrite the old values. Both fields are set before either
    // signal, so a handler never sees a new user beside an old flag.
    const bool userChanges = user != m_user;
    const bool authChanges = authenticated != m_isAuthenticated;
    m_user = std::move(user);
    m_isAuthenticated = authenticated;
    if (userChanges)
        emit userChanged();
    if (authChanges)
        emit isAuthenticatedChanged();
}

void SessionStore::setAuth(const AuthResponse& response) {
    m_storage.save(response.accessToken, response.refreshToken, compactJson(response.userJson));
    setState(response.user, true);
}

void SessionStore::persistSession(const AuthResponse& response) {
    setAuth(response);
}

void SessionStore::updateUser(const QJsonObject& fields) {
    if (!m_user)
        return;
    // Merges into the stored JSON, so whatever other fields it holds are kept. An empty or
    // unparsable text falls back to the user in memory.
    QJsonObject merged = QJsonDocument::fromJson(m_storage.userText().toUtf8()).object();
    if (merged.isEmpty())
        merged = m_user->toJson();
    // The merge is shallow: a nested object in the given fields replaces the stored one whole.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        merged.insert(it.key(), it.value());
    // Fields that would unmake the user (an id taken away) change nothing.
    std::optional<SessionUser> user = SessionUser::fromJson(merged);
    if (!user)
        return;
    m_storage.saveUser(compactJson(merged));
    setState(std::move(user), m_isAuthenticated);
}

QCoro::Task<> SessionStore::logout() {
    return m_logoutSequence.logout();
}

QCoro::Task<> SessionStore::initFromStorage() {
    if (!m_storage.isLoaded())
        co_await m_storage.load();
    const QString userText = m_storage.userText();
    // A user without an access token, or a token without a user, is not a session; the store stays
    // as it was.
    if (userText.isEmpty() || m_storage.accessToken().isEmpty())
        co_return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(userText.toUtf8(), &error);
    // A record that is not a user object cannot name a user: signed out.
    std::optional<SessionUser> user;
    if (error.error == QJsonParseError::NoError && document.isObject())
        user = SessionUser::fromJson(document.object());
    if (!user)
        co_return;
    setState(std::move(user), true);
}

void SessionStore::clearStoredSession() {
    m_storage.clear();
    m_windowStorage.remove(kVoiceResumeKey);
}

void SessionStore::reset() {
    setState(std::nullopt, false);
}

} // namespace parlevo::core
