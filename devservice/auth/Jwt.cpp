/*
 * Issues HS256 tokens and checks presented ones. Issuing encodes header and claims as URL-safe
 * base64 segments, signs the text that joins them and appends the MAC. Checking runs the other
 * way: identify looks the token up in m_checked, on a miss has check test spelling, algorithm,
 * signature and claim types, and then compares the expiry with the given time. verify is identify
 * reduced to the user id. Since identify fills m_checked although it is const, callers on several
 * threads need their own locking.
 */
#include "devservice/auth/Jwt.h"

#include "devservice/core/Ids.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace devservice {

namespace {

constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// Far more than the signed-in clients of a development service; past it the
// checked tokens are forgotten wholesale and checked again when presented.
constexpr qsizetype maxCheckedTokens = 4096;

QByteArray encodeSegment(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(b64);
}

// Only the one spelling that we issue: the URL alphabet, no padding and
// the unused low bits of the last character zero. Another spelling of the
// same bytes is still a token that someone altered.
std::optional<QByteArray> decodeCanonical(const QByteArray& segment) {
    // The decoder accepts more than one text for the same bytes, so the result is encoded again
    // and must equal the input. A 32-byte MAC takes 43 characters, 258 bits for 256, so the last
    // character has two spare bits and four spellings could stand for the same bytes.
    auto decoded = QByteArray::fromBase64Encoding(
        segment, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64(b64) != segment)
        return std::nullopt;
    return std::move(decoded.decoded);
}

std::optional<QJsonObject> decodeSegment(const QByteArray& segment) {
    const auto decoded = decodeCanonical(segment);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

Jwt::Jwt(QByteArray secret, int lifetimeSeconds)
    : m_secret(std::move(secret))
    , m_lifetime(lifetimeSeconds) {}

QByteArray Jwt::sign(const QByteArray& signingInput) const {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state,
                                reinterpret_cast<const unsigned char*>(m_secret.constData()),
                                static_cast<size_t>(m_secret.size()));
    crypto_auth_hmacsha256_update(&state,
                                  reinterpret_cast<const unsigned char*>(signingInput.constData()),
                                  static_cast<unsigned long long>(signingInput.size()));
    crypto_auth_hmacsha256_final(&state, mac);
    return QByteArray(reinterpret_cast<const char*>(mac), sizeof mac);
}

QString Jwt::issue(const QString& userId, const QDateTime& now) const {
    return issue(userId, QString(), now);
}

QString Jwt::issue(const QString& userId, const QString& sessionId, const QDateTime& now) const {
    const qint64 issued = now.toSecsSinceEpoch();
    // The expiry is fixed at issue: with iat 1000 and a lifetime of 900 seconds, exp is 1900. The
    // fresh jti makes two tokens differ even when the same user gets both within one second.
    QJsonObject claims{
        {"sub", userId}, {"iat", issued}, {"exp", issued + m_lifetime}, {"jti", newId()}};
    // sid is left out rather than written empty; check turns a missing sid back into an empty
    // session.
    if (!sessionId.isEmpty())
        claims.insert("sid", sessionId);
    const QByteArray input =
        encodeSegment({{"alg", "HS256"}, {"typ", "JWT"}}) + '.' + encodeSegment(claims);
    return QString::fromLatin1(input + '.' + sign(input).toBase64(b64));
}

std::optional<QString> Jwt::verify(const QString& token, const QDateTime& now) const {
    const auto identity = identify(token, now);
    return identity ? std::optional(identity->userId) : std::nullopt;
}

std::optional<Jwt::Identity> Jwt::identify(const QString& token, const QDateTime& now) const {
    auto it = m_checked.constFind(token);
    if (it == m_checked.constEnd()) {
        const auto claims = check(token);
        if (!claims)
            return std::nullopt;
        // clear invalidates iterators into the hash, so the one used below is taken from the
        // insert that follows.
        if (m_checked.size() >= maxCheckedTokens)
            m_checked.clear();
        it = m_checked.insert(token, *claims);
    }
    // Tested on remembered tokens too, since a hit says nothing about the time. The token is
    // already refused in the second named by exp: with 1900 it holds at 1899 and fails at 1900.
    if (it->expires <= static_cast<double>(now.toSecsSinceEpoch()))
        return std::nullopt;
    return Identity{it->subject, it->session};
}

std::optional<Jwt::Claims> Jwt::check(const QString& token) const {
    const QByteArray raw = token.toLatin1();
    const auto parts = raw.split('.');
    if (parts.size() != 3 || raw.size() > 4096)
        return std::nullopt;
    const auto header = decodeSegment(parts.at(0));
    // Only the one algorithm we issue is accepted, never "none" or another.
    if (!header || header->value("alg").toString() != QLatin1String("HS256"))
        return std::nullopt;
    // The signature covers the segments as received, and the payload is parsed only after it
    // matches.
    const QByteArray expected = sign(parts.at(0) + '.' + parts.at(1));
    const auto given = decodeCanonical(parts.at(2));
    // The sizes must match first because sodium_memcmp reads expected.size() bytes from both
    // sides.
    if (!given || given->size() != expected.size() ||
        sodium_memcmp(given->constData(), expected.constData(),
                      static_cast<size_t>(expected.size())) != 0)
        return std::nullopt;
    const auto payload = decodeSegment(parts.at(1));
    if (!payload)
        return std::nullopt;
    const auto exp = payload->value("exp");
    const auto sub = payload->value("sub");
    const auto sid = payload->value("sid");
    if (!exp.isDouble() || !sub.isString() || !(sid.isUndefined() || sid.isString()))
        return std::nullopt;
    return Claims{sub.toString(), sid.toString(), exp.toDouble()};
}

} // namespace devservice
