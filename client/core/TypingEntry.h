#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace parlevo::core {

// Someone typing in a channel, or in a conversation (then `channelId` holds
// the conversation id).
struct TypingEntry {
    QString channelId;
    QString userId;
    QString username;
    QString displayName;

    // None unless the ids are non-empty strings; names default to empty.
    static std::optional<TypingEntry>
    fromJson(const QJsonObject& object, const QString& keyField = QStringLiteral("channelId"));
    QVariantMap toVariantMap() const;
    bool operator==(const TypingEntry&) const = default;
};

} // namespace parlevo::core
