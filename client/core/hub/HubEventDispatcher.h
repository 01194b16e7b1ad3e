#pragma once

#include "client/core/hub/HubEvents.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

namespace parlevo::core {

class HubClient;
class RealtimeStore;
class StoredSession;
class SessionStore;

// Turns every hub event into a typed signal. Each payload is read once into
// its event record (HubEvents.h); a payload that lacks what the receivers
// need is dropped whole, with a log line, instead of half-applied. The core's
// own handling runs first: typing goes to the realtime store and expires,
// the loss of a server leaves its hub group, a revoked platform access signs
// out.
class HubEventDispatcher : public QObject {
    Q_OBJECT

public:
    struct Options {
        int typingExpiryMs = 3000;
    };

    HubEventDispatcher(HubClient& hub, RealtimeStore& realtime, SessionStore& session,
                       StoredSession& storage, Options options, QObject* parent = nullptr);
    HubEventDispatcher(HubClient& hub, RealtimeStore& realtime, SessionStore& session,
                       StoredSession& storage, QObject* parent = nullptr);

    // The names of the events understood, as the service spells them.
    static QStringList eventNames();
    // The name is matched without regard to case, as SignalR does.
    void dispatch(const QString& received, const QJsonArray& arguments);

signals:
    // Channel messages (NewMessage, MessageUpdated, MessageReactionUpdated,
    // MessageDeleted).
    void messageCreated(const core::Message& message);
    void messageUpdated(const core::Message& message);
    void reactionsUpdated(const core::MessageReactionsChange& change);
    void messageDeleted(const QString& channelId, const QString& messageId);

    // Conversation messages and conversations (ConversationMessageCreated,
    // …Updated, …ReactionUpdated, …Deleted, ConversationUpdated).
    void conversationMessageCreated(const core::Message& message);
    void conversationMessageUpdated(const core::Message& message);
    void conversationReactionsUpdated(const core::MessageReactionsChange& change);
    void conversationMessageDeleted(const QString& conversationId, const QString& messageId);
    void conversationUpdated(const QString& conversationId);

    // People (PresenceChanged, FriendPresenceChanged, UserProfileUpdated,
    // FriendshipUpdated, FriendshipRemoved, UserBlockUpdated).
    void presenceChanged(const core::PresenceChange& change);
    void friendPresenceChanged(const core::PresenceChange& change);
    void profileUpdated(const core::ProfileChange& change);
    void friendshipsChanged();
    // A FriendshipUpdated that names the direct conversation of the
    // friendship (after friendshipsChanged).
    void friendConversationChanged(const QString& conversationId);
    void friendshipRemoved(const QString& userId);
    void blocksChanged();

    // Servers (ChannelLayoutChanged, ServerRolesChanged, ServerMembersChanged,
    // ServerUpdated). The server is one the user belongs to, or was.
    void serverStructureChanged(const QString& serverId, core::ServerStructurePart part);
    // The signed-in user no longer belongs to the server: ServerRemoved, or
    // an active ban of the user (ServerBanStateChanged).
    void serverLost(const QString& serverId);

    // Moderation (ServerMuteStateChanged, ServerTextMuteStateChanged — both
    // about the signed-in user — ServerTimeoutStateChanged,
    // ServerBanStateChanged).
    void serverMuteStateChanged(const core::ServerMuteState& state);
    void serverTextMuteStateChanged(const core::ServerTextMuteState& state);
    void memberTimeoutChanged(const core::MemberTimeoutState& state);
    void memberBanChanged(const core::MemberBanState& state);

    // Voice (VoiceStateChanged, ConversationVoiceStateChanged,
    // ConversationVoicePingReceived, VoiceChannelMoveRequested).
    void voiceStateChanged(const core::VoiceStateChange& change);
    void conversationVoiceStateChanged(const core::VoiceStateChange& change);
    void voicePingReceived(const core::VoicePing& ping);
    void voiceMoveRequested(const core::VoiceMoveRequest& request);

    // Notifications (NotificationCreated, NotificationCountsUpdated).
    void notificationCreated(const core::NotificationEntry& notification);
    void notificationCountsUpdated(const core::NotificationCounts& counts);

private:
    // Reads the payload and acts on it; false when it is malformed.
    using Handler = bool (*)(HubEventDispatcher& self, const QJsonValue& payload);
    static const QHash<QString, Handler>& handlers();
    // Lower-cased name -> the name as the service spells it.
    static const QHash<QString, QString>& namesByFoldedName();

    // Emits `signal` with the payload read as Event (which is, or derives
    // from, the signal's argument type).
    template <typename Event, typename Argument>
    bool relay(const QJsonValue& payload, void (HubEventDispatcher::*signal)(const Argument&));
    bool relayStructure(const QJsonValue& payload, ServerStructurePart part);

    void storeTyping(const TypingEntry& entry);
    void onServerBanState(const MemberBanState& state);
    void loseServer(const QString& serverId);
    void revokePlatformAccess();

    HubClient& m_hub;
    RealtimeStore& m_realtime;
    SessionStore& m_session;
    StoredSession& m_storage;
    Options m_options;
    // "key:userId" -> the timer that ends that typing entry.
    QHash<QString, QTimer*> m_typingTimers;
};

} // namespace parlevo::core
