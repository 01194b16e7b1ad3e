#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace parlevo::core {

// The typed records sit in an inline namespace so that they can be compiled
// beside the older hand-written records of the same names while callers move
// over; a translation unit that sees both gets an ambiguity error instead of
// two silently different layouts of one type.
inline namespace records {

// Readers for fields of records from the network. A field of the wrong type
// counts as absent everywhere; the caller decides whether absence is fatal.

// The text of `key`, or nothing when it is missing, null or not a text.
std::optional<QString> optionalText(const QJsonObject& object, QStringView key);

// The texts of an array, in order; other entries (and a non-array) are skipped.
QStringList textList(const QJsonValue& value);

// The text of `key` when it is a non-empty text.
std::optional<QString> nonEmptyText(const QJsonObject& object, QStringView key);

// The number of `key` cut to a whole number and clamped to [minimum, maximum];
// `fallback` when it is missing or not a number.
qint64 wholeNumber(const QJsonObject& object, QStringView key, qint64 fallback, qint64 minimum,
                   qint64 maximum);

// A count: never negative, 0 when missing.
int countField(const QJsonObject& object, QStringView key);

// An ordering position; 0 when missing.
int positionField(const QJsonObject& object, QStringView key);

// The boolean of `key`, or `fallback` when it is missing or not a boolean.
bool flag(const QJsonObject& object, QStringView key, bool fallback);

// The boolean of `key`, or nothing when it is missing or not a boolean.
std::optional<bool> optionalFlag(const QJsonObject& object, QStringView key);

// Distinct non-empty texts of an array in their first order; ids and
// permission names are sets, so a repeated entry carries no meaning.
QStringList nameList(const QJsonValue& value);

// The text, or JSON null when there is none.
QJsonValue nullable(const std::optional<QString>& text);

// Well-formed entries of a JSON array, in order; anything else is skipped so
// that one bad entry never costs the rest of the list.
template <typename Record>
QList<Record> recordsFromJson(const QJsonValue& value) {
    QList<Record> list;
    const QJsonArray items = value.toArray();
    list.reserve(items.size());
    for (const QJsonValue& item : items) {
        if (std::optional<Record> record = Record::fromJson(item))
            list.append(std::move(*record));
    }
    return list;
}

// The JSON array of each record's toJson().
template <typename Record>
QJsonArray recordsToJson(const QList<Record>& list) {
    QJsonArray array;
    for (const Record& record : list)
        array.append(record.toJson());
    return array;
}

} // namespace records
} // namespace parlevo::core
