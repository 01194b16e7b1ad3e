/*
 * Reads the expiry out of a token by decoding its second dot-separated segment as JSON, and
 * compares it with a time given by the caller.
 */
#include "client/core/session/TokenExpiry.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace parlevo::core {

std::optional<qint64> readTokenExpiry(const QString& token) {
    const QStringList segments = token.split(u'.');
    if (segments.size() < 2)
        return std::nullopt;
    QByteArray payload = segments.at(1).toLatin1();
    payload.replace('-', '+').replace('_', '/');
    // The strict decoding below needs the padding that base64url leaves out: 10 characters get two
    // '=' to reach 12.
    while (payload.size() % 4 != 0)
        payload.append('=');
    const auto decoded =
        QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue exp = document.object().value(u"exp");
    if (!exp.isDouble())
        return std::nullopt;
    return static_cast<qint64>(exp.toDouble());
}

bool isExpiringWithin(const QString& token, qint64 seconds, qint64 nowSeconds) {
    const auto expiry = readTokenExpiry(token);
    // With an expiry of 1000 and a window of 60, this turns true at 940 and stays true after the
    // expiry has passed.
    return expiry && *expiry - nowSeconds <= seconds;
}

} // namespace parlevo::core
