#pragma once

#include "client/core/AuthResponse.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

class ApiClient;

// One accepted legal document: its slug and the version the user ticked.
struct LegalAcceptance {
    QString slug;
    QString version;
};

// The registration body: the username lower-cased, the display name trimmed
// and left out when nothing remains.
QJsonObject registerBody(const QString& username, const QString& displayName, const QString& email,
                         const QString& password, const QList<LegalAcceptance>& accepted);
QJsonObject loginBody(const QString& identifier, const QString& password);

// Sign-in, registration, hand-off exchange and refresh. Each answer is
// checked: a body without both tokens and a user fails like the service did.
class AuthApi {
public:
    explicit AuthApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<AuthResponse> registerAccount(QJsonObject body);
    QCoro::Task<AuthResponse> login(QJsonObject body);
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

    QCoro::Task<QJsonValue> getCatalog();

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
