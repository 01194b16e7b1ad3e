#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// Channel messages, newest by insertion sequence, with their mentions.
class MessageStore {
public:
    explicit MessageStore(Database& db);

    void insert(MessageRecord& message);
    std::optional<MessageRecord> byId(const QString& channelId, const QString& id);
    // Up to `limit` messages before `beforeSeq` (0: the newest), oldest first.
    QList<MessageRecord> page(const QString& channelId, qint64 beforeSeq, int limit);
    QList<MessageRecord> after(const QString& channelId, qint64 afterSeq, int limit);
    bool hasBefore(const QString& channelId, qint64 seq);
    void edit(const QString& id, const QString& content, const QString& editedAt);
    void softDelete(const QString& id);
    void clearMentions(const QString& messageId);
    void addMention(const QString& messageId, const QString& kind, const QString& targetId);

private:
    QList<MessageRecord> load(const QString& where, const QVariantList& binds);

    Database& m_db;
};

} // namespace devservice
