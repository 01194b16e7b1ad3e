#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace parlevo::core {

// The signed-in user's own record.
struct SessionUser {
    QString id;
    QString username;
    QString displayName;
    QString email;
    std::optional<QString> avatarUrl;
    QString status = QStringLiteral("offline");
    bool isPlatformAdmin = false;
    bool allowDirectMessagesFromNonFriends = true;

    // Field by field, each missing or mistyped field taking its default.
    static SessionUser fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const SessionUser&, const SessionUser&) = default;
};

// Whether a status string is one the service defines.
bool isKnownStatus(const QString& status);

} // namespace parlevo::core
