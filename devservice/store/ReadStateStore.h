#pragma once

#include "devservice/domain/Records.h"

#include <QList>

namespace devservice {

class Database;

// Per user and channel: the last message read, and the unread snapshot
// derived from it (messages of others after that point).
class ReadStateStore {
public:
    explicit ReadStateStore(Database& db);

    ReadStateRecord snapshot(const QString& userId, const QString& channelId);
    void markRead(const QString& userId, const QString& channelId, const QString& messageId,
                  qint64 seq);

private:
    Database& m_db;
};

} // namespace devservice
