#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>

namespace parlevo::core {

// The error body the service sends with a failed response, as far as the
// client reads it.
struct ServiceErrorBody {
    QString code;
    QString message;
    QJsonObject metadata; // name -> number or string; other values are dropped

    static std::optional<ServiceErrorBody> fromJson(const QJsonValue& value);
};

// The one failure type of the client: every async operation that fails throws
// it, so callers catch ApiError and turn it into text with getErrorMessage.
class ApiError : public std::exception {
public:
    std::optional<int> status; // none when no response arrived
    std::optional<ServiceErrorBody> body;
    QString code;
    QString message;
    QJsonObject metadata;
    bool isNetworkError = false;

    static ApiError network();
    static ApiError fromResponse(int status, const QByteArray& payload);
    // A failure raised by the client itself (bad answer, aborted call).
    static ApiError local(QString code);
    // A successful answer that does not read as what the operation returns:
    // the local code "client.invalid_response".
    static ApiError invalidResponse();

    const char* what() const noexcept override;
};

// Thrown into the callers of a request whose session was torn down while it
// ran (forced sign-out). It is not a failure to report: the signed-in state is
// gone, so the call simply never completes for its callers.
struct SessionEnded : std::exception {
    const char* what() const noexcept override { return "session ended"; }
};

} // namespace parlevo::core
