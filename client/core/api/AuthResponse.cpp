/*
 * Converts the body of an authentication answer to a typed record and back to JSON.
 */
#include "client/core/api/AuthResponse.h"

namespace parlevo::core {

std::optional<AuthResponse> AuthResponse::fromJson(const QJsonValue& value) {
    // A body that is not an object becomes an empty one here, so it fails the user check below.
    const QJsonObject object = value.toObject();
    const QJsonValue user = object.value(u"user");
    // Trimming precedes the emptiness test, so a token of two spaces becomes empty and the whole
    // answer is rejected.
    const QString access = object.value(u"accessToken").toString().trimmed();
    const QString refresh = object.value(u"refreshToken").toString().trimmed();
    if (!user.isObject() || !user.toObject().value(u"id").isString() || access.isEmpty() ||
        refresh.isEmpty())
        return std::nullopt;
    std::optional<SessionUser> record = SessionUser::fromJson(user);
    if (!record)
        return std::nullopt;
    AuthResponse response;
    response.userJson = user.toObject();
    response.user = std::move(*record);
    response.accessToken = access;
    response.refreshToken = refresh;
    return response;
}

QJsonObject AuthResponse::toJson() const {
    // Uses the keys that fromJson reads.
    return QJsonObject{
        {QStringLiteral("user"), userJson},
        {QStringLiteral("accessToken"), accessToken},
        {QStringLiteral("refreshToken"), refreshToken},
    };
}

} // namespace parlevo::core
