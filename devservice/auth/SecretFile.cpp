/*
 * Supplies random bytes, tokens, hashes and MACs through libsodium and Qt, and keeps the signing
 * secret on disk. loadOrCreateSecret reads an existing file, or draws a new secret from
 * randomBytes and writes it as base64. It throws std::runtime_error when the file cannot be opened
 * or holds too short a secret.
 */
#include "devservice/auth/SecretFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <sodium.h>
#include <stdexcept>

namespace devservice {

QByteArray randomBytes(int count) {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to initialise");
    QByteArray bytes(count, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(count));
    return bytes;
}

// Unpadded URL-safe base64 makes the text a third longer than the bytes: 32 bytes give 43
// characters, 24 bytes give 32.
QString randomToken(int bytes) {
    return QString::fromLatin1(randomBytes(bytes).toBase64(QByteArray::Base64UrlEncoding |
                                                           QByteArray::OmitTrailingEquals));
}

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.constData()),
                                static_cast<size_t>(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.constData()),
                                  static_cast<unsigned long long>(data.size()));
    crypto_auth_hmacsha256_final(&state, mac);
    return QByteArray(reinterpret_cast<const char*>(mac), sizeof mac);
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // The length test comes first and ends early, so it is the contents that are compared in
    // constant time; it also keeps sodium_memcmp from reading past the shorter array.
    return a.size() == b.size() &&
           sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

// bytes must be at least 32, or the secret written on the first start is refused on the next.
QByteArray loadOrCreateSecret(const QString& path, int bytes) {
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (file.exists()) {
        if (file.permissions() != ownerOnly)
            file.setPermissions(ownerOnly);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the signing secret");
        const QByteArray secret = QByteArray::fromBase64(file.readAll().trimmed());
        if (secret.size() < 32)
            throw std::runtime_error("the signing secret is too short");
        return secret;
    }
    const QByteArray secret = randomBytes(bytes);
    // NewOnly makes the open fail if the file has appeared since the exists test, so a secret
    // already there is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        throw std::runtime_error("cannot create the signing secret");
    file.write(secret.toBase64());
    file.close();
    return secret;
}

} // namespace devservice
