#pragma once

#include "client/core/records/MessageRecords.h"
#include "client/core/records/NotificationRecords.h"
#include "client/core/records/RecordFields.h"
#include "client/core/records/ServerRecords.h"
#include "client/core/records/UserRecords.h"
#include "client/core/records/VoiceRecords.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>

namespace parlevo::core {

// The payloads of hub events, each read once by a validating fromJson that
// returns none when the payload lacks what the event's receivers need, so a
// malformed event is dropped whole instead of half-applied. Fields a payload
// carries beyond those are ignored. Most events carry a record the REST
// answers share; the structs here add what the event itself must name.

// Which timeline an event is about.
enum class Timeline { Channel, Conversation };

// A record of a channel or a conversation timeline (Message,
// MessageReactionsChange, MessageRemoval), from an event that must name that
// timeline: a channel event without a channel id has nowhere to go even when
// the record itself would accept a conversation id instead.
template <typename Record, Timeline scope>
struct TimelineEvent : Record {
    static std::optional<TimelineEvent> fromJson(const QJsonValue& value) {
        std::optional<Record> record = Record::fromJson(value);
        if (!record ||
            (scope == Timeline::Channel ? record->channelId : record->conversationId).isEmpty())
            return std::nullopt;
        return TimelineEvent{std::move(*record)};
    }
};

// NewMessage, MessageUpdated; ConversationMessageCreated, …Updated.
using ChannelMessageEvent = TimelineEvent<Message, Timeline::Channel>;
using ConversationMessageEvent = TimelineEvent<Message, Timeline::Conversation>;
// MessageReactionUpdated; ConversationMessageReactionUpdated.
using ChannelReactionsEvent = TimelineEvent<MessageReactionsChange, Timeline::Channel>;
using ConversationReactionsEvent = TimelineEvent<MessageReactionsChange, Timeline::Conversation>;
// MessageDeleted; ConversationMessageDeleted.
using ChannelRemovalEvent = TimelineEvent<MessageRemoval, Timeline::Channel>;
using ConversationRemovalEvent = TimelineEvent<MessageRemoval, Timeline::Conversation>;

// TypingStarted; ConversationTypingStarted (the entry's `channelId` then
// holds the conversation id).
template <Timeline scope>
struct TypingEvent : TypingEntry {
    static std::optional<TypingEvent> fromJson(const QJsonValue& value) {
        std::optional<TypingEntry> entry = TypingEntry::fromJson(
            value, scope == Timeline::Channel ? u"channelId" : u"conversationId");
        if (!entry)
            return std::nullopt;
        return TypingEvent{std::move(*entry)};
    }
};

using ChannelTypingEvent = TypingEvent<Timeline::Channel>;
using ConversationTypingEvent = TypingEvent<Timeline::Conversation>;

// PresenceChanged and FriendPresenceChanged. Unlike a presence inside a
// record, the event must name a status: one left out would show the person
// offline on a guess.
struct PresenceEvent : PresenceChange {
    static std::optional<PresenceEvent> fromJson(const QJsonValue& value);
};

// VoiceStateChanged; ConversationVoiceStateChanged. The action must be named
// (any but "joined" reads as left) and so must the event's own room.
template <Timeline scope>
struct VoiceStateEvent : VoiceStateChange {
    static std::optional<VoiceStateEvent> fromJson(const QJsonValue& value) {
        if (!nonEmptyText(value.toObject(), u"action"))
            return std::nullopt;
        std::optional<VoiceStateChange> change = VoiceStateChange::fromJson(value);
        if (!change ||
            (scope == Timeline::Channel ? change->channelId : change->conversationId).isEmpty())
            return std::nullopt;
        return VoiceStateEvent{std::move(*change)};
    }
};

using ChannelVoiceStateEvent = VoiceStateEvent<Timeline::Channel>;
using ConversationVoiceStateEvent = VoiceStateEvent<Timeline::Conversation>;

// ServerTimeoutStateChanged: the end of the timeout must be sent, as a time
// or as null for "not timed out"; a payload without it would lift a timeout
// on a guess.
struct TimeoutEvent : MemberTimeoutState {
    static std::optional<TimeoutEvent> fromJson(const QJsonValue& value);
};

// What a server event says changed; the server's structure (channels,
// roles, members, settings) is fetched again for any of them.
enum class ServerStructurePart { ChannelLayout, Roles, Members, Settings };

// ChannelLayoutChanged, ServerRolesChanged, ServerMembersChanged,
// ServerUpdated and ServerRemoved: they name the server and nothing else.
struct ServerEvent {
    QString serverId;

    // None without a server id.
    static std::optional<ServerEvent> fromJson(const QJsonValue& value);
    bool operator==(const ServerEvent&) const = default;
};

// FriendshipRemoved: the person is no longer a friend (or a request with
// them is gone).
struct FriendshipRemoval {
    QString userId;

    // None without a user id.
    static std::optional<FriendshipRemoval> fromJson(const QJsonValue& value);
    bool operator==(const FriendshipRemoval&) const = default;
};

// ConversationUpdated: the conversation's summary is out of date.
struct ConversationEvent {
    QString conversationId;

    // None without a conversation id.
    static std::optional<ConversationEvent> fromJson(const QJsonValue& value);
    bool operator==(const ConversationEvent&) const = default;
};

// FriendshipUpdated: some friendship or request changed; the overview is
// read again. Any object will do; the direct conversation of a friendship,
// when the event names one, is read again too.
struct FriendshipUpdate {
    std::optional<QString> directConversationId;

    // None unless the payload is an object.
    static std::optional<FriendshipUpdate> fromJson(const QJsonValue& value);
    bool operator==(const FriendshipUpdate&) const = default;
};

} // namespace parlevo::core
