/*
 * Reads one channel's read position from JSON, refusing a record that does not say which channel
 * it is about.
 */
#include "client/core/records/ReadStateRecords.h"

#include "client/core/records/RecordFields.h"

namespace parlevo::core {
inline namespace records {

std::optional<ReadStateSnapshot> ReadStateSnapshot::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> channelId = nonEmptyText(object, u"channelId");
    if (!channelId)
        return std::nullopt;
    // The values fill the members by position, so their order here must match the declaration
    // order in the header; the four markers share one type, and a swap would still compile.
    return ReadStateSnapshot{*channelId,
                             countField(object, u"unreadCount"),
                             nonEmptyText(object, u"firstUnreadAt"),
                             nonEmptyText(object, u"firstUnreadMessageId"),
                             nonEmptyText(object, u"lastReadAt"),
                             nonEmptyText(object, u"lastReadMessageId")};
}

} // namespace records
} // namespace parlevo::core
