/*
 * Turns calls about users into REST requests and hands each to ApiClient::send, which adds the
 * token, refreshes and retries once after a 401, and parses the answer. The methods are plain
 * functions that return send's task, so failures surface when the caller awaits it. Fixed paths
 * are literals; paths with a user id go through route, which escapes the id.
 */
#include "client/core/UserApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiRequest.h"

#include <QJsonArray>

namespace parlevo::core {

QCoro::Task<QJsonValue> UserApi::getMe() {
    ApiRequest request{"GET", QStringLiteral("/users/me")};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> UserApi::updateMe(QJsonObject body) {
    ApiRequest request{"PATCH", QStringLiteral("/users/me")};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> UserApi::createAvatarUploadSession(QJsonObject body) {
    ApiRequest request{"POST", QStringLiteral("/users/me/avatar/upload-session")};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> UserApi::finalizeAvatarUpload(QJsonObject body) {
    ApiRequest request{"POST", QStringLiteral("/users/me/avatar/complete")};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> UserApi::deleteAvatar() {
    ApiRequest request{"DELETE", QStringLiteral("/users/me/avatar")};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> UserApi::getEmojis() {
    ApiRequest request{"GET", QStringLiteral("/users/me/emojis")};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> UserApi::getProfileSummary(QString userId) {
    // An id of "a/b" gives "/users/a%2Fb/profile"; an empty id gives a null path, which send
    // rejects with "client.identifier_invalid" before anything goes out.
    ApiRequest request{"GET", route(u"/users/{}/profile", {userId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> UserApi::getNote(QString userId) {
    ApiRequest request{"GET", route(u"/users/{}/note", {userId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> UserApi::saveNote(QString userId, QString content) {
    ApiRequest request{"PUT", route(u"/users/{}/note", {userId})};
    // Empty content is sent like any other, not skipped or turned into a delete.
    request.withBody(QJsonObject{{QStringLiteral("content"), content}});
    return m_api.send(std::move(request));
}

} // namespace parlevo::core
