#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace parlevo::core {
inline namespace records {

// Which kind of room a voice session is in.
enum class VoiceScope { Channel, Conversation };

// One person in a voice room or in a room's snapshot.
struct VoiceParticipant {
    QString userId;
    // The user id when the source names nobody.
    QString displayName;
    std::optional<QString> avatarUrl;
    bool isMuted = false;
    bool isSpeaking = false;
    bool isScreenSharing = false;
    std::optional<QString> screenShareLabel;

    // From the service's `userId`, `displayName`, `avatarUrl`; the service
    // knows nothing of the media room, so every flag starts false. None
    // without a user id.
    static std::optional<VoiceParticipant> fromJson(const QJsonValue& value);
    bool operator==(const VoiceParticipant&) const = default;
};

// Who is in one voice channel (an element of GET /servers/{serverId}/voice-state).
struct VoiceChannelState {
    QString channelId;
    QList<VoiceParticipant> participants;

    // None without a channel id.
    static std::optional<VoiceChannelState> fromJson(const QJsonValue& value);
    bool operator==(const VoiceChannelState&) const = default;
};

// The answer of both voice join endpoints.
struct JoinVoiceResponse {
    QString token;
    QString url;
    QList<VoiceParticipant> participants;
    bool canPublishMicrophone = true;
    bool canShareScreen = true;

    // None without a token and a media server address. A missing microphone
    // right means allowed; a missing screen right means allowed in a channel
    // and not in a conversation.
    static std::optional<JoinVoiceResponse> fromJson(const QJsonValue& value, VoiceScope scope);
    bool operator==(const JoinVoiceResponse&) const = default;
};

// VoiceStateChanged and ConversationVoiceStateChanged.
struct VoiceStateChange {
    // Any action other than "joined" means the user left.
    bool joined = false;
    // One of the two is set: the room's channel or conversation.
    QString channelId;
    QString conversationId;
    QString userId;
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;

    // None without a user id and a room id.
    static std::optional<VoiceStateChange> fromJson(const QJsonValue& value);
    // The person who joined, all flags false.
    VoiceParticipant participant() const;
    bool operator==(const VoiceStateChange&) const = default;
};

// ConversationVoicePingReceived: someone started or pinged a call.
struct VoicePing {
    QString conversationId;
    std::optional<QString> conversationName;
    std::optional<QString> actorUserId;
    std::optional<QString> actorDisplayName;

    // None without a conversation id.
    static std::optional<VoicePing> fromJson(const QJsonValue& value);
    bool operator==(const VoicePing&) const = default;
};

// VoiceChannelMoveRequested: a moderator moved the signed-in user.
struct VoiceMoveRequest {
    QString fromChannelId;
    QString toChannelId;

    // None without both channel ids.
    static std::optional<VoiceMoveRequest> fromJson(const QJsonValue& value);
    bool operator==(const VoiceMoveRequest&) const = default;
};

} // namespace records
} // namespace parlevo::core
