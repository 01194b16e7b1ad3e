#pragma once

#include "devservice/domain/Records.h"

namespace devservice {

struct ServiceContext;

// An `AuthResponse`: the user with a new access token and a new refresh
// token in the given rotation family (a new family when empty).
QJsonObject issueSession(ServiceContext& context, const UserRecord& user, QString familyId = {});

// A one-time code for the desktop hand-off, valid for a few minutes.
QString issueHandoffCode(ServiceContext& context, const QString& userId);

} // namespace devservice
