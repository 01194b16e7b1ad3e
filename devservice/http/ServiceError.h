/*
 * Gives handlers one way to refuse a request: throw an exception that carries the HTTP status, a
 * code, a text and optional metadata. The throwing helpers cover the common statuses, and body()
 * yields the JSON for whoever catches it.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <exception>

namespace devservice {

// A request that cannot be served. Thrown from handlers and turned into the
// error body by the HTTP layer, so a failing handler never half-answers.
class ServiceError : public std::exception {
public:
    ServiceError(int status, QString code, QString message, QJsonObject metadata = {});

    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const QJsonObject& metadata() const { return m_metadata; }
    // The pointer leads into m_what, so it is good only while the exception lives.
    const char* what() const noexcept override { return m_what.constData(); }

    QJsonObject body() const;

private:
    int m_status;
    QString m_code;
    QString m_message;
    QJsonObject m_metadata;
    // The code as UTF-8, stored because what() has to return bytes that outlive the call.
    QByteArray m_what;
};

// Being noreturn, these can end a branch of a function that returns a value without a dummy return
// after them.
[[noreturn]] void badRequest(const QString& code, const QString& message,
                             const QJsonObject& metadata = {});
[[noreturn]] void unauthorized(const QString& code, const QString& message);
[[noreturn]] void forbidden(const QString& code, const QString& message,
                            const QJsonObject& metadata = {});
[[noreturn]] void notFound(const QString& code, const QString& message);
[[noreturn]] void conflict(const QString& code, const QString& message,
                           const QJsonObject& metadata = {});

QJsonObject errorBody(const QString& code, const QString& message,
                      const QJsonObject& metadata = {});

} // namespace devservice
