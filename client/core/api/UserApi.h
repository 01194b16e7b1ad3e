#pragma once

#include "client/core/records/MessageRecords.h"
#include "client/core/records/ServerRecords.h"
#include "client/core/records/UserRecords.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

class ApiClient;

// The signed-in user, other users' profiles and notes.
// Paths are built here only; every call goes through the `api` request path
// and every answer is read as its record.
class UserApi {
public:
    explicit UserApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<SessionUser> getMe();
    QCoro::Task<SessionUser> updateMe(ProfileUpdate update);
    // The new picture reaches every client, this one included, with the
    // profile's update event; the answers are not read.
    QCoro::Task<AttachmentUploadSession> createAvatarUploadSession(UploadSessionRequest file);
    QCoro::Task<> finalizeAvatarUpload(QString objectKey);
    QCoro::Task<> deleteAvatar();
    // The emojis of every server of the user, for the picker.
    QCoro::Task<QList<ServerEmoji>> getEmojis();
    QCoro::Task<ProfileSummary> getProfileSummary(QString userId);
    QCoro::Task<UserNote> getNote(QString userId);
    QCoro::Task<UserNote> saveNote(QString userId, QString content);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
