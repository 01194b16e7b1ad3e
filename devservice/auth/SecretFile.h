#pragma once

#include <QByteArray>
#include <QString>

namespace devservice {

// Loads the signing secret from the data folder, creating it on first start.
// The file is readable and writable by its owner only; wider permissions are
// narrowed on load.
QByteArray loadOrCreateSecret(const QString& path, int bytes = 32);

QByteArray randomBytes(int count);
QString randomToken(int bytes = 32);
QString sha256Hex(const QString& text);
// HMAC-SHA256 of `data` under `key` (raw 32 bytes).
QByteArray hmacSha256(const QByteArray& key, const QByteArray& data);
// Compares two byte strings in time that does not depend on where they differ.
bool sameBytes(const QByteArray& a, const QByteArray& b);

} // namespace devservice
