/*
 * Creates the credentials of a sign-in, handing refresh tokens and hand-off codes to
 * context.tokens together with their expiry times.
 */
#include "devservice/auth/Sessions.h"

#include "devservice/auth/SecretFile.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"

namespace devservice {

namespace {
constexpr int refreshTokenDays = 30;
constexpr int handoffCodeSeconds = 300;
} // namespace

// The family id is also the session id signed into the access token, so passing the old family on
// a refresh keeps the session, while an empty one starts a new session.
QJsonObject issueSession(ServiceContext& context, const UserRecord& user, QString familyId) {
    if (familyId.isEmpty())
        familyId = newId();
    const QString refreshToken = randomToken();
    context.tokens.addRefreshToken(
        refreshToken, user.id, familyId,
        isoTime(QDateTime::currentDateTimeUtc().addDays(refreshTokenDays)));
    return {{"user", user.toJson()},
            {"accessToken", context.jwt.issue(user.id, familyId)},
            {"refreshToken", refreshToken}};
}

QString issueHandoffCode(ServiceContext& context, const QString& userId) {
    const QString code = randomToken(24);
    context.tokens.addHandoffCode(
        code, userId, isoTime(QDateTime::currentDateTimeUtc().addSecs(handoffCodeSeconds)));
    return code;
}

} // namespace devservice
