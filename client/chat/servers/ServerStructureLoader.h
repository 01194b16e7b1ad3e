#pragma once

#include "client/chat/ChatRecords.h"
#include "client/core/async/SingleFlight.h"
#include "client/core/async/TurnCoalescer.h"
#include "client/core/records/ReadStateRecords.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <map>

namespace parlevo::core {
class HubEventDispatcher;
class ServerApi;
} // namespace parlevo::core

namespace parlevo::chat {

class ServerStore;

// A server's structure (the server record, categories, channels, members
// and the first directory page, roles, bot commands, read states and who
// is in its voice channels) fetched into the server store, on demand and again whenever the hub
// says it changed.
class ServerStructureLoader : public QObject {
    Q_OBJECT

public:
    ServerStructureLoader(core::ServerApi& api, ServerStore& servers,
                          core::HubEventDispatcher& events, QObject* parent = nullptr);

    // Fetches and stores the structure; returns the channels in the
    // service's order. Throws ApiError; a failure leaves the store as it was.
    QCoro::Task<QList<Channel>> load(QString serverId);
    // load, then keeps the open server's selection valid: the active text
    // channel must still be a text channel of the server and the active
    // channel still one of its channels, else both fall back to its first
    // text channel.
    QCoro::Task<> refresh(QString serverId);
    // load after a change made here: a failure is logged, not thrown, and
    // the store keeps what it had.
    QCoro::Task<> reload(QString serverId);

signals:
    // A load's read states, for the read-state store, with the server's
    // channels in the service's order.
    void readStatesLoaded(const QString& serverId, const QList<Channel>& channels,
                          const QList<core::ReadStateSnapshot>& snapshots);

private:
    void refreshQueued(const QSet<QString>& serverIds);
    static QCoro::Task<> refreshQuietly(QPointer<ServerStructureLoader> self, QString serverId);

    core::ServerApi& m_api;
    ServerStore& m_servers;
    // A burst of structure events costs one fetch per server: the servers
    // named during one event-loop turn are fetched once; events during that
    // fetch make it run once more, so the last event is always seen.
    std::map<QString, core::SingleFlight<void>> m_refreshes;
    core::TurnCoalescer<QString> m_queue{[this](const QSet<QString>& serverIds) {
        refreshQueued(serverIds);
    }};
};

} // namespace parlevo::chat
