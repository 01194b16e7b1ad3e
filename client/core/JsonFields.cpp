/*
 * Reads loosely typed JSON without failing: a wrong type gives nothing or is skipped, while an
 * empty string is still a text and is kept, in order.
 */
#include "client/core/JsonFields.h"

#include <QJsonArray>

namespace parlevo::core {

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

} // namespace parlevo::core
