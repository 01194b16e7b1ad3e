/*
 * Turns the service's JSON about voice rooms into typed records. Each parser first collects the
 * ids or credentials its record cannot do without and gives nothing when one is missing, then
 * fills in the rest. A value that is not a JSON object reads as an empty one, so malformed input
 * ends the same way as missing fields. A VoiceStateChange can in turn be made into a
 * VoiceParticipant, the record that snapshots hold.
 */
#include "client/core/records/VoiceRecords.h"

#include "client/core/records/RecordFields.h"

namespace parlevo::core {
inline namespace records {

std::optional<VoiceParticipant> VoiceParticipant::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!userId)
        return std::nullopt;
    VoiceParticipant participant;
    participant.userId = *userId;
    // `{"userId": "u1"}` gives the display name "u1", so a participant without a name still has
    // something to show.
    participant.displayName = nonEmptyText(object, u"displayName").value_or(*userId);
    participant.avatarUrl = optionalText(object, u"avatarUrl");
    return participant;
}

std::optional<VoiceChannelState> VoiceChannelState::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> channelId = nonEmptyText(object, u"channelId");
    if (!channelId)
        return std::nullopt;
    return VoiceChannelState{*channelId,
                             recordsFromJson<VoiceParticipant>(object.value(u"participants"))};
}

std::optional<JoinVoiceResponse> JoinVoiceResponse::fromJson(const QJsonValue& value,
                                                             VoiceScope scope) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> token = nonEmptyText(object, u"token");
    const std::optional<QString> url = nonEmptyText(object, u"url");
    if (!token || !url)
        return std::nullopt;
    // The values are matched to members by position: token and url are both strings, so swapping
    // them or reordering the struct would still compile. The fallback for screen sharing comes
    // from the scope, not from the member's own default of true, so a conversation whose answer
    // omits the field gets false.
    return JoinVoiceResponse{*token, *url,
                             recordsFromJson<VoiceParticipant>(object.value(u"participants")),
                             flag(object, u"canPublishMicrophone", true),
                             flag(object, u"canShareScreen", scope == VoiceScope::Channel)};
}

std::optional<VoiceStateChange> VoiceStateChange::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    VoiceStateChange change;
    // The comparison is case-sensitive, and a missing or non-text action reads as an empty string,
    // which counts as leaving.
    change.joined = object.value(u"action").toString() == u"joined";
    change.channelId = object.value(u"channelId").toString();
    change.conversationId = object.value(u"conversationId").toString();
    change.userId = object.value(u"userId").toString();
    // One room id is enough: user "u1" with only conversation "c1" passes and leaves channelId
    // empty.
    if (change.userId.isEmpty() || (change.channelId.isEmpty() && change.conversationId.isEmpty()))
        return std::nullopt;
    // The name stays unset when the event gives none; participant() puts the user id in its place.
    change.displayName = nonEmptyText(object, u"displayName");
    change.avatarUrl = optionalText(object, u"avatarUrl");
    return change;
}

// Does not look at `joined`, so a leave event would yield a participant just the same; check the
// flag first.
VoiceParticipant VoiceStateChange::participant() const {
    VoiceParticipant participant;
    participant.userId = userId;
    participant.displayName = displayName.value_or(userId);
    participant.avatarUrl = avatarUrl;
    return participant;
}

std::optional<VoicePing> VoicePing::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> conversationId = nonEmptyText(object, u"conversationId");
    if (!conversationId)
        return std::nullopt;
    return VoicePing{*conversationId, optionalText(object, u"conversationName"),
                     nonEmptyText(object, u"actorUserId"),
                     optionalText(object, u"actorDisplayName")};
}

std::optional<VoiceMoveRequest> VoiceMoveRequest::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> from = nonEmptyText(object, u"fromChannelId");
    const std::optional<QString> to = nonEmptyText(object, u"toChannelId");
    // The two ids are not compared, so a move to the same channel passes.
    if (!from || !to)
        return std::nullopt;
    return VoiceMoveRequest{*from, *to};
}

} // namespace records
} // namespace parlevo::core
