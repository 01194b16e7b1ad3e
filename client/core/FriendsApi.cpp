/*
 * Sends the friend, friend-request and block operations as single requests through the shared
 * ApiClient. Calls that return data go through send() and yield raw JSON; rejecting, cancelling,
 * removing and unblocking use sendWithoutResult(). The kind of id matters: answering or cancelling
 * a request takes the friendship id, while removing a friend or lifting a block takes the user id.
 */
#include "client/core/FriendsApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiRequest.h"

#include <QJsonArray>

namespace parlevo::core {

QCoro::Task<QJsonValue> FriendsApi::getOverview() {
    ApiRequest request{"GET", QStringLiteral("/friends")};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> FriendsApi::search(QString q) {
    ApiRequest request{"GET", QStringLiteral("/friends/search")};
    // The search text goes in as a query value, not as part of the path.
    request.withQuery(QStringLiteral("q"), q);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> FriendsApi::sendRequest(QString targetUserId) {
    ApiRequest request{"POST", QStringLiteral("/friends/requests")};
    request.withBody(QJsonObject{{QStringLiteral("targetUserId"), targetUserId}});
    return m_api.send(std::move(request));
}

// Needs the id of the friendship, not that of the user who asked.
QCoro::Task<QJsonValue> FriendsApi::acceptRequest(QString friendshipId) {
    ApiRequest request{"POST", route(u"/friends/requests/{}/accept", {friendshipId})};
    return m_api.send(std::move(request));
}

QCoro::Task<> FriendsApi::rejectRequest(QString friendshipId) {
    ApiRequest request{"POST", route(u"/friends/requests/{}/reject", {friendshipId})};
    return m_api.sendWithoutResult(std::move(request));
}

// Same id as rejectRequest(), but a DELETE on the request itself instead of a POST to an action
// below it.
QCoro::Task<> FriendsApi::cancelRequest(QString friendshipId) {
    ApiRequest request{"DELETE", route(u"/friends/requests/{}", {friendshipId})};
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<> FriendsApi::removeFriend(QString userId) {
    ApiRequest request{"DELETE", route(u"/friends/{}", {userId})};
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<QJsonValue> FriendsApi::blockUser(QString targetUserId) {
    ApiRequest request{"POST", QStringLiteral("/friends/blocks")};
    request.withBody(QJsonObject{{QStringLiteral("targetUserId"), targetUserId}});
    return m_api.send(std::move(request));
}

QCoro::Task<> FriendsApi::unblockUser(QString userId) {
    ApiRequest request{"DELETE", route(u"/friends/blocks/{}", {userId})};
    return m_api.sendWithoutResult(std::move(request));
}

} // namespace parlevo::core
