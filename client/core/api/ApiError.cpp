/*
 * Builds the errors that ApiClient throws, from a lost connection, an HTTP answer or a client-side
 * code. A failed response passes from fromResponse to ServiceErrorBody::fromJson, and what reads
 * there is copied up into the error's own fields.
 */
#include "client/core/api/ApiError.h"

#include <QJsonDocument>

namespace parlevo::core {

std::optional<ServiceErrorBody> ServiceErrorBody::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ServiceErrorBody body;
    // A missing or non-string field reads as an empty string, so a partial body is still accepted.
    body.code = object.value(u"code").toString();
    body.message = object.value(u"message").toString();
    const QJsonObject metadata = object.value(u"metadata").toObject();
    for (auto it = metadata.begin(); it != metadata.end(); ++it) {
        if (it.value().isDouble() || it.value().isString())
            body.metadata.insert(it.key(), it.value());
    }
    return body;
}

ApiError ApiError::network() {
    ApiError error;
    error.isNetworkError = true;
    return error;
}

ApiError ApiError::fromResponse(int status, const QByteArray& payload) {
    ApiError error;
    error.status = status;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &parseError);
    // A payload that is not JSON, such as an HTML page with a 502, leaves only the status set;
    // code and message stay empty.
    if (parseError.error == QJsonParseError::NoError) {
        // A JSON array becomes a null value here, which fromJson refuses, so body stays none.
        error.body = ServiceErrorBody::fromJson(document.isObject() ? QJsonValue(document.object())
                                                                    : QJsonValue());
        if (error.body) {
            error.code = error.body->code;
            error.message = error.body->message;
            error.metadata = error.body->metadata;
        }
    }
    return error;
}

ApiError ApiError::local(QString code) {
    ApiError error;
    error.code = std::move(code);
    return error;
}

ApiError ApiError::invalidResponse() {
    return local(QStringLiteral("client.invalid_response"));
}

const char* ApiError::what() const noexcept {
    if (isNetworkError)
        return "network failure";
    return "request failed";
}

} // namespace parlevo::core
