/*
 * Maps friendships, friend requests and blocks to calls on the shared ApiClient. Reads return an
 * overview or search results, while changes report only completion. The kind of id matters:
 * answering or cancelling a request takes a friendship id, but the other changes take a user id.
 */
#include "client/core/api/FriendsApi.h"

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiRequest.h"

#include <QJsonObject>

namespace parlevo::core {

QCoro::Task<FriendsOverview> FriendsApi::getOverview() {
    return m_api.sendForRecord<FriendsOverview>(ApiRequest::get(QStringLiteral("/friends")));
}

QCoro::Task<std::optional<FriendsOverview>> FriendsApi::getOverviewInBackground() {
    QCoro::Task<std::optional<HttpResponse>> request =
        m_api.fetchWithAuth(ApiRequest::get(QStringLiteral("/friends")));
    const std::optional<HttpResponse> response = co_await std::move(request);
    // No response and an error status both end as none, so the caller cannot tell them apart.
    if (!response || !response->isSuccess())
        co_return std::nullopt;
    // Parsing is done by hand because fetchWithAuth yields a raw response, unlike sendForRecord in
    // getOverview.
    co_return FriendsOverview::fromJson(ApiClient::parseBody(response->body));
}

QCoro::Task<QList<UserSearchResult>> FriendsApi::search(QString q) {
    ApiRequest request = ApiRequest::get(QStringLiteral("/friends/search"));
    request.withQuery(QStringLiteral("q"), q);
    return m_api.sendForList<UserSearchResult>(std::move(request));
}

QCoro::Task<> FriendsApi::sendRequest(QString targetUserId) {
    return m_api.sendWithoutResult(
        ApiRequest::post(QStringLiteral("/friends/requests"),
                         QJsonObject{{QStringLiteral("targetUserId"), targetUserId}}));
}

QCoro::Task<> FriendsApi::acceptRequest(QString friendshipId) {
    return m_api.sendWithoutResult(
        ApiRequest::post(route(u"/friends/requests/{}/accept", {friendshipId})));
}

QCoro::Task<> FriendsApi::rejectRequest(QString friendshipId) {
    return m_api.sendWithoutResult(
        ApiRequest::post(route(u"/friends/requests/{}/reject", {friendshipId})));
}

QCoro::Task<> FriendsApi::cancelRequest(QString friendshipId) {
    // Shares its path form with accept and reject, but uses DELETE and no trailing action.
    return m_api.sendWithoutResult(ApiRequest::del(route(u"/friends/requests/{}", {friendshipId})));
}

QCoro::Task<> FriendsApi::removeFriend(QString userId) {
    // Takes the friend's user id, not the friendship id used for requests.
    return m_api.sendWithoutResult(ApiRequest::del(route(u"/friends/{}", {userId})));
}

QCoro::Task<> FriendsApi::blockUser(QString targetUserId) {
    // Blocking names the user in the body; unblockUser puts the id in the path.
    return m_api.sendWithoutResult(
        ApiRequest::post(QStringLiteral("/friends/blocks"),
                         QJsonObject{{QStringLiteral("targetUserId"), targetUserId}}));
}

QCoro::Task<> FriendsApi::unblockUser(QString userId) {
    return m_api.sendWithoutResult(ApiRequest::del(route(u"/friends/blocks/{}", {userId})));
}

} // namespace parlevo::core
