/*
 * Declares a hasher whose strength, set once at construction, governs the cost of new hashes but
 * not the checking of stored ones.
 */
#pragma once

#include <QString>

namespace devservice {

// Argon2id through libsodium's self-describing hash strings.
class PasswordHasher {
public:
    enum class Strength { Interactive, Minimum };
    explicit PasswordHasher(Strength strength = Strength::Interactive);

    QString hash(const QString& password) const;
    bool verify(const QString& password, const QString& stored) const;

private:
    unsigned long long m_opsLimit;
    size_t m_memLimit;
};

} // namespace devservice
