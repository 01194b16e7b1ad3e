#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

class ApiClient;

// The signed-in user, other users' profiles and notes.
// Paths are built here only; every call goes through the `api` request path.
class UserApi {
public:
    explicit UserApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<QJsonValue> getMe();
    QCoro::Task<QJsonValue> updateMe(QJsonObject body);
    QCoro::Task<QJsonValue> createAvatarUploadSession(QJsonObject body);
    QCoro::Task<QJsonValue> finalizeAvatarUpload(QJsonObject body);
    QCoro::Task<QJsonValue> deleteAvatar();
    QCoro::Task<QJsonValue> getEmojis();
    QCoro::Task<QJsonValue> getProfileSummary(QString userId);
    QCoro::Task<QJsonValue> getNote(QString userId);
    QCoro::Task<QJsonValue> saveNote(QString userId, QString content);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
