// Hub frames parsed and dispatched per second, on one core: the typed
// dispatch beside the name-and-object dispatch it replaced, on the same
// frames in the same run.

#include "client/core/Logging.h"
#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiError.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/hub/HubProtocol.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"
#include "client/core/session/WindowSessionStorage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <variant>

using namespace parlevo::core;

namespace {

// The baseline: the dispatcher as it was before events were typed. Each
// payload is checked against a table of the fields its handler reads, the
// core's handlers run on the raw object, and every event goes out as its
// name and object for the feature stores to match again. Kept as it was
// (typing entries now come from the record of the same name).
class NameAndObjectDispatcher : public QObject {
    Q_OBJECT

public:
    // Only references are kept, so the hub, the stores and the session must outlive the
    // dispatcher.
    NameAndObjectDispatcher(HubClient& hub, RealtimeStore& realtime, SessionStore& session,
                            StoredSession& storage)
        : m_hub(hub)
        , m_realtime(realtime)
        , m_session(session)
        , m_storage(storage) {}

    // Finds the binding for a name, checks the first argument against its field rules, runs the
    // handler and then emits the event. An unknown name or a malformed payload is logged and
    // dropped before any handler runs. Arguments after the first are ignored.
    void dispatch(const QString& received, const QJsonArray& arguments) {
        QString name = received;
        auto binding = bindings().constFind(name);
        if (binding == bindings().constEnd()) {
            // The exact spelling is tried first, so the lower-case copy is made only on a miss.
            // "presencechanged" becomes "PresenceChanged" here, and listeners then see the table's
            // spelling. An unknown name gives an empty string, which is no key in the table, so
            // the second lookup fails as well.
            name = namesByFoldedName().value(received.toLower());
            binding = bindings().constFind(name);
        }
        if (binding == bindings().constEnd()) {
            // The name comes from the received frame, so its length is capped before it reaches
            // the log.
            qCDebug(lcHubEvents).noquote()
                << "[signalr] Unknown event ignored:" << received.left(64);
            return;
        }
        // An event without arguments gets a null value here. That fails the object test below for
        // bindings that read a payload and passes for those that do not.
        const QJsonValue first = arguments.isEmpty() ? QJsonValue() : arguments.first();
        if (binding->readsPayload &&
            (!first.isObject() || !accepts(first.toObject(), binding->fields))) {
            qCDebug(lcHubEvents).noquote() << "[signalr] Malformed event ignored:" << name;
            return;
        }
        // Handlers receive only the payload, so the name is kept here for awaitingStore to log.
        m_current = name;
        // For a binding that reads no payload the argument may be missing or of another type;
        // toObject() then gives an empty object.
        const QJsonObject payload = first.toObject();
        (this->*(binding->handler))(payload);
        // Emitted after the handler, so a listener sees the typing store and the hub as the
        // handler left them. Events whose handler is awaitingStore are emitted too.
        emit eventDispatched(name, payload);
    }

signals:
    void eventDispatched(const QString& name, const QJsonObject& payload);
    void serverLost(const QString& serverId);

private:
    // Text must be a non-empty string. TextOrNull also takes an empty string or an explicit null,
    // but the key must be present. Flag takes a JSON boolean only, not 0 or 1, and List takes an
    // array of whatever content.
    enum class Field { Text, TextOrNull, Flag, List };
    struct FieldRule {
        const char* name;
        Field kind;
    };
    using Handler = void (NameAndObjectDispatcher::*)(const QJsonObject& payload);
    // Table entries are aggregates and may stop early: one that names no handler gets
    // awaitingStore, which only logs. The member order therefore has to match the order used in
    // bindings().
    struct Binding {
        bool readsPayload = true;
        QList<FieldRule> fields;
        Handler handler = &NameAndObjectDispatcher::awaitingStore;
    };

    // A missing key reads as an undefined value, which is neither string, null, boolean nor array,
    // so it fails under each kind. Fields without a rule are ignored, and an empty rule list
    // accepts whatever object comes.
    static bool accepts(const QJsonObject& payload, const QList<FieldRule>& rules) {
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

    static const QHash<QString, Binding>& bindings() {
        using F = Field;
        using D = NameAndObjectDispatcher;
        // Built once on the first call and never changed, so the iterators that dispatch holds
        // stay valid. Each entry gives whether a payload is read, its field rules and, where the
        // core acts itself, a handler. FriendshipUpdated has no rules but still needs an object,
        // while UserBlockUpdated accepts a frame without arguments.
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
             {true,
              {{"serverId", F::Text}, {"userId", F::Text}, {"timedOutUntil", F::TextOrNull}}}},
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
            {QStringLiteral("ConversationVoicePingReceived"),
             {true, {{"conversationId", F::Text}}}},
        };
        return table;
    }

    // Derived from the table, so a new binding gets its case-insensitive lookup without a second
    // entry. Two names differing only in case would overwrite each other here; the table has none.
    static const QHash<QString, QString>& namesByFoldedName() {
        static const QHash<QString, QString> names = [] {
            QHash<QString, QString> folded;
            for (auto it = bindings().cbegin(); it != bindings().cend(); ++it)
                folded.insert(it.key().toLower(), it.key());
            return folded;
        }();
        return names;
    }

    void awaitingStore(const QJsonObject&) {
        qCDebug(lcHubEvents).noquote() << "[signalr] Event not applied yet:" << m_current;
    }

    void onTypingStarted(const QJsonObject& payload) {
        storeTyping(payload.value(QStringLiteral("channelId")).toString(), payload, u"channelId");
    }

    void onConversationTypingStarted(const QJsonObject& payload) {
        storeTyping(payload.value(QStringLiteral("conversationId")).toString(), payload,
                    u"conversationId");
    }

    // Records that a user is typing and starts a three-second expiry. A repeated event for the
    // same user and key replaces the timer, so the entry lasts until three seconds after the
    // latest one. A payload that does not convert to an entry changes nothing.
    void storeTyping(const QString& key, const QJsonObject& payload, QStringView keyField) {
        const std::optional<TypingEntry> entry = TypingEntry::fromJson(payload, keyField);
        if (!entry)
            return;
        m_realtime.setTyping(key, *entry);
        // The user id is part of the key, so "channel-1:user-5" and "channel-1:user-9" expire
        // independently.
        const QString timerKey = key + u':' + entry->userId;
        // take() gives a null pointer when no timer exists, and deleting that does nothing.
        // Deleting an older timer also cancels its timeout, which would otherwise clear the
        // renewed entry too early.
        delete m_typingTimers.take(timerKey);
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        // The lambda runs long after this call has returned, so it holds copies of the key and the
        // user id rather than references to locals.
        connect(timer, &QTimer::timeout, this, [this, key, timerKey, userId = entry->userId] {
            m_realtime.clearTyping(key, userId);
            // The timer is still emitting its timeout signal at this point, so its deletion is put
            // off to the event loop.
            if (QTimer* done = m_typingTimers.take(timerKey))
                done->deleteLater();
        });
        m_typingTimers.insert(timerKey, timer);
        timer->start(3000);
    }

    void onServerRemoved(const QJsonObject& payload) {
        removeServer(payload.value(QStringLiteral("serverId")).toString());
    }

    // Only an active ban of the signed-in user counts as losing the server. A ban of somebody
    // else, or a lifted ban with isActive false, leaves the membership alone.
    void onServerBanStateChanged(const QJsonObject& payload) {
        const QString currentUser = m_storage.userId();
        if (currentUser.isEmpty() ||
            payload.value(QStringLiteral("userId")).toString() != currentUser ||
            !payload.value(QStringLiteral("isActive")).toBool())
            return;
        removeServer(payload.value(QStringLiteral("serverId")).toString());
    }

    // Shared by server removal and bans. The hub leaves the server before listeners of serverLost
    // are told.
    void removeServer(const QString& serverId) {
        m_hub.leaveServer(serverId);
        emit serverLost(serverId);
    }

    void onPlatformAccessRevoked(const QJsonObject&) { m_session.logout(); }

    HubClient& m_hub;
    RealtimeStore& m_realtime;
    SessionStore& m_session;
    StoredSession& m_storage;
    // Holds at most one running timer per key and user. The timers are children of the dispatcher,
    // so those still pending are destroyed with it.
    QHash<QString, QTimer*> m_typingTimers;
    QString m_current;
};

// A realistic mix of small events: presence, typing, message deletions and
// server structure changes.
QByteArray frames(int count) {
    QByteArray buffer;
    for (int i = 0; i < count; ++i) {
        QJsonObject payload;
        QString target;
        // The four kinds take turns, so each makes up a quarter of the frames. With i = 5 the
        // result is TypingStarted for channel-5 and user-5. Typing events repeat after 200 frames
        // with 50 distinct pairs of channel and user, so most of them replace an existing timer.
        switch (i % 4) {
        case 0:
            target = "PresenceChanged";
            payload = {{"userId", QString("user-%1").arg(i % 50)}, {"status", "online"}};
            break;
        case 1:
            target = "TypingStarted";
            payload = {{"channelId", QString("channel-%1").arg(i % 8)},
                       {"userId", QString("user-%1").arg(i % 50)},
                       {"displayName", "Ada"}};
            break;
        case 2:
            target = "MessageDeleted";
            payload = {{"channelId", "channel-1"}, {"messageId", QString("m-%1").arg(i)}};
            break;
        default:
            target = "ChannelLayoutChanged";
            payload = {{"serverId", "server-1"}};
            break;
        }
        // In the SignalR JSON protocol type 1 is an invocation; the payload travels as the only
        // element of its arguments array.
        const QJsonObject message{
            {"type", 1}, {"target", target}, {"arguments", QJsonArray{payload}}};
        buffer += QJsonDocument(message).toJson(QJsonDocument::Compact);
        buffer += hubprotocol::recordSeparator;
    }
    return buffer;
}

using Dispatch = std::function<void(const hubprotocol::EventMessage&)>;

// Seconds to split the input into frames, parse them and dispatch each event.
double timeRun(const QByteArray& input, const Dispatch& dispatch, int* handled) {
    // Frames arrive in WebSocket messages of a few kilobytes.
    constexpr qsizetype kChunk = 4096;
    QElapsedTimer timer;
    timer.start();
    // Carries the start of a record that a chunk border has cut, so that the next chunk can
    // complete it.
    QByteArray pending;
    *handled = 0;
    for (qsizetype at = 0; at < input.size(); at += kChunk) {
        pending += input.mid(at, kChunk);
        for (const QByteArray& record : hubprotocol::takeRecords(pending)) {
            const hubprotocol::Message message = hubprotocol::parse(record);
            if (const auto* event = std::get_if<hubprotocol::EventMessage>(&message)) {
                // An empty function means parse only. The event is still counted, which keeps the
                // figures of all runs comparable.
                if (dispatch)
                    dispatch(*event);
                ++*handled;
            }
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

void report(const char* label, int handled, double seconds) {
    std::printf("%-34s %d events in %.3f s: %.0f events/s, %.2f us each\n", label, handled, seconds,
                handled / seconds, seconds * 1e6 / handled);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QNetworkAccessManager network;
    StoredSession storage(
        std::make_unique<FileCredentialStore>(folder.filePath(QStringLiteral("session.json"))));
    WindowSessionStorage windowStorage;
    LogoutSequence logout;
    SessionStore session(storage, windowStorage, logout);
    ApiClient api(QUrl("http://127.0.0.1:9"), network, storage, session, logout);
    RealtimeStore realtime;
    HubClient hub(api, network, storage, realtime);

    // Each path with the one consumer the workspace has: server structure
    // changes, which the old path's consumer found by matching names.
    RealtimeStore oldRealtime;
    // Each path writes typing entries to a realtime store of its own, so neither run finds entries
    // left by the other. Hub, session and storage are shared.
    NameAndObjectDispatcher oldDispatcher(hub, oldRealtime, session, storage);
    int oldStructureEvents = 0;
    QObject::connect(&oldDispatcher, &NameAndObjectDispatcher::eventDispatched,
                     [&](const QString& name, const QJsonObject& payload) {
                         if (name == u"ChannelLayoutChanged" || name == u"ServerRolesChanged" ||
                             name == u"ServerMembersChanged" || name == u"ServerUpdated")
                             oldStructureEvents += !payload.value(u"serverId").toString().isEmpty();
                     });
    RealtimeStore typedRealtime;
    HubEventDispatcher typedDispatcher(hub, typedRealtime, session, storage);
    int typedStructureEvents = 0;
    QObject::connect(&typedDispatcher, &HubEventDispatcher::serverStructureChanged,
                     [&](const QString& serverId) { typedStructureEvents += !serverId.isEmpty(); });

    constexpr int kEvents = 200000;
    // The frames are built once, outside the timed part, and every run reads the same bytes.
    const QByteArray input = frames(kEvents);
    const Dispatch oldPath = [&](const hubprotocol::EventMessage& event) {
        oldDispatcher.dispatch(event.target, event.arguments);
    };
    const Dispatch typedPath = [&](const hubprotocol::EventMessage& event) {
        typedDispatcher.dispatch(event.target, event.arguments);
    };

    // Rounds alternate between the paths so that a busy moment of the
    // machine is not charged to one of them; the best round of each counts.
    constexpr int kRounds = 3;
    // The starting values are far above a real run time, so the first round always replaces them.
    double parseOnly = 1e9, oldBest = 1e9, typedBest = 1e9;
    int handled = 0;
    for (int round = 0; round < kRounds; ++round) {
        parseOnly = std::min(parseOnly, timeRun(input, {}, &handled));
        oldBest = std::min(oldBest, timeRun(input, oldPath, &handled));
        typedBest = std::min(typedBest, timeRun(input, typedPath, &handled));
    }
    // One frame in four is a structure change, so three rounds should bring each counter to 3 *
    // 50000 = 150000. Unequal counts mean the timings do not cover the same work. The test for
    // zero catches the case where both paths dropped everything and would still agree. No figures
    // are printed in either case.
    if (oldStructureEvents != typedStructureEvents || oldStructureEvents == 0) {
        std::fprintf(stderr, "the two paths saw different events (%d, %d)\n", oldStructureEvents,
                     typedStructureEvents);
        return 1;
    }
    report("parse only", handled, parseOnly);
    report("parse + dispatch, name and object", handled, oldBest);
    report("parse + dispatch, typed", handled, typedBest);
    // Above 1 means the typed path is faster. Both times include splitting and parsing, which
    // dampens the ratio: 0.60 s against 0.40 s prints 1.50, yet with 0.20 s of parsing in each,
    // dispatch alone would be 0.40 against 0.20, a factor of 2.
    std::printf("typed / name and object: %.2f\n", oldBest / typedBest);
    return 0;
}

#include "bench_hub_events.moc"
