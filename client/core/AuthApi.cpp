/*
 * Builds the JSON bodies for registration and sign-in and posts them, together with hand-off codes
 * and refresh tokens, to the /auth endpoints. Each AuthApi method is a coroutine that awaits the
 * raw answer and passes it through checked(), so the caller gets a parsed AuthResponse or an
 * exception. The body builders are free functions whose result is handed to registerAccount() or
 * login(). The legal catalogue is fetched separately and returned as unparsed JSON.
 */
#include "client/core/AuthApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiError.h"

#include <QJsonArray>

namespace parlevo::core {
namespace {

AuthResponse checked(const QJsonValue& body) {
    std::optional<AuthResponse> response = AuthResponse::fromJson(body);
    // An answer that does not parse becomes an ApiError, which reaches the caller when it awaits
    // the task.
    if (!response)
        throw ApiError::local(QStringLiteral("client.invalid_response"));
    return *response;
}

} // namespace

QJsonObject registerBody(const QString& username, const QString& displayName, const QString& email,
                         const QString& password, const QList<LegalAcceptance>& accepted) {
    QJsonArray documents;
    for (const LegalAcceptance& document : accepted)
        documents.append(QJsonObject{{QStringLiteral("slug"), document.slug},
                                     {QStringLiteral("version"), document.version}});
    // A username "AyLa" goes out as "ayla", while email and password are sent exactly as given.
    // With nothing accepted the document list is still sent, as an empty array.
    QJsonObject body{
        {QStringLiteral("username"), username.toLower()},
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("acceptedLegalDocuments"), documents},
    };
    const QString trimmedName = displayName.trimmed();
    if (!trimmedName.isEmpty())
        body.insert(QStringLiteral("displayName"), trimmedName);
    return body;
}

// The identifier keeps its case here, unlike the username in registerBody().
QJsonObject loginBody(const QString& identifier, const QString& password) {
    return QJsonObject{{QStringLiteral("identifier"), identifier},
                       {QStringLiteral("password"), password}};
}

// The body is taken by value so that the coroutine frame owns it while the request is pending.
QCoro::Task<AuthResponse> AuthApi::registerAccount(QJsonObject body) {
    ApiRequest request = ApiRequest::post(QStringLiteral("/auth/register"), body);
    const QJsonValue answer = co_await m_api.send(std::move(request));
    co_return checked(answer);
}

QCoro::Task<AuthResponse> AuthApi::login(QJsonObject body) {
    ApiRequest request = ApiRequest::post(QStringLiteral("/auth/login"), body);
    const QJsonValue answer = co_await m_api.send(std::move(request));
    co_return checked(answer);
}

QCoro::Task<AuthResponse> AuthApi::exchangeHandoff(QString code) {
    ApiRequest request = ApiRequest::post(QStringLiteral("/auth/handoff/exchange"),
                                          QJsonObject{{QStringLiteral("code"), code}});
    const QJsonValue answer = co_await m_api.send(std::move(request));
    co_return checked(answer);
}

QCoro::Task<AuthResponse> AuthApi::refresh(QString token) {
    ApiRequest request = ApiRequest::post(QStringLiteral("/auth/refresh"),
                                          QJsonObject{{QStringLiteral("token"), token}});
    const QJsonValue answer = co_await m_api.send(std::move(request));
    co_return checked(answer);
}

QCoro::Task<QJsonValue> LegalApi::getCatalog() {
    return m_api.send(ApiRequest::get(QStringLiteral("/legal/catalog")));
}

} // namespace parlevo::core
