#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace devservice {

// HS256 JSON Web Tokens carrying the user id in `sub`, an `exp` claim and,
// for tokens of a sign-in, that sign-in's session in `sid`.
class Jwt {
public:
    // Who presents a token: the user, and the sign-in it belongs to (empty
    // for tokens issued outside one). Refreshed tokens keep their session.
    struct Identity {
        QString userId;
        QString sessionId;
    };

    Jwt(QByteArray secret, int lifetimeSeconds);

    QString issue(const QString& userId,
                  const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    QString issue(const QString& userId, const QString& sessionId,
                  const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // The user id when the signature holds and the token has not expired.
    std::optional<QString> verify(const QString& token,
                                  const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    std::optional<Identity> identify(const QString& token,
                                     const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    int lifetimeSeconds() const { return m_lifetime; }

private:
    struct Claims {
        QString subject;
        QString session;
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
