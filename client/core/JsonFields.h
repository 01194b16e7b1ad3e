#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace parlevo::core {

// Readers for the optional fields of records from the network: a field of
// the wrong type counts as absent.

// The text of `key`, or nothing when it is missing, null or not a text.
std::optional<QString> optionalText(const QJsonObject& object, QStringView key);

// The texts of an array; other entries (and a non-array) are skipped.
QStringList textList(const QJsonValue& value);

} // namespace parlevo::core
