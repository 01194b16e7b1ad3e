#pragma once

#include "client/core/records/ServerRecords.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

class ApiClient;

// Invites by code.
// Paths are built here only; every call goes through the `api` request path
// and every answer is read as its record.
class InviteApi {
public:
    explicit InviteApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<InvitePreview> get(QString inviteCode);
    // The server joined.
    QCoro::Task<Server> join(QString inviteCode);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
