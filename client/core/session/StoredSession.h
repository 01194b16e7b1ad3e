#pragma once

#include "client/core/async/SingleFlight.h"
#include "client/core/session/CredentialStore.h"

#include <QString>

#include <memory>

namespace parlevo::core {

// The stored session: `accessToken`, `refreshToken` and `user` kept as one
// record in a credential store. Reads are served from memory (they happen
// before every request); every change is written through, writes coalesced
// so that the last state always lands.
class StoredSession {
public:
    explicit StoredSession(std::unique_ptr<CredentialStore> store);

    // Reads the record once at start-up; an unreadable record counts as empty.
    QCoro::Task<> load();
    bool isLoaded() const { return m_loaded; }

    // Trimmed; empty means absent.
    QString accessToken() const { return m_accessToken; }
    QString refreshToken() const { return m_refreshToken; }
    QString userText() const { return m_userText; }
    // The `id` of the stored user record; empty when missing or not JSON.
    QString userId() const;

    void save(QString accessToken, QString refreshToken, QString userText);
    // The same tokens with a changed user record (the same session).
    void saveUser(QString userText);
    void clear();
    // Rises whenever a session is stored or cleared, so that work started for
    // an earlier session (a refresh in flight) can tell it was overtaken.
    quint64 generation() const { return m_generation; }

    // Resolves when everything written so far has reached the store.
    QCoro::Task<> flush();

private:
    QCoro::Task<> writeCurrent();

    std::unique_ptr<CredentialStore> m_store;
    SingleFlight<void> m_writes;
    QString m_accessToken;
    QString m_refreshToken;
    QString m_userText;
    bool m_loaded = false;
    quint64 m_generation = 0;
};

} // namespace parlevo::core
