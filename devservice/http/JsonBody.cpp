/*
 * Parses a request body into a JSON object and reads its fields with type checks. parse settles
 * the form of the whole body once; the accessors then look up one key each and fail through
 * invalid, which throws with the error code given at parsing. An absent key reads as an undefined
 * value, which required accessors refuse and optional ones turn into no value.
 */
#include "devservice/http/JsonBody.h"

#include "devservice/http/ServiceError.h"

#include <QJsonDocument>

#include <cmath>

namespace devservice {

JsonBody::JsonBody(QJsonObject object, QString errorCode)
    : m_object(std::move(object))
    , m_errorCode(std::move(errorCode)) {}

JsonBody JsonBody::parse(const QByteArray& raw, QString errorCode) {
    // An empty body counts as an empty object, so a route with only optional fields can be called
    // without one; required fields still fail as missing.
    if (raw.trimmed().isEmpty())
        return JsonBody({}, std::move(errorCode));
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(raw, &error);
    if (error.error != QJsonParseError::NoError)
        badRequest(QStringLiteral("request.malformed_json"),
                   QStringLiteral("The request body is not valid JSON."));
    if (!doc.isObject())
        badRequest(errorCode, QStringLiteral("The request body must be a JSON object."));
    return JsonBody(doc.object(), std::move(errorCode));
}

void JsonBody::invalid(const QString& key) const {
    badRequest(m_errorCode, QStringLiteral("The field '%1' is missing or invalid.").arg(key),
               QJsonObject{{"field", key}});
}

bool JsonBody::has(const QString& key) const {
    return m_object.contains(key);
}

// False for an absent key, which lets a caller tell "set to null" from "not sent".
bool JsonBody::isNull(const QString& key) const {
    return m_object.contains(key) && m_object.value(key).isNull();
}

QString JsonBody::string(const QString& key) const {
    const auto value = m_object.value(key);
    // Only the type is checked; an empty string passes.
    if (!value.isString())
        invalid(key);
    return value.toString();
}

std::optional<QString> JsonBody::optionalString(const QString& key) const {
    const auto value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        invalid(key);
    return value.toString();
}

std::optional<bool> JsonBody::optionalBool(const QString& key) const {
    const auto value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        invalid(key);
    return value.toBool();
}

std::optional<qint64> JsonBody::optionalInteger(const QString& key) const {
    const auto value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble(std::nan(""));
    // The limit lies just below 2^53, where doubles still hold every whole number exactly. So 3.0
    // gives 3, while 3.5 and 1e16 are refused.
    if (!value.isDouble() || std::floor(number) != number || std::abs(number) > 9.0e15)
        invalid(key);
    return static_cast<qint64>(number);
}

QStringList JsonBody::stringList(const QString& key) const {
    const auto value = m_object.value(key);
    if (!value.isArray())
        invalid(key);
    QStringList list;
    for (const auto& item : value.toArray()) {
        // One item of the wrong type refuses the whole list.
        if (!item.isString())
            invalid(key);
        list.append(item.toString());
    }
    return list;
}

QJsonArray JsonBody::array(const QString& key) const {
    const auto value = m_object.value(key);
    if (!value.isArray())
        invalid(key);
    // The items are not checked; that is left to the caller.
    return value.toArray();
}

} // namespace devservice
