#pragma once

#include "client/core/records/UserRecords.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

class ApiClient;

// Friends, requests and blocks.
// Paths are built here only; every call goes through the `api` request path
// and every answer is read as its record. A change of a relationship reaches
// the lists through the overview and the hub's events; those answers are not
// read.
class FriendsApi {
public:
    explicit FriendsApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<FriendsOverview> getOverview();
    // The same on the background path, which never signs out: none on any
    // failure.
    QCoro::Task<std::optional<FriendsOverview>> getOverviewInBackground();
    QCoro::Task<QList<UserSearchResult>> search(QString q);
    QCoro::Task<> sendRequest(QString targetUserId);
    QCoro::Task<> acceptRequest(QString friendshipId);
    QCoro::Task<> rejectRequest(QString friendshipId);
    QCoro::Task<> cancelRequest(QString friendshipId);
    QCoro::Task<> removeFriend(QString userId);
    QCoro::Task<> blockUser(QString targetUserId);
    QCoro::Task<> unblockUser(QString userId);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
