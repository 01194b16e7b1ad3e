/*
 * Reads single JSON fields into Qt types without failing: a wrong type gives the caller's
 * fallback, an empty result or nothing. The numeric readers share wholeNumber, which does the
 * cutting and clamping, and nameList builds on textList. No function keeps state.
 */
#include "client/core/records/RecordFields.h"

#include <cmath>
#include <limits>

namespace parlevo::core {
inline namespace records {

std::optional<QString> optionalText(const QJsonObject& object, QStringView key) {
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QStringList textList(const QJsonValue& value) {
    QStringList texts;
    const QJsonArray items = value.toArray();
    for (const QJsonValue& item : items) {
        if (item.isString())
            texts.append(item.toString());
    }
    return texts;
}

std::optional<QString> nonEmptyText(const QJsonObject& object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

qint64 wholeNumber(const QJsonObject& object, QStringView key, qint64 fallback, qint64 minimum,
                   qint64 maximum) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return fallback;
    const double number = std::trunc(value.toDouble());
    // NaN would fail both limit tests below and reach the cast, which is undefined for it.
    if (std::isnan(number))
        return fallback;
    // Clamping happens in double, before the cast, so a number too large for qint64 never reaches
    // it.
    if (number <= static_cast<double>(minimum))
        return minimum;
    if (number >= static_cast<double>(maximum))
        return maximum;
    return static_cast<qint64>(number);
}

int countField(const QJsonObject& object, QStringView key) {
    // The limits make the narrowing lossless: -5 gives 0, 7.9 gives 7 and 3e9 gives 2147483647.
    return static_cast<int>(wholeNumber(object, key, 0, 0, std::numeric_limits<int>::max()));
}

int positionField(const QJsonObject& object, QStringView key) {
    // Negative positions are kept, unlike in countField.
    return static_cast<int>(wholeNumber(object, key, 0, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

bool flag(const QJsonObject& object, QStringView key, bool fallback) {
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

std::optional<bool> optionalFlag(const QJsonObject& object, QStringView key) {
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

QStringList nameList(const QJsonValue& value) {
    QStringList names = textList(value);
    // A null QString equals an empty one, so this removes every empty entry.
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

QJsonValue nullable(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace records
} // namespace parlevo::core
