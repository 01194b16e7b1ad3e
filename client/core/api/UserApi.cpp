/*
 * Sends profile, avatar, emoji and note requests for users. Paths under /users/me concern the
 * signed-in user and need no id; the others take the id of the user being viewed. A new avatar
 * takes a session first, then the finalize call, and only the session's answer is read.
 */
#include "client/core/api/UserApi.h"

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiRequest.h"

#include <QJsonObject>

namespace parlevo::core {

QCoro::Task<SessionUser> UserApi::getMe() {
    return m_api.sendForRecord<SessionUser>(ApiRequest::get(QStringLiteral("/users/me")));
}

// The answer is a full SessionUser like that of getMe, so no second read is needed.
QCoro::Task<SessionUser> UserApi::updateMe(ProfileUpdate update) {
    return m_api.sendForRecord<SessionUser>(
        ApiRequest::patch(QStringLiteral("/users/me"), update.toJson()));
}

QCoro::Task<AttachmentUploadSession> UserApi::createAvatarUploadSession(UploadSessionRequest file) {
    return m_api.sendForRecord<AttachmentUploadSession>(
        ApiRequest::post(QStringLiteral("/users/me/avatar/upload-session"), file.toJson()));
}

// Comes after the upload, with the key of the uploaded object; a later getMe is needed to read the
// user again.
QCoro::Task<> UserApi::finalizeAvatarUpload(QString objectKey) {
    return m_api.sendWithoutResult(
        ApiRequest::post(QStringLiteral("/users/me/avatar/complete"),
                         QJsonObject{{QStringLiteral("objectKey"), objectKey}}));
}

QCoro::Task<> UserApi::deleteAvatar() {
    return m_api.sendWithoutResult(ApiRequest::del(QStringLiteral("/users/me/avatar")));
}

QCoro::Task<QList<ServerEmoji>> UserApi::getEmojis() {
    return m_api.sendForList<ServerEmoji>(ApiRequest::get(QStringLiteral("/users/me/emojis")));
}

QCoro::Task<ProfileSummary> UserApi::getProfileSummary(QString userId) {
    return m_api.sendForRecord<ProfileSummary>(
        ApiRequest::get(route(u"/users/{}/profile", {userId})));
}

QCoro::Task<UserNote> UserApi::getNote(QString userId) {
    return m_api.sendForRecord<UserNote>(ApiRequest::get(route(u"/users/{}/note", {userId})));
}

// Uses PUT on the path getNote reads, so the content given is the whole note. An empty string is
// sent as it is, not turned into a delete.
QCoro::Task<UserNote> UserApi::saveNote(QString userId, QString content) {
    return m_api.sendForRecord<UserNote>(ApiRequest::put(
        route(u"/users/{}/note", {userId}), QJsonObject{{QStringLiteral("content"), content}}));
}

} // namespace parlevo::core
