/*
 * Looks tokens and codes up by hashing what the caller presents, so the plain value does not reach
 * the database. Refresh tokens stay after use with a flag set, while a hand-off code is deleted
 * when it is first presented. Expiry is compared as text, so expiresAt has to be in the same
 * format as nowIso.
 */
#include "devservice/store/AuthTokenStore.h"

#include "devservice/auth/SecretFile.h"
#include "devservice/core/Ids.h"
#include "devservice/db/Database.h"

namespace devservice {

AuthTokenStore::AuthTokenStore(Database& db)
    : m_db(db) {}

void AuthTokenStore::addRefreshToken(const QString& token, const QString& userId,
                                     const QString& familyId, const QString& expiresAt) {
    m_db.exec(
        QStringLiteral("INSERT INTO refresh_tokens (token_hash, user_id, family_id, expires_at) "
                       "VALUES (?,?,?,?)"),
        {sha256Hex(token), userId, familyId, expiresAt});
}

std::optional<AuthTokenStore::RefreshLookup>
AuthTokenStore::findRefreshToken(const QString& token) {
    const auto row = m_db.selectOne(
        QStringLiteral(
            "SELECT user_id, family_id, used, expires_at FROM refresh_tokens WHERE token_hash = ?"),
        {sha256Hex(token)});
    if (!row)
        return std::nullopt;
    // A used or expired token is still returned with its flags, so the caller can tell reuse from
    // an unknown token and pass familyId to revokeFamily. Expiry equal to now counts as expired.
    return RefreshLookup{(*row)[0].toString(), (*row)[1].toString(), (*row)[2].toBool(),
                         (*row)[3].toString() <= nowIso()};
}

void AuthTokenStore::markUsed(const QString& token) {
    m_db.exec(QStringLiteral("UPDATE refresh_tokens SET used = 1 WHERE token_hash = ?"),
              {sha256Hex(token)});
}

// Sets the same flag as markUsed, so a lookup cannot tell revoked from spent.
void AuthTokenStore::revokeFamily(const QString& familyId) {
    m_db.exec(QStringLiteral("UPDATE refresh_tokens SET used = 1 WHERE family_id = ?"), {familyId});
}

void AuthTokenStore::addHandoffCode(const QString& code, const QString& userId,
                                    const QString& expiresAt) {
    m_db.exec(
        QStringLiteral("INSERT INTO handoff_codes (code_hash, user_id, expires_at) VALUES (?,?,?)"),
        {sha256Hex(code), userId, expiresAt});
}

std::optional<QString> AuthTokenStore::consumeHandoffCode(const QString& code) {
    const QString hash = sha256Hex(code);
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT user_id, expires_at FROM handoff_codes WHERE code_hash = ?"),
        {hash});
    if (!row)
        return std::nullopt;
    // Deleted before the expiry check, so an expired code goes too; the row read above still
    // supplies the user.
    m_db.exec(QStringLiteral("DELETE FROM handoff_codes WHERE code_hash = ?"), {hash});
    if ((*row)[1].toString() <= nowIso())
        return std::nullopt;
    return (*row)[0].toString();
}

} // namespace devservice
