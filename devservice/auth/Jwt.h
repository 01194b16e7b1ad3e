#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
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
    struct Claims {
        QString subject;
        double expires;
    };

    QByteArray sign(const QByteArray& signingInput) const;
    std::optional<Claims> check(const QString& token) const;

    QByteArray m_secret;
    int m_lifetime;
    // Tokens whose signature and claims have been checked, by their text: a
    // client presents the same token on every request until it refreshes,
    // and only the expiry depends on when it is presented.
    mutable QHash<QString, Claims> m_checked;
};

} // namespace devservice
