#include "devservice/store/MessageStore.h"

#include "devservice/core/Ids.h"
#include "devservice/db/Database.h"

#include <QHash>

#include <algorithm>

namespace devservice {

namespace {

QVariant nullIfEmpty(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// Table and column names below come from these constants, never from input.
const QString conversationReactions = QStringLiteral("conversation_message_reactions");
const QString conversationReports = QStringLiteral("conversation_message_reports");

} // namespace

MessageStore::MessageStore(Database& db, Kind kind)
    : m_db(db)
    , m_kind(kind)
    , m_table(kind == Kind::Channel ? QStringLiteral("messages")
                                    : QStringLiteral("conversation_messages"))
    , m_key(kind == Kind::Channel ? QStringLiteral("channel_id")
                                  : QStringLiteral("conversation_id")) {
    m_select =
        QStringLiteral("SELECT m.seq, m.id, m.%2, m.author_id, a.username, a.display_name, "
                       "a.avatar_url, m.content, "
                       "m.created_at, m.edited_at, m.pinned_at, m.is_deleted, m.reply_to_id, "
                       "r.author_id, ra.display_name, ra.avatar_url, r.content, r.is_deleted "
                       "FROM %1 m JOIN users a ON a.id = m.author_id "
                       "LEFT JOIN %1 r ON r.id = m.reply_to_id "
                       "LEFT JOIN users ra ON ra.id = r.author_id ")
            .arg(m_table, m_key);
}

QList<MessageRecord> MessageStore::load(const QString& where, const QVariantList& binds,
                                        const QString& readerId) {
    QList<MessageRecord> out;
    for (const auto& r : m_db.select(m_select + where, binds)) {
        MessageRecord m;
        m.seq = r[0].toLongLong();
        m.id = r[1].toString();
        (m_kind == Kind::Channel ? m.channelId : m.conversationId) = r[2].toString();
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
        out.append(std::move(m));
    }
    if (!out.isEmpty())
        attachReactions(
            out, m_kind == Kind::Channel ? out.first().channelId : out.first().conversationId,
            readerId);
    return out;
}

// One query for a whole page: every load answers a run of consecutive
// messages of one timeline, so their reactions lie in one range of seq.
void MessageStore::attachReactions(QList<MessageRecord>& messages, const QString& timelineId,
                                   const QString& readerId) {
    if (m_kind != Kind::Conversation)
        return;
    qint64 low = messages.first().seq, high = low;
    QHash<QString, MessageRecord*> byId;
    for (auto& m : messages) {
        low = std::min(low, m.seq);
        high = std::max(high, m.seq);
        byId.insert(m.id, &m);
    }
    const auto rows = m_db.select(
        QStringLiteral("SELECT r.message_id, r.emoji, COUNT(*), SUM(r.user_id = ?) FROM %1 r "
                       "JOIN %2 m ON m.id = r.message_id "
                       "WHERE m.%3 = ? AND m.seq BETWEEN ? AND ? "
                       "GROUP BY r.message_id, r.emoji ORDER BY MIN(r.rowid)")
            .arg(conversationReactions, m_table, m_key),
        {readerId, timelineId, low, high});
    for (const auto& r : rows) {
        if (auto* message = byId.value(r[0].toString()))
            message->reactions.append({r[1].toString(), r[2].toInt(), r[3].toInt() > 0});
    }
}

void MessageStore::insert(MessageRecord& m) {
    const QString& timelineId = m_kind == Kind::Channel ? m.channelId : m.conversationId;
    m.seq = m_db.insertContent(
        QStringLiteral("INSERT INTO %1 (id, %2, author_id, content, reply_to_id, created_at) "
                       "VALUES (?,?,?,?,?,?)")
            .arg(m_table, m_key),
        {m.id, timelineId, m.authorId, m.content, nullIfEmpty(m.replyToId), m.createdAt});
}

std::optional<MessageRecord> MessageStore::byId(const QString& timelineId, const QString& id,
                                                const QString& readerId) {
    auto list =
        load(QStringLiteral("WHERE m.%1 = ? AND m.id = ?").arg(m_key), {timelineId, id}, readerId);
    return list.isEmpty() ? std::nullopt : std::optional(list.first());
}

QList<MessageRecord> MessageStore::page(const QString& timelineId, qint64 beforeSeq, int limit,
                                        const QString& readerId) {
    auto list =
        beforeSeq > 0
            ? load(QStringLiteral("WHERE m.%1 = ? AND m.seq < ? ORDER BY m.seq DESC LIMIT ?")
                       .arg(m_key),
                   {timelineId, beforeSeq, limit}, readerId)
            : load(QStringLiteral("WHERE m.%1 = ? ORDER BY m.seq DESC LIMIT ?").arg(m_key),
                   {timelineId, limit}, readerId);
    std::reverse(list.begin(), list.end());
    return list;
}

QList<MessageRecord> MessageStore::after(const QString& timelineId, qint64 afterSeq, int limit,
                                         const QString& readerId) {
    return load(QStringLiteral("WHERE m.%1 = ? AND m.seq > ? ORDER BY m.seq LIMIT ?").arg(m_key),
                {timelineId, afterSeq, limit}, readerId);
}

bool MessageStore::hasBefore(const QString& timelineId, qint64 seq) {
    return m_db
        .selectOne(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND seq < ? LIMIT 1").arg(m_table, m_key),
            {timelineId, seq})
        .has_value();
}

bool MessageStore::isNewest(const QString& timelineId, qint64 seq) {
    return !m_db.selectOne(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND seq > ? LIMIT 1")
                               .arg(m_table, m_key),
                           {timelineId, seq})
                .has_value();
}

void MessageStore::edit(const QString& id, const QString& content, const QString& editedAt) {
    m_db.execContent(
        QStringLiteral("UPDATE %1 SET content = ?, edited_at = ? WHERE id = ?").arg(m_table),
        {content, editedAt, id});
}

void MessageStore::softDelete(const QString& id) {
    // The text is dropped, not only hidden: a deleted message keeps no
    // content, and nothing hangs on it any more.
    m_db.execContent(
        QStringLiteral("UPDATE %1 SET is_deleted = 1, content = '' WHERE id = ?").arg(m_table),
        {id});
    if (m_kind == Kind::Channel)
        clearMentions(id);
    else
        m_db.execContent(
            QStringLiteral("DELETE FROM %1 WHERE message_id = ?").arg(conversationReactions), {id});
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

void MessageStore::addReaction(const QString& messageId, const QString& userId,
                               const QString& emoji) {
    m_db.execContent(
        QStringLiteral("INSERT OR IGNORE INTO %1 (message_id, user_id, emoji, created_at) "
                       "VALUES (?,?,?,?)")
            .arg(conversationReactions),
        {messageId, userId, emoji, nowIso()});
}

void MessageStore::removeReaction(const QString& messageId, const QString& userId,
                                  const QString& emoji) {
    m_db.execContent(
        QStringLiteral("DELETE FROM %1 WHERE message_id = ? AND user_id = ? AND emoji = ?")
            .arg(conversationReactions),
        {messageId, userId, emoji});
}

QList<ReactionRecord> MessageStore::reactions(const QString& messageId, const QString& readerId) {
    QList<ReactionRecord> out;
    const auto rows = m_db.select(
        QStringLiteral("SELECT emoji, COUNT(*), SUM(user_id = ?) FROM %1 WHERE message_id = ? "
                       "GROUP BY emoji ORDER BY MIN(rowid)")
            .arg(conversationReactions),
        {readerId, messageId});
    for (const auto& r : rows)
        out.append({r[0].toString(), r[1].toInt(), r[2].toInt() > 0});
    return out;
}

QList<QPair<QString, QStringList>> MessageStore::reactors(const QString& messageId,
                                                          const QString& emoji) {
    QList<QPair<QString, QStringList>> out;
    const auto rows =
        m_db.select(QStringLiteral("SELECT emoji, user_id FROM %1 WHERE message_id = ? "
                                   "AND (? = '' OR emoji = ?) ORDER BY rowid")
                        .arg(conversationReactions),
                    {messageId, emoji, emoji});
    for (const auto& r : rows) {
        const QString key = r[0].toString();
        auto it = std::find_if(out.begin(), out.end(),
                               [&key](const auto& group) { return group.first == key; });
        if (it == out.end())
            it = out.insert(out.end(), {key, {}});
        it->second.append(r[1].toString());
    }
    return out;
}

int MessageStore::distinctReactions(const QString& messageId) {
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(DISTINCT emoji) FROM %1 WHERE message_id = ?")
                    .arg(conversationReactions),
                {messageId})
        .toInt();
}

void MessageStore::report(const QString& messageId, const QString& reporterId,
                          const QString& reason) {
    m_db.execContent(QStringLiteral("INSERT INTO %1 (message_id, reporter_id, reason, created_at) "
                                    "VALUES (?,?,?,?)")
                         .arg(conversationReports),
                     {messageId, reporterId, nullIfEmpty(reason), nowIso()});
}

bool MessageStore::reported(const QString& messageId, const QString& reporterId) {
    return m_db
        .selectOne(QStringLiteral("SELECT 1 FROM %1 WHERE message_id = ? AND reporter_id = ?")
                       .arg(conversationReports),
                   {messageId, reporterId})
        .has_value();
}

} // namespace devservice
