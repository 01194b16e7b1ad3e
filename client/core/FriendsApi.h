#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

class ApiClient;

// Friends, requests and blocks.
// Paths are built here only; every call goes through the `api` request path.
class FriendsApi {
public:
    explicit FriendsApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<QJsonValue> getOverview();
    QCoro::Task<QJsonValue> search(QString q);
    QCoro::Task<QJsonValue> sendRequest(QString targetUserId);
    QCoro::Task<QJsonValue> acceptRequest(QString friendshipId);
    QCoro::Task<> rejectRequest(QString friendshipId);
    QCoro::Task<> cancelRequest(QString friendshipId);
    QCoro::Task<> removeFriend(QString userId);
    QCoro::Task<QJsonValue> blockUser(QString targetUserId);
    QCoro::Task<> unblockUser(QString userId);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
