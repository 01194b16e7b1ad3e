/*
 * Turns named hub events into typed signals, store updates and session actions. dispatch()
 * receives each event from HubClient, finds its handler in a static table and passes it the first
 * argument. Handlers parse that payload and mostly emit a signal; typing notices go to
 * RealtimeStore with an expiry timer, and losing a server or platform access also starts work on
 * the hub or the session. A handler returns false when its payload does not parse, and dispatch()
 * then logs the event and drops it.
 */
#include "client/core/hub/HubEventDispatcher.h"

#include "client/core/Logging.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"

#include <QTimer>

#include <utility>

namespace parlevo::core {
namespace {} // namespace

// Covers events that map to exactly one signal with one argument. Event is named by the caller,
// while Argument is deduced from the signal, so relay<PresenceEvent>(p, &D::presenceChanged)
// parses a PresenceEvent and emits it. The two types may differ as long as the parsed event
// converts to what the signal takes. Nothing is emitted when parsing fails.
template <typename Event, typename Argument>
bool HubEventDispatcher::relay(const QJsonValue& payload,
                               void (HubEventDispatcher::*signal)(const Argument&)) {
    const std::optional<Event> event = Event::fromJson(payload);
    if (!event)
        return false;
    emit(this->*signal)(*event);
    return true;
}

// Four events differ only in which part of a server changed, so they share one signal. It carries
// the server id and the part but no new data, so a listener has to get the changed content
// elsewhere.
bool HubEventDispatcher::relayStructure(const QJsonValue& payload, ServerStructurePart part) {
    const std::optional<ServerEvent> event = ServerEvent::fromJson(payload);
    if (!event)
        return false;
    emit serverStructureChanged(event->serverId, part);
    return true;
}

// The table is built on the first call and shared by all dispatchers, which is why handlers
// capture nothing and get the dispatcher as a parameter. To add an event, add one entry here:
// eventNames() and the case-insensitive lookup are both derived from these keys. A handler must
// return false only if it has done nothing, because dispatch() reports that as an ignored event.
const QHash<QString, HubEventDispatcher::Handler>& HubEventDispatcher::handlers() {
    using D = HubEventDispatcher;
    using P = const QJsonValue&;
    using Part = ServerStructurePart;
    static const QHash<QString, Handler> table{
        // Channel messages.
        {QStringLiteral("NewMessage"),
         [](D& d, P p) {
             return d.relay<ChannelMessageEvent>(p, &D::messageCreated);
         }},
        {QStringLiteral("MessageUpdated"),
         [](D& d, P p) {
             return d.relay<ChannelMessageEvent>(p, &D::messageUpdated);
         }},
        {QStringLiteral("MessageReactionUpdated"),
         [](D& d, P p) {
             return d.relay<ChannelReactionsEvent>(p, &D::reactionsUpdated);
         }},
        {QStringLiteral("MessageDeleted"),
         [](D& d, P p) {
             // Written out instead of using relay(), since the signal takes two ids and not the
             // parsed object.
             const std::optional<ChannelRemovalEvent> removal = ChannelRemovalEvent::fromJson(p);
             if (removal)
                 emit d.messageDeleted(removal->channelId, removal->messageId);
             return removal.has_value();
         }},
        {QStringLiteral("TypingStarted"),
         [](D& d, P p) {
             // No signal is emitted for typing; the notice goes into the realtime store, and
             // storeTyping() sees to its removal.
             const std::optional<ChannelTypingEvent> entry = ChannelTypingEvent::fromJson(p);
             if (entry)
                 d.storeTyping(*entry);
             return entry.has_value();
         }},

        // Conversations.
        {QStringLiteral("ConversationMessageCreated"),
         [](D& d, P p) {
             return d.relay<ConversationMessageEvent>(p, &D::conversationMessageCreated);
         }},
        {QStringLiteral("ConversationMessageUpdated"),
         [](D& d, P p) {
             return d.relay<ConversationMessageEvent>(p, &D::conversationMessageUpdated);
         }},
        {QStringLiteral("ConversationMessageReactionUpdated"),
         [](D& d, P p) {
             return d.relay<ConversationReactionsEvent>(p, &D::conversationReactionsUpdated);
         }},
        {QStringLiteral("ConversationMessageDeleted"),
         [](D& d, P p) {
             const std::optional<ConversationRemovalEvent> removal =
                 ConversationRemovalEvent::fromJson(p);
             if (removal)
                 emit d.conversationMessageDeleted(removal->conversationId, removal->messageId);
             return removal.has_value();
         }},
        {QStringLiteral("ConversationTypingStarted"),
         [](D& d, P p) {
             const std::optional<ConversationTypingEvent> entry =
                 ConversationTypingEvent::fromJson(p);
             if (entry)
                 d.storeTyping(*entry);
             return entry.has_value();
         }},
        {QStringLiteral("ConversationUpdated"),
         [](D& d, P p) {
             const std::optional<ConversationEvent> event = ConversationEvent::fromJson(p);
             if (event)
                 emit d.conversationUpdated(event->conversationId);
             return event.has_value();
         }},

        // People.
        {QStringLiteral("PresenceChanged"),
         [](D& d, P p) {
             return d.relay<PresenceEvent>(p, &D::presenceChanged);
         }},
        {QStringLiteral("FriendPresenceChanged"),
         [](D& d, P p) {
             return d.relay<PresenceEvent>(p, &D::friendPresenceChanged);
         }},
        {QStringLiteral("UserProfileUpdated"),
         [](D& d, P p) {
             return d.relay<ProfileChange>(p, &D::profileUpdated);
         }},
        {QStringLiteral("FriendshipUpdated"),
         [](D& d, P p) {
             // One event can give two signals. friendshipsChanged() goes out for any payload that
             // parses, and friendConversationChanged() follows only when the update names a direct
             // conversation.
             const std::optional<FriendshipUpdate> update = FriendshipUpdate::fromJson(p);
             if (!update)
                 return false;
             emit d.friendshipsChanged();
             if (update->directConversationId)
                 emit d.friendConversationChanged(*update->directConversationId);
             return true;
         }},
        {QStringLiteral("FriendshipRemoved"),
         [](D& d, P p) {
             const std::optional<FriendshipRemoval> removal = FriendshipRemoval::fromJson(p);
             if (removal)
                 emit d.friendshipRemoved(removal->userId);
             return removal.has_value();
         }},
        // Carries nothing the client reads.
        {QStringLiteral("UserBlockUpdated"),
         [](D& d, P) {
             emit d.blocksChanged();
             return true;
         }},

        // Servers.
        {QStringLiteral("ChannelLayoutChanged"),
         [](D& d, P p) {
             return d.relayStructure(p, Part::ChannelLayout);
         }},
        {QStringLiteral("ServerRolesChanged"),
         [](D& d, P p) {
             return d.relayStructure(p, Part::Roles);
         }},
        {QStringLiteral("ServerMembersChanged"),
         [](D& d, P p) {
             return d.relayStructure(p, Part::Members);
         }},
        {QStringLiteral("ServerUpdated"),
         [](D& d, P p) {
             return d.relayStructure(p, Part::Settings);
         }},
        {QStringLiteral("ServerRemoved"),
         [](D& d, P p) {
             const std::optional<ServerEvent> event = ServerEvent::fromJson(p);
             if (event)
                 d.loseServer(event->serverId);
             return event.has_value();
         }},
        // Signs out whatever it carries.
        {QStringLiteral("PlatformAccessRevoked"),
         [](D& d, P) {
             d.revokePlatformAccess();
             return true;
         }},

        // Moderation.
        {QStringLiteral("ServerMuteStateChanged"),
         [](D& d, P p) {
             return d.relay<ServerMuteState>(p, &D::serverMuteStateChanged);
         }},
        {QStringLiteral("ServerTextMuteStateChanged"),
         [](D& d, P p) {
             return d.relay<ServerTextMuteState>(p, &D::serverTextMuteStateChanged);
         }},
        {QStringLiteral("ServerTimeoutStateChanged"),
         [](D& d, P p) {
             return d.relay<TimeoutEvent>(p, &D::memberTimeoutChanged);
         }},
        {QStringLiteral("ServerBanStateChanged"),
         [](D& d, P p) {
             const std::optional<MemberBanState> state = MemberBanState::fromJson(p);
             if (!state)
                 return false;
             // Runs before the general signal, so when the ban hits the signed-in user,
             // serverLost() is emitted ahead of memberBanChanged().
             d.onServerBanState(*state);
             emit d.memberBanChanged(*state);
             return true;
         }},

        // Voice.
        {QStringLiteral("VoiceStateChanged"),
         [](D& d, P p) {
             return d.relay<ChannelVoiceStateEvent>(p, &D::voiceStateChanged);
         }},
        {QStringLiteral("ConversationVoiceStateChanged"),
         [](D& d, P p) {
             return d.relay<ConversationVoiceStateEvent>(p, &D::conversationVoiceStateChanged);
         }},
        {QStringLiteral("ConversationVoicePingReceived"),
         [](D& d, P p) {
             return d.relay<VoicePing>(p, &D::voicePingReceived);
         }},
        {QStringLiteral("VoiceChannelMoveRequested"),
         [](D& d, P p) {
             return d.relay<VoiceMoveRequest>(p, &D::voiceMoveRequested);
         }},

        // Notifications.
        {QStringLiteral("NotificationCreated"),
         [](D& d, P p) {
             return d.relay<NotificationEntry>(p, &D::notificationCreated);
         }},
        {QStringLiteral("NotificationCountsUpdated"),
         [](D& d, P p) {
             return d.relay<NotificationCounts>(p, &D::notificationCountsUpdated);
         }},
    };
    return table;
}

HubEventDispatcher::HubEventDispatcher(HubClient& hub, RealtimeStore& realtime,
                                       SessionStore& session, StoredSession& storage,
                                       Options options, QObject* parent)
    : QObject(parent)
    , m_hub(hub)
    , m_realtime(realtime)
    , m_session(session)
    , m_storage(storage)
    , m_options(options) {
    connect(&m_hub, &HubClient::eventReceived, this, &HubEventDispatcher::dispatch);
}

HubEventDispatcher::HubEventDispatcher(HubClient& hub, RealtimeStore& realtime,
                                       SessionStore& session, StoredSession& storage,
                                       QObject* parent)
    : HubEventDispatcher(hub, realtime, session, storage, Options{}, parent) {}

// Maps the lower-case form of each name to its spelling in the table, for example "newmessage" to
// "NewMessage". It is built once from handlers(), so table names must differ by more than case;
// otherwise one would replace the other here.
const QHash<QString, QString>& HubEventDispatcher::namesByFoldedName() {
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> folded;
        for (auto it = handlers().cbegin(); it != handlers().cend(); ++it)
            folded.insert(it.key().toLower(), it.key());
        return folded;
    }();
    return names;
}

QStringList HubEventDispatcher::eventNames() {
    QStringList names = handlers().keys();
    // QHash gives its keys in no fixed order, so sorting makes the result the same on each call.
    names.sort();
    return names;
}

void HubEventDispatcher::dispatch(const QString& received, const QJsonArray& arguments) {
    // SignalR peers match method names whatever their case; the exact
    // spelling is the usual one and costs a single lookup.
    auto handler = handlers().constFind(received);
    // The second lookup runs only when the exact spelling missed. "NEWMESSAGE" folds to
    // "newmessage" and finds the handler of "NewMessage"; a name unknown in any case yields an
    // empty string, which is no key of the table, so the iterator stays at the end.
    if (handler == handlers().constEnd())
        handler = handlers().constFind(namesByFoldedName().value(received.toLower()));
    if (handler == handlers().constEnd()) {
        // The name comes from the peer and can be of any length, so at most 64 characters of it
        // reach the log.
        qCDebug(lcHubEvents).noquote() << "[signalr] Unknown event ignored:" << received.left(64);
        return;
    }
    // Arguments after the first are not read. An event without arguments passes a null value,
    // which is enough for handlers that ignore their payload, such as the one for
    // UserBlockUpdated.
    const QJsonValue payload = arguments.isEmpty() ? QJsonValue() : arguments.first();
    if (!(*handler)(*this, payload))
        qCDebug(lcHubEvents).noquote() << "[signalr] Malformed event ignored:" << handler.key();
}

// Stores the notice and keeps one timer for each pair of place and user, so two people typing in
// the same channel expire independently. Channel c1 and user u7, for instance, share the timer key
// "c1:u7". Both kinds of typing event end up here.
void HubEventDispatcher::storeTyping(const TypingEntry& entry) {
    // The entry's channel id is its key: a channel's, or a conversation's.
    const QString& key = entry.channelId;
    m_realtime.setTyping(key, entry);
    const QString timerKey = key + u':' + entry.userId;
    // Looking up a new key inserts a null pointer, and the reference lets the new timer be written
    // straight into the map. For a known key it yields the running timer.
    QTimer*& timer = m_typingTimers[timerKey];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        // Key and user id are captured as copies, because entry is only a reference and is not
        // valid any more when the timer fires.
        connect(timer, &QTimer::timeout, this, [this, key, timerKey, userId = entry.userId] {
            m_realtime.clearTyping(key, userId);
            // Taking the timer out of the map makes the next notice create a new one instead of
            // finding a pointer to a deleted object. deleteLater() is needed because this code
            // runs inside the timer's own timeout signal.
            if (QTimer* done = m_typingTimers.take(timerKey))
                done->deleteLater();
        });
    }
    // A repeated notice starts the wait again.
    timer->start(m_options.typingExpiryMs);
}

// Reacts only to an active ban of the signed-in user; a ban of another member or a lifted ban
// leaves the server in place. The empty check keeps an event with an empty user id from matching
// when no user id is stored.
void HubEventDispatcher::onServerBanState(const MemberBanState& state) {
    const QString currentUser = m_storage.userId();
    if (!currentUser.isEmpty() && state.userId == currentUser && state.isActive)
        loseServer(state.serverId);
}

// Reached both when a server is removed and when the current user is banned from it. Repeats are
// not filtered, so if both events arrive, serverLost() is emitted twice for the same id and
// listeners must cope with a server they have already dropped. The signal does not wait for the
// group to be left.
void HubEventDispatcher::loseServer(const QString& serverId) {
    // The hub group is left here; the stores that list the server listen
    // for serverLost.
    fireAndForget(m_hub.leaveServer(serverId), lcHubEvents,
                  "[signalr] leaving a lost server's group");
    emit serverLost(serverId);
}

// Only starts the sign-out and returns without waiting for it, so events that arrive in the
// meantime are still dispatched.
void HubEventDispatcher::revokePlatformAccess() {
    fireAndForget(m_session.logout(), lcHubEvents,
                  "[signalr] signing out after access was revoked");
}

} // namespace parlevo::core
