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

QString randomToken(int bytes) {
    return QString::fromLatin1(randomBytes(bytes).toBase64(QByteArray::Base64UrlEncoding |
                                                           QByteArray::OmitTrailingEquals));
}

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        throw std::runtime_error("cannot create the signing secret");
    file.write(secret.toBase64());
    file.close();
    return secret;
}

} // namespace devservice
