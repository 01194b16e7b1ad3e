#pragma once

#include <QString>

#include <optional>

namespace devservice {

class Database;

// Refresh tokens and hand-off codes, both kept only as SHA-256 hashes.
class AuthTokenStore {
public:
    explicit AuthTokenStore(Database& db);

    struct RefreshLookup {
        QString userId;
        QString familyId;
        bool used = false;
        bool expired = false;
    };

    void addRefreshToken(const QString& token, const QString& userId, const QString& familyId,
                         const QString& expiresAt);
    std::optional<RefreshLookup> findRefreshToken(const QString& token);
    void markUsed(const QString& token);
    void revokeFamily(const QString& familyId);

    void addHandoffCode(const QString& code, const QString& userId, const QString& expiresAt);
    // Removes the code and answers its user when it existed and was still valid.
    std::optional<QString> consumeHandoffCode(const QString& code);

private:
    Database& m_db;
};

} // namespace devservice
