/*
 * Posts sign-up, login, hand-off and refresh data and fetches the legal catalogue, each answer
 * read into a record by ApiClient::sendForRecord, which throws ApiError when it does not read.
 * Nothing here stores the returned session; that is left to the caller.
 */
#include "client/core/api/AuthApi.h"

#include "client/core/api/ApiClient.h"

#include <QJsonObject>

namespace parlevo::core {

QCoro::Task<AuthResponse> AuthApi::registerAccount(RegistrationDraft draft) {
    return m_api.sendForRecord<AuthResponse>(
        ApiRequest::post(QStringLiteral("/auth/register"), draft.toJson()));
}

QCoro::Task<AuthResponse> AuthApi::login(LoginCredentials credentials) {
    return m_api.sendForRecord<AuthResponse>(
        ApiRequest::post(QStringLiteral("/auth/login"), credentials.toJson()));
}

QCoro::Task<AuthResponse> AuthApi::exchangeHandoff(QString code) {
    return m_api.sendForRecord<AuthResponse>(ApiRequest::post(
        QStringLiteral("/auth/handoff/exchange"), QJsonObject{{QStringLiteral("code"), code}}));
}

// A 401 here reaches the caller as an ApiError, since send does not refresh and retry for a path
// holding "/auth/refresh".
QCoro::Task<AuthResponse> AuthApi::refresh(QString token) {
    return m_api.sendForRecord<AuthResponse>(ApiRequest::post(
        QStringLiteral("/auth/refresh"), QJsonObject{{QStringLiteral("token"), token}}));
}

QCoro::Task<LegalCatalog> LegalApi::getCatalog() {
    return m_api.sendForRecord<LegalCatalog>(ApiRequest::get(QStringLiteral("/legal/catalog")));
}

} // namespace parlevo::core
