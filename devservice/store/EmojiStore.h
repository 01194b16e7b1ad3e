#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// The custom emoji catalogues of servers.
class EmojiStore {
public:
    explicit EmojiStore(Database& db);
    // Where stored emoji pictures are read, known once the service listens.
    void setMediaUrlBase(const QString& base) { m_mediaUrlBase = base; }

    void create(const EmojiRecord& emoji, const QString& creatorId);
    std::optional<EmojiRecord> byId(const QString& emojiId);
    // In the order they were added.
    QList<EmojiRecord> forServer(const QString& serverId);
    // Every emoji of the servers the user is in, server by server.
    QList<EmojiRecord> forMember(const QString& userId);
    int count(const QString& serverId);
    // Whether another emoji of the server has this name, in any letter case.
    bool nameTaken(const QString& serverId, const QString& name, const QString& exceptId = {});
    void rename(const QString& emojiId, const QString& name);
    void remove(const QString& emojiId);

private:
    QList<EmojiRecord> load(const QString& where, const QVariantList& binds);

    Database& m_db;
    QString m_mediaUrlBase;
};

} // namespace devservice
