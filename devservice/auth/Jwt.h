#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace devservice {

// HS256 JSON Web Tokens carrying the user id in `sub` and an `exp` claim.
class Jwt {
public:
    Jwt(QByteArray secret, int lifetimeSeconds);

    QString issue(const QString& userId,
                  const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // The user id when the signature holds and the token has not expired.
    std::optional<QString> verify(const QString& token,
                                  const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    int lifetimeSeconds() const { return m_lifetime; }

private:
    QByteArray sign(const QByteArray& signingInput) const;

    QByteArray m_secret;
    int m_lifetime;
};

} // namespace devservice
