#pragma once

#include "devservice/domain/Records.h"

namespace devservice {

struct ServiceContext;

// People as the social lists show them.
namespace people {

// The user's status as others see it now.
QString shownStatus(ServiceContext& ctx, const UserRecord& user);
// { userId, username, displayName, avatarUrl, status }
QJsonObject person(ServiceContext& ctx, const UserRecord& user);
// { userId, username, displayName, avatarUrl }
QJsonObject card(const UserRecord& user);
// The account, or 404 users.user_not_found.
UserRecord require(ServiceContext& ctx, const QString& userId);

} // namespace people
} // namespace devservice
