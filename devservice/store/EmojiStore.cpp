#include "devservice/store/EmojiStore.h"

#include "devservice/db/Database.h"

namespace devservice {

EmojiStore::EmojiStore(Database& db)
    : m_db(db) {}

void EmojiStore::create(const EmojiRecord& e, const QString& creatorId) {
    m_db.insertContent(
        QStringLiteral("INSERT INTO custom_emojis (id, server_id, name, object_key, is_animated, "
                       "creator_id, created_at) VALUES (?,?,?,?,?,?,?)"),
        {e.id, e.serverId, e.name, e.objectKey, e.isAnimated, creatorId, e.createdAt});
}

QList<EmojiRecord> EmojiStore::load(const QString& where, const QVariantList& binds) {
    QList<EmojiRecord> out;
    const auto rows = m_db.select(
        QStringLiteral("SELECT e.id, e.server_id, s.name, e.name, e.object_key, e.is_animated, "
                       "e.created_at FROM custom_emojis e JOIN servers s ON s.id = e.server_id %1")
            .arg(where),
        binds);
    for (const auto& r : rows) {
        EmojiRecord e;
        e.id = r[0].toString();
        e.serverId = r[1].toString();
        e.serverName = r[2].toString();
        e.name = r[3].toString();
        e.objectKey = r[4].toString();
        e.imageUrl = m_mediaUrlBase + e.objectKey;
        e.isAnimated = r[5].toBool();
        e.createdAt = r[6].toString();
        out.append(std::move(e));
    }
    return out;
}

std::optional<EmojiRecord> EmojiStore::byId(const QString& emojiId) {
    auto list = load(QStringLiteral("WHERE e.id = ?"), {emojiId});
    return list.isEmpty() ? std::nullopt : std::optional(list.takeFirst());
}

QList<EmojiRecord> EmojiStore::forServer(const QString& serverId) {
    return load(QStringLiteral("WHERE e.server_id = ? ORDER BY e.created_at, e.rowid"), {serverId});
}

QList<EmojiRecord> EmojiStore::forMember(const QString& userId) {
    return load(QStringLiteral("JOIN members m ON m.server_id = e.server_id AND m.user_id = ? "
                               "ORDER BY m.joined_at, m.rowid, e.created_at, e.rowid"),
                {userId});
}

int EmojiStore::count(const QString& serverId) {
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM custom_emojis WHERE server_id = ?"),
                {serverId})
        .toInt();
}

bool EmojiStore::nameTaken(const QString& serverId, const QString& name, const QString& exceptId) {
    // The column compares without letter case. A null id would bind as
    // NULL, which no comparison matches.
    return m_db
        .selectOne(QStringLiteral("SELECT 1 FROM custom_emojis WHERE server_id = ? AND name = ? "
                                  "AND id <> ?"),
                   {serverId, name, exceptId.isEmpty() ? QStringLiteral("") : exceptId})
        .has_value();
}

void EmojiStore::rename(const QString& emojiId, const QString& name) {
    m_db.execContent(QStringLiteral("UPDATE custom_emojis SET name = ? WHERE id = ?"),
                     {name, emojiId});
}

void EmojiStore::remove(const QString& emojiId) {
    m_db.execContent(QStringLiteral("DELETE FROM custom_emojis WHERE id = ?"), {emojiId});
}

} // namespace devservice
