/*
 * Turns account records into the small JSON objects that lists of people carry. The card comes
 * from the record alone, and the person form adds the status that presence works out for the
 * account.
 */
#include "devservice/routes/People.h"

#include "devservice/core/ServiceContext.h"
#include "devservice/http/ServiceError.h"

namespace devservice::people {

QString shownStatus(ServiceContext& ctx, const UserRecord& user) {
    return ctx.presence.shownStatus(user.id, user.status, user.isBot);
}

QJsonObject person(ServiceContext& ctx, const UserRecord& user) {
    auto json = card(user);
    json.insert("status", shownStatus(ctx, user));
    return json;
}

QJsonObject card(const UserRecord& user) {
    return {{"userId", user.id},
            {"username", user.username},
            {"displayName", user.displayName},
            {"avatarUrl", nullable(user.avatarUrl)}};
}

UserRecord require(ServiceContext& ctx, const QString& userId) {
    auto user = ctx.users.byId(userId);
    if (!user)
        notFound(QStringLiteral("users.user_not_found"), QStringLiteral("User not found."));
    // The dereference relies on notFound not returning when the account is missing.
    return std::move(*user);
}

} // namespace devservice::people
