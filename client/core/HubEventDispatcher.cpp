/*
 * Receives the events that HubClient reports and turns them into store updates, session actions
 * and signals. A static table maps each event name to the payload fields it must carry and the
 * handler to run; dispatch() finds the row, checks the payload, runs the handler and then emits
 * eventDispatched. Typing events go into RealtimeStore, with one timer per key and user to clear
 * them again. Losing a server or platform access starts a task whose outcome is not waited for.
 * Hub, stores and storage are held by reference and must outlive the dispatcher.
 */
#include "client/core/HubEventDispatcher.h"

#include "client/core/ApiError.h"
#include "client/core/HubClient.h"
#include "client/core/Logging.h"
#include "client/core/RealtimeStore.h"
#include "client/core/SessionStorage.h"
#include "client/core/SessionStore.h"

#include <QTimer>

#include <initializer_list>
#include <utility>

namespace parlevo::core {
namespace {

// Text demands a non-empty string, while TextOrNull also takes an empty string or an explicit
// null.
enum class Field { Text, TextOrNull, Flag, List };

struct FieldRule {
    const char* name;
    Field kind;
};

// Fields without a rule are not looked at, and an empty rule list accepts every object. A missing
// key reads as undefined, which is neither string nor null, so it fails even TextOrNull:
// {"timedOutUntil": null} passes that rule, {} does not.
bool accepts(const QJsonObject& payload, const QList<FieldRule>& rules) {
    for (const FieldRule& rule : rules) {
        const QJsonValue value = payload.value(QLatin1String(rule.name));
        switch (rule.kind) {
        case Field::Text:
            if (!value.isString() || value.toString().isEmpty())
                return false;
            break;
        case Field::TextOrNull:
            if (!value.isString() && !value.isNull())
                return false;
            break;
        case Field::Flag:
            if (!value.isBool())
                return false;
            break;
        case Field::List:
            if (!value.isArray())
                return false;
            break;
        }
    }
    return true;
}

// Lets a caller start a task and drop it. The task is taken by value so that the coroutine frame
// keeps it alive across the await. ApiError and SessionEnded end here; other exception types are
// not caught.
QCoro::Task<> ignoringFailures(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const ApiError&) {
    } catch (const SessionEnded&) {
    }
}

} // namespace

struct HubEventDispatcher::Binding {
    // False for the events whose payload nothing reads.
    bool readsPayload = true;
    QList<FieldRule> fields;
    // A row that names no handler gets this one, so its event is still checked, logged and
    // announced through eventDispatched.
    Handler handler = &HubEventDispatcher::awaitingStore;
};

// The table is built once, on first use. A row with {true, {}} still demands an object as first
// argument, while {false, {}} lets the event through whatever it carries. A handler that starts
// reading another field needs that field added to its row, or payloads without it would still
// reach the handler.
const QHash<QString, HubEventDispatcher::Binding>& HubEventDispatcher::bindings() {
    using F = Field;
    using D = HubEventDispatcher;
    static const QHash<QString, Binding> table{
        {QStringLiteral("NewMessage"), {true, {{"id", F::Text}, {"channelId", F::Text}}}},
        {QStringLiteral("MessageUpdated"), {true, {{"id", F::Text}, {"channelId", F::Text}}}},
        {QStringLiteral("MessageReactionUpdated"),
         {true, {{"channelId", F::Text}, {"messageId", F::Text}, {"reactions", F::List}}}},
        {QStringLiteral("MessageDeleted"),
         {true, {{"messageId", F::Text}, {"channelId", F::Text}}}},
        {QStringLiteral("TypingStarted"),
         {true, {{"channelId", F::Text}, {"userId", F::Text}}, &D::onTypingStarted}},
        {QStringLiteral("PresenceChanged"), {true, {{"userId", F::Text}, {"status", F::Text}}}},
        {QStringLiteral("FriendPresenceChanged"),
         {true, {{"userId", F::Text}, {"status", F::Text}}}},
        {QStringLiteral("UserProfileUpdated"), {true, {{"userId", F::Text}}}},
        {QStringLiteral("FriendshipUpdated"), {true, {}}},
        {QStringLiteral("FriendshipRemoved"), {true, {{"userId", F::Text}}}},
        {QStringLiteral("UserBlockUpdated"), {false, {}}},
        {QStringLiteral("ChannelLayoutChanged"), {true, {{"serverId", F::Text}}}},
        {QStringLiteral("ServerRolesChanged"), {true, {{"serverId", F::Text}}}},
        {QStringLiteral("ServerMembersChanged"), {true, {{"serverId", F::Text}}}},
        {QStringLiteral("ServerUpdated"), {true, {{"serverId", F::Text}}}},
        {QStringLiteral("ServerRemoved"), {true, {{"serverId", F::Text}}, &D::onServerRemoved}},
        {QStringLiteral("PlatformAccessRevoked"), {false, {}, &D::onPlatformAccessRevoked}},
        {QStringLiteral("ServerMuteStateChanged"),
         {true, {{"serverId", F::Text}, {"isMuted", F::Flag}}}},
        {QStringLiteral("VoiceChannelMoveRequested"),
         {true, {{"fromChannelId", F::Text}, {"toChannelId", F::Text}}}},
        {QStringLiteral("ServerTextMuteStateChanged"),
         {true, {{"serverId", F::Text}, {"isTextMuted", F::Flag}}}},
        {QStringLiteral("ServerTimeoutStateChanged"),
         {true, {{"serverId", F::Text}, {"userId", F::Text}, {"timedOutUntil", F::TextOrNull}}}},
        {QStringLiteral("ServerBanStateChanged"),
         {true,
          {{"serverId", F::Text}, {"userId", F::Text}, {"isActive", F::Flag}},
          &D::onServerBanStateChanged}},
        {QStringLiteral("NotificationCreated"), {true, {{"id", F::Text}}}},
        {QStringLiteral("NotificationCountsUpdated"), {true, {}}},
        {QStringLiteral("ConversationUpdated"), {true, {{"conversationId", F::Text}}}},
        {QStringLiteral("ConversationMessageCreated"),
         {true, {{"id", F::Text}, {"conversationId", F::Text}}}},
        {QStringLiteral("ConversationMessageUpdated"),
         {true, {{"id", F::Text}, {"conversationId", F::Text}}}},
        {QStringLiteral("ConversationMessageReactionUpdated"),
         {true, {{"conversationId", F::Text}, {"messageId", F::Text}, {"reactions", F::List}}}},
        {QStringLiteral("ConversationMessageDeleted"),
         {true, {{"conversationId", F::Text}, {"messageId", F::Text}}}},
        {QStringLiteral("ConversationTypingStarted"),
         {true,
          {{"conversationId", F::Text}, {"userId", F::Text}},
          &D::onConversationTypingStarted}},
        {QStringLiteral("VoiceStateChanged"),
         {true, {{"action", F::Text}, {"channelId", F::Text}, {"userId", F::Text}}}},
        {QStringLiteral("ConversationVoiceStateChanged"),
         {true, {{"action", F::Text}, {"conversationId", F::Text}, {"userId", F::Text}}}},
        {QStringLiteral("ConversationVoicePingReceived"), {true, {{"conversationId", F::Text}}}},
    };
    return table;
}

HubEventDispatcher::HubEventDispatcher(HubClient& hub, RealtimeStore& realtime,
                                       SessionStore& session, SessionStorage& storage,
                                       Options options, QObject* parent)
    : QObject(parent)
    , m_hub(hub)
    , m_realtime(realtime)
    , m_session(session)
    , m_storage(storage)
    , m_options(options) {
    connect(&m_hub, &HubClient::eventReceived, this, &HubEventDispatcher::dispatch);
}

// Runs with the default options, so a typing entry expires after 3000 ms.
HubEventDispatcher::HubEventDispatcher(HubClient& hub, RealtimeStore& realtime,
                                       SessionStore& session, SessionStorage& storage,
                                       QObject* parent)
    : HubEventDispatcher(hub, realtime, session, storage, Options{}, parent) {}

// Derived once from bindings(). Two bound names differing only in case would fold to one key and
// the later insert would replace the earlier, so names in the table must differ by more than case.
const QHash<QString, QString>& HubEventDispatcher::namesByFoldedName() {
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> folded;
        for (auto it = bindings().cbegin(); it != bindings().cend(); ++it)
            folded.insert(it.key().toLower(), it.key());
        return folded;
    }();
    return names;
}

QStringList HubEventDispatcher::eventNames() {
    QStringList names = bindings().keys();
    // QHash returns its keys in no defined order, so the list is sorted to make it stable.
    names.sort();
    return names;
}

void HubEventDispatcher::dispatch(const QString& received, const QJsonArray& arguments) {
    // SignalR peers match method names whatever their case; the exact
    // spelling is the usual one and costs a single lookup.
    QString name = received;
    auto binding = bindings().constFind(name);
    if (binding == bindings().constEnd()) {
        // A received "newmessage" comes back as "NewMessage", the spelling used from here on.
        // Without a match value() gives a default QString, which is no key in the table, so the
        // second lookup ends at constEnd() too.
        name = namesByFoldedName().value(received.toLower());
        binding = bindings().constFind(name);
    }
    if (binding == bindings().constEnd()) {
        qCDebug(lcHubEvents).noquote() << "[signalr] Unknown event ignored:" << received.left(64);
        return;
    }
    // Only the first argument is used; any further ones are ignored.
    const QJsonValue first = arguments.isEmpty() ? QJsonValue() : arguments.first();
    if (binding->readsPayload &&
        (!first.isObject() || !accepts(first.toObject(), binding->fields))) {
        qCDebug(lcHubEvents).noquote() << "[signalr] Malformed event ignored:" << name;
        return;
    }
    // Must be set before the handler runs, because awaitingStore() reads it.
    m_current = name;
    // For an event whose payload is not read, a first argument that is missing or not an object
    // becomes an empty object here.
    const QJsonObject payload = first.toObject();
    (this->*(binding->handler))(payload);
    emit eventDispatched(name, payload);
}

void HubEventDispatcher::awaitingStore(const QJsonObject&) {
    qCDebug(lcHubEvents).noquote() << "[signalr] Event not applied yet:" << m_current;
}

void HubEventDispatcher::onTypingStarted(const QJsonObject& payload) {
    storeTyping(payload.value(QStringLiteral("channelId")).toString(), payload,
                QStringLiteral("channelId"));
}

void HubEventDispatcher::onConversationTypingStarted(const QJsonObject& payload) {
    storeTyping(payload.value(QStringLiteral("conversationId")).toString(), payload,
                QStringLiteral("conversationId"));
}

// Stores the typing entry under the channel or conversation id and starts its expiry. Each further
// event for the same pair starts the wait again: with 3000 ms, events at 0 and 2000 ms clear the
// entry at 5000 ms, not at 3000.
void HubEventDispatcher::storeTyping(const QString& key, const QJsonObject& payload,
                                     const QString& keyField) {
    const std::optional<TypingEntry> entry = TypingEntry::fromJson(payload, keyField);
    if (!entry)
        return;
    m_realtime.setTyping(key, *entry);
    // Channel "c1" and user "u1" give "c1:u1", so several people typing in one place expire
    // independently.
    const QString timerKey = key + u':' + entry->userId;
    // Deleting the earlier timer cancels its timeout, which would otherwise clear the renewed
    // entry too soon. take() gives null when there is none, and deleting null does nothing.
    delete m_typingTimers.take(timerKey);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, key, timerKey, userId = entry->userId] {
        m_realtime.clearTyping(key, userId);
        // The timer is still emitting its signal at this point, so it is removed from the hash at
        // once but destroyed later, from the event loop.
        if (QTimer* done = m_typingTimers.take(timerKey))
            done->deleteLater();
    });
    m_typingTimers.insert(timerKey, timer);
    timer->start(m_options.typingExpiryMs);
}

void HubEventDispatcher::onServerRemoved(const QJsonObject& payload) {
    removeServer(payload.value(QStringLiteral("serverId")).toString());
}

// Acts only when the signed-in user's own ban becomes active. A ban on somebody else, a lifted ban
// (isActive false) or a missing stored user id leaves the server in place.
void HubEventDispatcher::onServerBanStateChanged(const QJsonObject& payload) {
    const QString currentUser = m_storage.userId();
    if (currentUser.isEmpty() ||
        payload.value(QStringLiteral("userId")).toString() != currentUser ||
        !payload.value(QStringLiteral("isActive")).toBool())
        return;
    removeServer(payload.value(QStringLiteral("serverId")).toString());
}

// Shared by removal and ban. The leave call is started but not awaited, so serverLost goes out
// without waiting for the hub to answer.
void HubEventDispatcher::removeServer(const QString& serverId) {
    // The hub group is left here; the stores that list the server listen
    // for serverLost.
    ignoringFailures(m_hub.leaveServer(serverId));
    emit serverLost(serverId);
}

// The payload is unused. Logout is only started here, so eventDispatched may be emitted before it
// has finished.
void HubEventDispatcher::onPlatformAccessRevoked(const QJsonObject&) {
    ignoringFailures(m_session.logout());
}

} // namespace parlevo::core
