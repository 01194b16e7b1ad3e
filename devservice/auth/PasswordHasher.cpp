/*
 * Hashes and checks passwords with Argon2id. The constructor picks the cost limits that hash uses;
 * verify does not need them, because the stored string carries its own salt and limits, so a hash
 * made at one strength still verifies at the other.
 */
#include "devservice/auth/PasswordHasher.h"

#include <sodium.h>
#include <stdexcept>

namespace devservice {

PasswordHasher::PasswordHasher(Strength strength) {
    // sodium_init returns 1 when the library is already initialised, so just a negative result is
    // a failure and several hashers can be made.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to initialise");
    if (strength == Strength::Minimum) {
        m_opsLimit = crypto_pwhash_OPSLIMIT_MIN;
        m_memLimit = crypto_pwhash_MEMLIMIT_MIN;
    } else {
        m_opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
        m_memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    }
}

QString PasswordHasher::hash(const QString& password) const {
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              m_opsLimit, m_memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool PasswordHasher::verify(const QString& password, const QString& stored) const {
    const QByteArray utf8 = password.toUtf8();
    const QByteArray hashText = stored.toLatin1();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace devservice
