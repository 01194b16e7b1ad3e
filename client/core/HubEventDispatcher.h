#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

namespace parlevo::core {

class HubClient;
class RealtimeStore;
class SessionStorage;
class SessionStore;

// Binds every hub event to what the client does with it. Each event's payload
// is checked against the fields its handler reads before the handler runs, so
// a malformed event is dropped whole instead of half-applied.
class HubEventDispatcher : public QObject {
    Q_OBJECT

public:
    struct Options {
        int typingExpiryMs = 3000;
    };

    HubEventDispatcher(HubClient& hub, RealtimeStore& realtime, SessionStore& session,
                       SessionStorage& storage, Options options, QObject* parent = nullptr);
    HubEventDispatcher(HubClient& hub, RealtimeStore& realtime, SessionStore& session,
                       SessionStorage& storage, QObject* parent = nullptr);

    static QStringList eventNames();
    // The name is matched without regard to case, as SignalR does.
    void dispatch(const QString& received, const QJsonArray& arguments);

signals:
    // A well-formed event, after the core's own handling, under its name as
    // eventNames() spells it; feature stores outside the core take theirs
    // from here.
    void eventDispatched(const QString& name, const QJsonObject& payload);
    // The signed-in user no longer belongs to the server (removed or banned).
    void serverLost(const QString& serverId);

private:
    using Handler = void (HubEventDispatcher::*)(const QJsonObject& payload);
    struct Binding;
    static const QHash<QString, Binding>& bindings();
    // Lower-cased name -> the name as bound.
    static const QHash<QString, QString>& namesByFoldedName();

    void onTypingStarted(const QJsonObject& payload);
    void onConversationTypingStarted(const QJsonObject& payload);
    void onServerRemoved(const QJsonObject& payload);
    void onServerBanStateChanged(const QJsonObject& payload);
    void onPlatformAccessRevoked(const QJsonObject& payload);
    // Events whose stores are not part of the client yet.
    void awaitingStore(const QJsonObject& payload);

    void storeTyping(const QString& key, const QJsonObject& payload, const QString& keyField);
    void removeServer(const QString& serverId);

    HubClient& m_hub;
    RealtimeStore& m_realtime;
    SessionStore& m_session;
    SessionStorage& m_storage;
    Options m_options;
    QHash<QString, QTimer*> m_typingTimers;
    QString m_current; // the event being handled, for log lines
};

} // namespace parlevo::core
