#include "devservice/store/MessageStore.h"

#include "devservice/db/Database.h"

#include <algorithm>

namespace devservice {

namespace {

const QString select =
    QStringLiteral("SELECT m.seq, m.id, m.channel_id, m.author_id, a.username, a.display_name, "
                   "a.avatar_url, m.content, "
                   "m.created_at, m.edited_at, m.pinned_at, m.is_deleted, m.reply_to_id, "
                   "r.author_id, ra.display_name, ra.avatar_url, r.content, r.is_deleted "
                   "FROM messages m JOIN users a ON a.id = m.author_id "
                   "LEFT JOIN messages r ON r.id = m.reply_to_id "
                   "LEFT JOIN users ra ON ra.id = r.author_id ");

MessageRecord toMessage(const Row& r) {
    MessageRecord m;
    m.seq = r[0].toLongLong();
    m.id = r[1].toString();
    m.channelId = r[2].toString();
    m.authorId = r[3].toString();
    m.authorUsername = r[4].toString();
    m.authorDisplayName = r[5].toString();
    m.authorAvatarUrl = r[6].toString();
    m.content = r[7].toString();
    m.createdAt = r[8].toString();
    m.editedAt = r[9].toString();
    m.pinnedAt = r[10].toString();
    m.isDeleted = r[11].toBool();
    m.replyToId = r[12].toString();
    if (!m.replyToId.isEmpty() && !r[13].isNull())
        m.replyTo = ReplyReference{r[13].toString(), r[14].toString(), r[15].toString(),
                                   r[16].toString(), r[17].toBool()};
    return m;
}

QVariant nullIfEmpty(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

MessageStore::MessageStore(Database& db)
    : m_db(db) {}

QList<MessageRecord> MessageStore::load(const QString& where, const QVariantList& binds) {
    QList<MessageRecord> out;
    for (const auto& r : m_db.select(select + where, binds))
        out.append(toMessage(r));
    return out;
}

void MessageStore::insert(MessageRecord& m) {
    m.seq = m_db.insertContent(
        QStringLiteral(
            "INSERT INTO messages (id, channel_id, author_id, content, reply_to_id, created_at) "
            "VALUES (?,?,?,?,?,?)"),
        {m.id, m.channelId, m.authorId, m.content, nullIfEmpty(m.replyToId), m.createdAt});
}

std::optional<MessageRecord> MessageStore::byId(const QString& channelId, const QString& id) {
    auto list = load(QStringLiteral("WHERE m.channel_id = ? AND m.id = ?"), {channelId, id});
    return list.isEmpty() ? std::nullopt : std::optional(list.first());
}

QList<MessageRecord> MessageStore::page(const QString& channelId, qint64 beforeSeq, int limit) {
    auto list = beforeSeq > 0
                    ? load(QStringLiteral(
                               "WHERE m.channel_id = ? AND m.seq < ? ORDER BY m.seq DESC LIMIT ?"),
                           {channelId, beforeSeq, limit})
                    : load(QStringLiteral("WHERE m.channel_id = ? ORDER BY m.seq DESC LIMIT ?"),
                           {channelId, limit});
    std::reverse(list.begin(), list.end());
    return list;
}

QList<MessageRecord> MessageStore::after(const QString& channelId, qint64 afterSeq, int limit) {
    return load(QStringLiteral("WHERE m.channel_id = ? AND m.seq > ? ORDER BY m.seq LIMIT ?"),
                {channelId, afterSeq, limit});
}

bool MessageStore::hasBefore(const QString& channelId, qint64 seq) {
    return m_db
        .selectOne(
            QStringLiteral("SELECT 1 FROM messages WHERE channel_id = ? AND seq < ? LIMIT 1"),
            {channelId, seq})
        .has_value();
}

void MessageStore::edit(const QString& id, const QString& content, const QString& editedAt) {
    m_db.execContent(QStringLiteral("UPDATE messages SET content = ?, edited_at = ? WHERE id = ?"),
                     {content, editedAt, id});
}

void MessageStore::softDelete(const QString& id) {
    // The text is dropped, not only hidden: a deleted message keeps no content.
    m_db.execContent(
        QStringLiteral("UPDATE messages SET is_deleted = 1, content = '' WHERE id = ?"), {id});
    clearMentions(id);
}

void MessageStore::clearMentions(const QString& messageId) {
    m_db.execContent(QStringLiteral("DELETE FROM message_mentions WHERE message_id = ?"),
                     {messageId});
}

void MessageStore::addMention(const QString& messageId, const QString& kind,
                              const QString& targetId) {
    m_db.execContent(
        QStringLiteral(
            "INSERT OR IGNORE INTO message_mentions (message_id, target_kind, target_id) "
            "VALUES (?,?,?)"),
        {messageId, kind, targetId});
}

} // namespace devservice
