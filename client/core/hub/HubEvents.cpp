/*
 * Turns raw hub payloads into event records, testing the field an event must name before the
 * record's own reader, where there is one, sees the payload. toObject() gives an empty object for
 * a payload of another kind, so such a payload fails the same field test as an incomplete one.
 */
#include "client/core/hub/HubEvents.h"

namespace parlevo::core {

std::optional<PresenceEvent> PresenceEvent::fromJson(const QJsonValue& value) {
    if (!nonEmptyText(value.toObject(), u"status"))
        return std::nullopt;
    std::optional<PresenceChange> change = PresenceChange::fromJson(value);
    if (!change)
        return std::nullopt;
    return PresenceEvent{std::move(*change)};
}

std::optional<TimeoutEvent> TimeoutEvent::fromJson(const QJsonValue& value) {
    // A missing key reads as undefined, which is neither string nor null, and is refused; an
    // explicit null goes on to the record's reader.
    const QJsonValue until = value.toObject().value(u"timedOutUntil");
    if (!until.isString() && !until.isNull())
        return std::nullopt;
    std::optional<MemberTimeoutState> state = MemberTimeoutState::fromJson(value);
    if (!state)
        return std::nullopt;
    return TimeoutEvent{std::move(*state)};
}

std::optional<ServerEvent> ServerEvent::fromJson(const QJsonValue& value) {
    std::optional<QString> serverId = nonEmptyText(value.toObject(), u"serverId");
    if (!serverId)
        return std::nullopt;
    return ServerEvent{std::move(*serverId)};
}

std::optional<FriendshipRemoval> FriendshipRemoval::fromJson(const QJsonValue& value) {
    std::optional<QString> userId = nonEmptyText(value.toObject(), u"userId");
    if (!userId)
        return std::nullopt;
    return FriendshipRemoval{std::move(*userId)};
}

std::optional<ConversationEvent> ConversationEvent::fromJson(const QJsonValue& value) {
    std::optional<QString> conversationId = nonEmptyText(value.toObject(), u"conversationId");
    if (!conversationId)
        return std::nullopt;
    return ConversationEvent{std::move(*conversationId)};
}

std::optional<FriendshipUpdate> FriendshipUpdate::fromJson(const QJsonValue& value) {
    // Tested on its own because the id is optional: {} is an update without an id, and a null
    // payload would otherwise read the same.
    if (!value.isObject())
        return std::nullopt;
    return FriendshipUpdate{nonEmptyText(value.toObject(), u"directConversationId")};
}

} // namespace parlevo::core
