/*
 * Builds the errors that abandon a request and the JSON that describes them. Each helper fixes a
 * status and throws, so control does not come back to its caller; body() later turns the caught
 * exception into its answer through errorBody.
 */
#include "devservice/http/ServiceError.h"

namespace devservice {

// m_what is made from the member m_code, not the moved-from parameter. This relies on m_code being
// declared before m_what, since members are initialised in declaration order.
ServiceError::ServiceError(int status, QString code, QString message, QJsonObject metadata)
    : m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_metadata(std::move(metadata))
    , m_what(m_code.toUtf8()) {}

QJsonObject ServiceError::body() const {
    return errorBody(m_code, m_message, m_metadata);
}

QJsonObject errorBody(const QString& code, const QString& message, const QJsonObject& metadata) {
    QJsonObject body{{"code", code}, {"message", message}};
    if (!metadata.isEmpty())
        body.insert("metadata", metadata);
    return body;
}

void badRequest(const QString& code, const QString& message, const QJsonObject& metadata) {
    throw ServiceError(400, code, message, metadata);
}

void unauthorized(const QString& code, const QString& message) {
    throw ServiceError(401, code, message);
}

void forbidden(const QString& code, const QString& message, const QJsonObject& metadata) {
    throw ServiceError(403, code, message, metadata);
}

void notFound(const QString& code, const QString& message) {
    throw ServiceError(404, code, message);
}

void conflict(const QString& code, const QString& message, const QJsonObject& metadata) {
    throw ServiceError(409, code, message, metadata);
}

} // namespace devservice
