#pragma once

#include "devservice/domain/Records.h"

namespace devservice {

struct ServiceContext;

// Rows that the seeds write the way the service's own requests would.

// An online account; `passwordHash` as PasswordHasher makes it, so that
// many accounts can share one hash instead of paying for a hash each.
UserRecord addSeedUser(ServiceContext& ctx, const QString& username, const QString& email,
                       const QString& displayName, const QString& passwordHash);

// A role shown apart in the member list and mentionable.
RoleRecord addSeedRole(ServiceContext& ctx, const QString& serverId, const QString& name,
                       const QString& color, const QStringList& permissions, int position);

} // namespace devservice
