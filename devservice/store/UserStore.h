#pragma once

#include "devservice/domain/Records.h"

#include <QSet>

#include <optional>

namespace devservice {

class Database;

class UserStore {
public:
    explicit UserStore(Database& db);

    void create(const UserRecord& user, const QString& passwordHash);
    std::optional<UserRecord> byId(const QString& id);
    // Whether the account exists; every signed request asks this.
    bool exists(const QString& id);
    // Matches the username or the e-mail address, case-insensitively.
    std::optional<UserRecord> byIdentifier(const QString& identifier);
    bool usernameTaken(const QString& username);
    bool emailTaken(const QString& email);
    QString passwordHash(const QString& id);

    void setStatus(const QString& id, const QString& status);
    void setDisplayName(const QString& id, const QString& displayName);
    void setAllowDirectMessages(const QString& id, bool allow);
    void recordLegalAcceptance(const QString& id, const QString& slug, const QString& version);

    // People (no bots) whose username or display name contains the text,
    // case-insensitively; exact and leading username matches first.
    QList<UserRecord> search(const QString& text, const QString& excludeId, int limit);

    QString note(const QString& ownerId, const QString& targetId);
    void setNote(const QString& ownerId, const QString& targetId, const QString& content);

private:
    Database& m_db;
    // Accounts known to exist while the database's access generation holds
    // (removing an account is a write that moves it on).
    QSet<QString> m_existing;
    quint64 m_existingGeneration = 0;
};

} // namespace devservice
