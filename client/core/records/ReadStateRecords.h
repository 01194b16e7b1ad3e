#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace parlevo::core {
inline namespace records {

// The signed-in user's read position in one text channel (an element of
// GET /servers/{serverId}/read-states, and the answer of a read
// acknowledgement).
struct ReadStateSnapshot {
    QString channelId;
    int unreadCount = 0;
    // Each marker is absent when the service sends none or an empty one.
    std::optional<QString> firstUnreadAt;
    std::optional<QString> firstUnreadMessageId;
    std::optional<QString> lastReadAt;
    std::optional<QString> lastReadMessageId;

    // None without a channel id.
    static std::optional<ReadStateSnapshot> fromJson(const QJsonValue& value);
    bool operator==(const ReadStateSnapshot&) const = default;
};

} // namespace records
} // namespace parlevo::core
