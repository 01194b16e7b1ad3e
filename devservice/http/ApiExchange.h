#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>

namespace devservice {

enum class HttpMethod { Get, Post, Put, Patch, Delete, Other };

// One request as a route handler sees it: the path placeholders already
// extracted and, for authenticated routes, the caller's user id.
struct ApiRequest {
    HttpMethod method = HttpMethod::Get;
    QString path;
    QHash<QString, QString> params;
    QUrlQuery query;
    QByteArray body;
    QString userId;
    // The caller's sign-in (the token's session), empty for tokens issued
    // outside one.
    QString sessionId;

    QString param(const QString& name) const { return params.value(name); }
    QString queryValue(const QString& name) const;
};

struct ApiResponse {
    int status = 200;
    QJsonValue body;
    bool hasBody = true;

    static ApiResponse json(QJsonValue body, int status = 200) {
        return {status, std::move(body), true};
    }
    static ApiResponse noContent() { return {204, QJsonValue(), false}; }
};

} // namespace devservice
