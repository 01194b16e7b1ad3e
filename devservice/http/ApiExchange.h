#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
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
    // The Content-Type header as sent; only form uploads read it.
    QByteArray contentType;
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
    // Stored files go out as they are instead of as JSON.
    bool isRaw = false;
    QByteArray raw;
    QByteArray rawType;
    QList<QPair<QByteArray, QByteArray>> headers;

    static ApiResponse json(QJsonValue body, int status = 200) {
        ApiResponse response;
        response.status = status;
        response.body = std::move(body);
        return response;
    }
    static ApiResponse noContent() {
        ApiResponse response;
        response.status = 204;
        response.hasBody = false;
        return response;
    }
    static ApiResponse bytes(QByteArray data, QByteArray contentType,
                             QList<QPair<QByteArray, QByteArray>> headers = {}) {
        ApiResponse response;
        response.isRaw = true;
        response.raw = std::move(data);
        response.rawType = std::move(contentType);
        response.headers = std::move(headers);
        return response;
    }
};

} // namespace devservice
