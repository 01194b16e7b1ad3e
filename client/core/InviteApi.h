#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

class ApiClient;

// Invites by code.
// Paths are built here only; every call goes through the `api` request path.
class InviteApi {
public:
    explicit InviteApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<QJsonValue> get(QString inviteCode);
    QCoro::Task<QJsonValue> join(QString inviteCode);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
