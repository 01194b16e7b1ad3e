#pragma once

#include "client/core/api/AuthResponse.h"
#include "client/core/api/LegalDocument.h"
#include "client/core/records/UserRecords.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

class ApiClient;

// Sign-in, registration, hand-off exchange and refresh. Each answer is
// checked: a body without both tokens and a user fails with
// ApiError::invalidResponse().
class AuthApi {
public:
    explicit AuthApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<AuthResponse> registerAccount(RegistrationDraft draft);
    QCoro::Task<AuthResponse> login(LoginCredentials credentials);
    QCoro::Task<AuthResponse> exchangeHandoff(QString code);
    QCoro::Task<AuthResponse> refresh(QString token);

private:
    ApiClient& m_api;
};

// The legal-document catalogue that registration must accept.
class LegalApi {
public:
    explicit LegalApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<LegalCatalog> getCatalog();

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
