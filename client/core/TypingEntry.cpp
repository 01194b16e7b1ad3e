/*
 * Reads a typing notice from JSON and turns it into a variant map. The id may be read from a
 * caller-chosen field, but the map always stores it under "channelId", so consumers handle
 * channels and conversations alike.
 */
#include "client/core/TypingEntry.h"

namespace parlevo::core {

std::optional<TypingEntry> TypingEntry::fromJson(const QJsonObject& object,
                                                 const QString& keyField) {
    const QJsonValue key = object.value(keyField);
    const QJsonValue userId = object.value(QStringLiteral("userId"));
    // Both ids are required; a number such as 42 is rejected, not converted to text.
    if (!key.isString() || key.toString().isEmpty() || !userId.isString() ||
        userId.toString().isEmpty())
        return std::nullopt;
    return TypingEntry{key.toString(), userId.toString(),
                       object.value(QStringLiteral("username")).toString(),
                       object.value(QStringLiteral("displayName")).toString()};
}

QVariantMap TypingEntry::toVariantMap() const {
    return {{QStringLiteral("channelId"), channelId},
            {QStringLiteral("userId"), userId},
            {QStringLiteral("username"), username},
            {QStringLiteral("displayName"), displayName}};
}

} // namespace parlevo::core
