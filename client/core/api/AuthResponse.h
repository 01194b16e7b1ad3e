#pragma once

#include "client/core/records/UserRecords.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace parlevo::core {

// What sign-in, registration, hand-off exchange and refresh answer.
struct AuthResponse {
    QJsonObject userJson; // kept as received, it is what gets stored
    SessionUser user;
    QString accessToken;
    QString refreshToken;

    // None unless both tokens are non-empty strings and the user is an
    // object with a string id.
    static std::optional<AuthResponse> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

} // namespace parlevo::core
