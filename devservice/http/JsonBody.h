#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace devservice {

// Typed, validating access to a JSON request body. Every mistake (not an
// object, a field of the wrong type, a missing required field) fails with
// 400 and the caller's error code, naming the field in the metadata.
class JsonBody {
public:
    static JsonBody parse(const QByteArray& raw,
                          QString errorCode = QStringLiteral("request.invalid"));
    static JsonBody of(QJsonObject object, QString errorCode) {
        return JsonBody(std::move(object), std::move(errorCode));
    }

    bool has(const QString& key) const;
    bool isNull(const QString& key) const;

    QString string(const QString& key) const;
    // Absent or null give no value; any other non-string fails.
    std::optional<QString> optionalString(const QString& key) const;
    std::optional<bool> optionalBool(const QString& key) const;
    std::optional<qint64> optionalInteger(const QString& key) const;
    QStringList stringList(const QString& key) const;
    QJsonArray array(const QString& key) const;

    [[noreturn]] void invalid(const QString& key) const;
    const QJsonObject& object() const { return m_object; }

private:
    JsonBody(QJsonObject object, QString errorCode);

    QJsonObject m_object;
    QString m_errorCode;
};

} // namespace devservice
