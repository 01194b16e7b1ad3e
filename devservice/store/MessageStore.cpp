#include "devservice/store/MessageStore.h"

#include "devservice/core/Ids.h"
#include "devservice/db/Database.h"
#include "devservice/domain/TextSearch.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace devservice {

namespace {

// Used for optional columns, where NULL stands for "none"; the pin queries, for instance, test
// pinned_at with IS NOT NULL.
QVariant nullIfEmpty(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// Text columns are NOT NULL; an empty text is '' and never a null string.
QString text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// No preview becomes NULL, which load reads back as an unset linkPreview.
QVariant previewText(const std::optional<QJsonObject>& preview) {
    if (!preview)
        return QVariant();
    return QString::fromUtf8(QJsonDocument(*preview).toJson(QJsonDocument::Compact));
}

// The ids of a page as one bound value, for "IN (SELECT value FROM
// json_each(?))": one statement whatever the page's size.
QString idList(const QList<MessageRecord>& messages) {
    QJsonArray ids;
    for (const auto& m : messages)
        ids.append(m.id);
    return QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
}

// message_id comes first so that attachFiles can find the owner of a row; attachmentFrom starts at
// index 1 for that reason. The a. prefix requires message_attachments to be aliased as a.
const QString attachmentColumns =
    QStringLiteral("a.message_id, a.id, a.object_key, a.file_name, a.content_type, "
                   "a.size_bytes, a.is_image");

// What names a reaction group, read by reactionFrom(); groups follow with
// their count and the reader's share (groupFrom). `r` is the reaction table,
// `e` its custom emoji when it has one.
const QString reactionColumns =
    QStringLiteral("r.emoji, r.custom_emoji_id, e.name, e.object_key, e.is_animated");
const QString reactionJoin =
    QStringLiteral("LEFT JOIN custom_emojis e ON e.id = r.custom_emoji_id");

} // namespace

// Table and column names below come from these constants, never from input.
MessageStore::MessageStore(Database& db, Kind kind)
    : m_db(db)
    , m_kind(kind)
    , m_table(kind == Kind::Channel ? QStringLiteral("messages")
                                    : QStringLiteral("conversation_messages"))
    , m_key(kind == Kind::Channel ? QStringLiteral("channel_id")
                                  : QStringLiteral("conversation_id"))
    , m_reactions(kind == Kind::Channel ? QStringLiteral("message_reactions")
                                        : QStringLiteral("conversation_message_reactions"))
    , m_reports(kind == Kind::Channel ? QStringLiteral("message_reports")
                                      : QStringLiteral("conversation_message_reports")) {
    // Built in the body because it needs m_table and m_key. The column order is the index order
    // used in load, so a new column belongs at the end or every later index shifts. The replied-to
    // message comes from the same table by a LEFT JOIN, so a message that answers nothing, or
    // whose target row is gone, is still returned. The author join is an inner one: without a
    // users row for the author the message is not returned.
    m_select =
        QStringLiteral("SELECT m.seq, m.id, m.%2, m.author_id, a.username, a.display_name, "
                       "a.avatar_url, m.content, "
                       "m.created_at, m.edited_at, m.pinned_at, m.is_deleted, m.reply_to_id, "
                       "r.author_id, ra.display_name, ra.avatar_url, r.content, r.is_deleted, "
                       "m.link_preview "
                       "FROM %1 m JOIN users a ON a.id = m.author_id "
                       "LEFT JOIN %1 r ON r.id = m.reply_to_id "
                       "LEFT JOIN users ra ON ra.id = r.author_id ")
            .arg(m_table, m_key);
}

QList<MessageRecord> MessageStore::load(const QString& where, const QVariantList& binds,
                                        const QString& readerId) {
    QList<MessageRecord> out;
    // The clause follows the SELECT unchanged, so it must use the alias m for the message, since r
    // also has columns such as id and seq.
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
        // r[13] is the author of the replied-to message and is NULL when the join found no row.
        // Then replyToId is kept but replyTo stays unset. A soft-deleted target still has its row,
        // so it gives a reference marked deleted with empty content.
        if (!m.replyToId.isEmpty() && !r[13].isNull())
            m.replyTo = ReplyReference{r[13].toString(), r[14].toString(), r[15].toString(),
                                       r[16].toString(), r[17].toBool()};
        // Stored text that does not parse to a JSON object leaves the preview unset rather than
        // failing the whole page.
        if (!r[18].isNull()) {
            const auto doc = QJsonDocument::fromJson(r[18].toString().toUtf8());
            if (doc.isObject())
                m.linkPreview = doc.object();
        }
        out.append(std::move(m));
    }
    // An empty page skips the extra queries.
    if (!out.isEmpty()) {
        attachReactions(out, readerId);
        if (m_kind == Kind::Channel)
            attachFiles(out);
    }
    return out;
}

void MessageStore::attachReactions(QList<MessageRecord>& messages, const QString& readerId) {
    QHash<QString, MessageRecord*> byId;
    for (auto& m : messages)
        byId.insert(m.id, &m);
    const auto rows = m_db.select(
        QStringLiteral("SELECT %2, COUNT(*), SUM(r.user_id = ?), r.message_id FROM %1 r %3 "
                       "WHERE r.message_id IN (SELECT value FROM json_each(?)) "
                       "GROUP BY r.message_id, r.emoji, r.custom_emoji_id ORDER BY MIN(r.rowid)")
            .arg(m_reactions, reactionColumns, reactionJoin),
        {readerId, idList(messages)});
    for (const auto& r : rows) {
        if (auto* message = byId.value(r[7].toString()))
            message->reactions.append(groupFrom(r));
    }
}

ReactionRecord MessageStore::reactionFrom(const QVariantList& r) const {
    ReactionRecord reaction;
    reaction.key = r[0].toString();
    if (!r[1].isNull()) {
        EmojiRecord emoji;
        emoji.id = r[1].toString();
        emoji.name = r[2].toString();
        emoji.objectKey = r[3].toString();
        emoji.imageUrl = m_mediaUrlBase + emoji.objectKey;
        emoji.isAnimated = r[4].toBool();
        reaction.customEmoji = std::move(emoji);
    }
    return reaction;
}

ReactionRecord MessageStore::groupFrom(const QVariantList& r) const {
    auto reaction = reactionFrom(r);
    reaction.count = r[5].toInt();
    reaction.byReader = r[6].toInt() > 0;
    return reaction;
}

AttachmentRecord MessageStore::attachmentFrom(const QVariantList& r) const {
    AttachmentRecord a;
    a.id = r[1].toString();
    a.objectKey = r[2].toString();
    a.fileName = r[3].toString();
    a.contentType = r[4].toString();
    a.sizeBytes = r[5].toLongLong();
    a.isImage = r[6].toBool();
    // Base and key are joined with nothing in between, so a separator has to be part of one of
    // them: "/files/" and "k1" give "/files/k1".
    a.url = m_objectUrlBase + a.objectKey;
    return a;
}

// Works like attachReactions, with one query for the page and a lookup by message id. Sorting by
// position within a message means that appending rows in turn gives the files in their intended
// order.
void MessageStore::attachFiles(QList<MessageRecord>& messages) {
    QHash<QString, MessageRecord*> byId;
    for (auto& m : messages)
        byId.insert(m.id, &m);
    const auto rows =
        m_db.select(QStringLiteral("SELECT %1 FROM message_attachments a "
                                   "WHERE a.message_id IN (SELECT value FROM json_each(?)) "
                                   "ORDER BY a.message_id, a.position")
                        .arg(attachmentColumns),
                    {idList(messages)});
    for (const auto& r : rows) {
        if (auto* message = byId.value(r[0].toString()))
            message->attachments.append(attachmentFrom(r));
    }
}

void MessageStore::insert(MessageRecord& m) {
    // Only the id field of this store's kind is read, so the caller must have filled that one.
    const QString& timelineId = m_kind == Kind::Channel ? m.channelId : m.conversationId;
    if (m_kind == Kind::Channel) {
        // The returned number is written into the caller's record, which then has its place in the
        // timeline without being read again. search_text holds the folded content that search
        // matches against, so it must be written together with content.
        m.seq = m_db.insertContent(
            QStringLiteral("INSERT INTO messages (id, channel_id, author_id, content, reply_to_id, "
                           "created_at, link_preview, search_text) VALUES (?,?,?,?,?,?,?,?)"),
            {m.id, timelineId, m.authorId, text(m.content), nullIfEmpty(m.replyToId), m.createdAt,
             previewText(m.linkPreview), text(foldForSearch(m.content))});
        return;
    }
    // Conversation messages have no search_text in this statement, which is why the two kinds do
    // not share one INSERT.
    m.seq = m_db.insertContent(
        QStringLiteral("INSERT INTO conversation_messages (id, conversation_id, author_id, "
                       "content, reply_to_id, created_at, link_preview) VALUES (?,?,?,?,?,?,?)"),
        {m.id, timelineId, m.authorId, text(m.content), nullIfEmpty(m.replyToId), m.createdAt,
         previewText(m.linkPreview)});
}

std::optional<MessageRecord> MessageStore::byId(const QString& timelineId, const QString& id,
                                                const QString& readerId) {
    // Requiring the timeline id as well means that a message id from another channel or
    // conversation finds nothing. Deleted messages are returned, marked as such.
    auto list =
        load(QStringLiteral("WHERE m.%1 = ? AND m.id = ?").arg(m_key), {timelineId, id}, readerId);
    return list.isEmpty() ? std::nullopt : std::optional(list.first());
}

QList<MessageRecord> MessageStore::page(const QString& timelineId, qint64 beforeSeq, int limit,
                                        const QString& readerId) {
    // A beforeSeq of 0 or less asks for the newest page. The order is descending so that LIMIT
    // keeps the messages nearest to the starting point rather than the oldest of the timeline.
    auto list =
        beforeSeq > 0
            ? load(QStringLiteral("WHERE m.%1 = ? AND m.seq < ? ORDER BY m.seq DESC LIMIT ?")
                       .arg(m_key),
                   {timelineId, beforeSeq, limit}, readerId)
            : load(QStringLiteral("WHERE m.%1 = ? ORDER BY m.seq DESC LIMIT ?").arg(m_key),
                   {timelineId, limit}, readerId);
    // Turns the page back to oldest first. With seq 1 to 10, beforeSeq 8 and limit 3, the query
    // gives 7, 6, 5 and the caller gets 5, 6, 7.
    std::reverse(list.begin(), list.end());
    return list;
}

QList<MessageRecord> MessageStore::after(const QString& timelineId, qint64 afterSeq, int limit,
                                         const QString& readerId) {
    // Ascending order already puts the nearest messages first, so nothing is reversed: with seq 1
    // to 10, afterSeq 7 and limit 2 give 8 and 9.
    return load(QStringLiteral("WHERE m.%1 = ? AND m.seq > ? ORDER BY m.seq LIMIT ?").arg(m_key),
                {timelineId, afterSeq, limit}, readerId);
}

bool MessageStore::hasBefore(const QString& timelineId, qint64 seq) {
    // Deleted messages count here, in line with page, which returns them too.
    return m_db
        .selectOne(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND seq < ? LIMIT 1").arg(m_table, m_key),
            {timelineId, seq})
        .has_value();
}

bool MessageStore::isNewest(const QString& timelineId, qint64 seq) {
    // Asks whether anything later exists, so it is also true for a timeline without messages. A
    // later message that is deleted still makes this false.
    return !m_db.selectOne(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND seq > ? LIMIT 1")
                               .arg(m_table, m_key),
                           {timelineId, seq})
                .has_value();
}

void MessageStore::edit(const QString& id, const QString& content, const QString& editedAt) {
    // Content and search_text change in one statement, so search cannot match the old wording
    // after an edit. Mentions and the link preview are not touched; clearMentions, addMention and
    // setLinkPreview update those.
    if (m_kind == Kind::Channel) {
        m_db.execContent(QStringLiteral("UPDATE messages SET content = ?, edited_at = ?, "
                                        "search_text = ? WHERE id = ?"),
                         {text(content), editedAt, text(foldForSearch(content)), id});
        return;
    }
    m_db.execContent(
        QStringLiteral("UPDATE conversation_messages SET content = ?, edited_at = ? WHERE id = ?"),
        {text(content), editedAt, id});
}

void MessageStore::setLinkPreview(const QString& id, const std::optional<QJsonObject>& preview) {
    // Passing no preview writes NULL and so removes an existing one.
    m_db.execContent(QStringLiteral("UPDATE %1 SET link_preview = ? WHERE id = ?").arg(m_table),
                     {previewText(preview), id});
}

void MessageStore::softDelete(const QString& id) {
    // The text is dropped, not only hidden: a deleted message keeps no
    // content, and nothing hangs on it any more.
    m_db.execContent(QStringLiteral("UPDATE %1 SET is_deleted = 1, content = '', "
                                    "link_preview = NULL WHERE id = ?")
                         .arg(m_table),
                     {id});
    // Reactions exist for both kinds, so they are cleared before the early return for
    // conversations.
    clearReactions(id);
    if (m_kind != Kind::Channel)
        return;
    // An empty search_text keeps the dropped words from living on in the folded copy, and clearing
    // pinned_at unpins the message.
    m_db.execContent(
        QStringLiteral("UPDATE messages SET search_text = '', pinned_at = NULL WHERE id = ?"),
        {id});
    clearMentions(id);
    // Its files can no longer be read, nor named by another message; the
    // objects themselves go at the next start.
    m_db.execContent(QStringLiteral("DELETE FROM message_attachments WHERE message_id = ?"), {id});
    m_db.execContent(QStringLiteral("DELETE FROM uploads WHERE message_id = ?"), {id});
}

void MessageStore::clearMentions(const QString& messageId) {
    m_db.execContent(QStringLiteral("DELETE FROM message_mentions WHERE message_id = ?"),
                     {messageId});
}

void MessageStore::addMention(const QString& messageId, const QString& kind,
                              const QString& targetId) {
    // OR IGNORE lets the same target be named repeatedly in one message without an error where a
    // uniqueness constraint covers it.
    m_db.execContent(
        QStringLiteral(
            "INSERT OR IGNORE INTO message_mentions (message_id, target_kind, target_id) "
            "VALUES (?,?,?)"),
        {messageId, kind, targetId});
}

bool MessageStore::addReaction(const QString& messageId, const QString& userId,
                               const ReactionEmoji& emoji) {
    return m_db.execContent(
               QStringLiteral("INSERT OR IGNORE INTO %1 (message_id, user_id, emoji, "
                              "custom_emoji_id, created_at) VALUES (?,?,?,?,?)")
                   .arg(m_reactions),
               {messageId, userId, emoji.key, nullIfEmpty(emoji.customEmojiId), nowIso()}) > 0;
}

void MessageStore::removeReaction(const QString& messageId, const QString& userId,
                                  const ReactionEmoji& emoji) {
    m_db.execContent(QStringLiteral("DELETE FROM %1 WHERE message_id = ? AND user_id = ? AND "
                                    "emoji = ? AND custom_emoji_id IS ?")
                         .arg(m_reactions),
                     {messageId, userId, emoji.key, nullIfEmpty(emoji.customEmojiId)});
}

void MessageStore::clearReactions(const QString& messageId) {
    m_db.execContent(QStringLiteral("DELETE FROM %1 WHERE message_id = ?").arg(m_reactions),
                     {messageId});
}

QList<ReactionRecord> MessageStore::reactions(const QString& messageId, const QString& readerId) {
    QList<ReactionRecord> out;
    const auto rows =
        m_db.select(QStringLiteral("SELECT %2, COUNT(*), SUM(r.user_id = ?) FROM %1 r %3 "
                                   "WHERE r.message_id = ? GROUP BY r.emoji, r.custom_emoji_id "
                                   "ORDER BY MIN(r.rowid)")
                        .arg(m_reactions, reactionColumns, reactionJoin),
                    {readerId, messageId});
    for (const auto& r : rows)
        out.append(groupFrom(r));
    return out;
}

QList<MessageStore::Reactors> MessageStore::reactors(const QString& messageId,
                                                     const std::optional<ReactionEmoji>& only) {
    QList<Reactors> out;
    const auto rows = m_db.select(
        QStringLiteral("SELECT %2, r.user_id FROM %1 r %3 WHERE r.message_id = ? "
                       "AND (? OR (r.emoji = ? AND r.custom_emoji_id IS ?)) ORDER BY r.rowid")
            .arg(m_reactions, reactionColumns, reactionJoin),
        {messageId, !only.has_value(), only ? only->key : QStringLiteral(""),
         only ? nullIfEmpty(only->customEmojiId) : QVariant()});
    for (const auto& r : rows) {
        const auto reaction = reactionFrom(r);
        auto it = std::find_if(out.begin(), out.end(), [&reaction](const Reactors& g) {
            return g.group.key == reaction.key;
        });
        if (it == out.end())
            it = out.insert(out.end(), {reaction, {}});
        it->userIds.append(r[5].toString());
        it->group.count = int(it->userIds.size());
    }
    return out;
}

int MessageStore::distinctReactions(const QString& messageId) {
    // Counts different emojis, not reactions: five users with the same emoji give 1.
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(DISTINCT emoji) FROM %1 WHERE message_id = ?")
                    .arg(m_reactions),
                {messageId})
        .toInt();
}

QList<QPair<QString, QString>> MessageStore::reactedWith(const QString& customEmojiId) {
    QList<QPair<QString, QString>> out;
    const auto rows = m_db.select(
        QStringLiteral("SELECT m.%3, m.id FROM %1 m WHERE m.id IN "
                       "(SELECT message_id FROM %2 WHERE custom_emoji_id = ?) ORDER BY m.seq")
            .arg(m_table, m_reactions, m_key),
        {customEmojiId});
    for (const auto& r : rows)
        out.append({r[0].toString(), r[1].toString()});
    return out;
}

void MessageStore::report(const QString& messageId, const QString& reporterId,
                          const QString& reason) {
    // A plain INSERT, so a repeated report is not silently skipped as a repeated reaction is;
    // reported tells beforehand whether this user already has one.
    m_db.execContent(QStringLiteral("INSERT INTO %1 (message_id, reporter_id, reason, created_at) "
                                    "VALUES (?,?,?,?)")
                         .arg(m_reports),
                     {messageId, reporterId, nullIfEmpty(reason), nowIso()});
}

bool MessageStore::reported(const QString& messageId, const QString& reporterId) {
    return m_db
        .selectOne(QStringLiteral("SELECT 1 FROM %1 WHERE message_id = ? AND reporter_id = ?")
                       .arg(m_reports),
                   {messageId, reporterId})
        .has_value();
}

void MessageStore::setPinned(const QString& id, const QString& pinnedAt) {
    // An empty pinnedAt unpins. It must become NULL, since an empty string would still pass the IS
    // NOT NULL test in pinned and pinnedCount.
    m_db.execContent(QStringLiteral("UPDATE %1 SET pinned_at = ? WHERE id = ?").arg(m_table),
                     {nullIfEmpty(pinnedAt), id});
}

QList<MessageRecord> MessageStore::pinned(const QString& timelineId, int limit,
                                          const QString& readerId) {
    // Latest pin first, with seq deciding between equal pin times.
    return load(QStringLiteral("WHERE m.%1 = ? AND m.pinned_at IS NOT NULL AND m.is_deleted = 0 "
                               "ORDER BY m.pinned_at DESC, m.seq DESC LIMIT ?")
                    .arg(m_key),
                {timelineId, limit}, readerId);
}

int MessageStore::pinnedCount(const QString& timelineId) {
    // Uses the same conditions as pinned, so the count agrees with that list when no limit cuts
    // it; change both together.
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND pinned_at IS NOT NULL "
                               "AND is_deleted = 0")
                    .arg(m_table, m_key),
                {timelineId})
        .toInt();
}

QList<MessageRecord> MessageStore::search(const QString& timelineId, const QStringList& words,
                                          const QString& authorId, qint64 beforeSeq, int limit,
                                          const QString& readerId) {
    // The statement is put together from fixed pieces only; every value,
    // the words included, is bound.
    QString where = QStringLiteral("WHERE m.channel_id = ? AND m.is_deleted = 0");
    // Values must be appended in the order their placeholders enter the statement. With beforeSeq
    // 50, no author and two words, the binds are timeline, 50, first pattern, second pattern,
    // limit. The statement names channel_id and search_text directly, so it suits a store of the
    // channel kind only.
    QVariantList binds{timelineId};
    // As in page, 0 or less means starting from the newest message.
    if (beforeSeq > 0) {
        where += QStringLiteral(" AND m.seq < ?");
        binds.append(beforeSeq);
    }
    if (!authorId.isEmpty()) {
        where += QStringLiteral(" AND m.author_id = ?");
        binds.append(authorId);
    }
    // Each word adds its own AND, so a message must match all of them, in any order. An empty list
    // adds no condition and leaves the other filters to decide. The ESCAPE clause makes a
    // backslash the escape character in the pattern.
    for (const auto& word : words) {
        where += QStringLiteral(" AND m.search_text LIKE ? ESCAPE '\\'");
        binds.append(containsPattern(word));
    }
    where += QStringLiteral(" ORDER BY m.seq DESC LIMIT ?");
    // The limit's placeholder is last in the statement, so its value is bound last. Results stay
    // newest first, unlike those of page.
    binds.append(limit);
    return load(where, binds, readerId);
}

void MessageStore::addAttachment(const QString& messageId, const AttachmentRecord& a,
                                 int position) {
    // The url is not stored, because attachmentFrom builds it on each read. position sets the
    // order in which attachFiles lists the files.
    m_db.insertContent(QStringLiteral("INSERT INTO message_attachments (id, message_id, "
                                      "object_key, file_name, content_type, size_bytes, "
                                      "is_image, position) VALUES (?,?,?,?,?,?,?,?)"),
                       {a.id, messageId, a.objectKey, a.fileName, a.contentType, a.sizeBytes,
                        a.isImage, position});
}

std::optional<AttachmentRecord> MessageStore::attachment(const QString& messageId,
                                                         const QString& attachmentId) {
    // Both ids must match, so an attachment cannot be reached through a message it does not belong
    // to.
    const auto row = m_db.selectOne(QStringLiteral("SELECT %1 FROM message_attachments a "
                                                   "WHERE a.message_id = ? AND a.id = ?")
                                        .arg(attachmentColumns),
                                    {messageId, attachmentId});
    return row ? std::optional(attachmentFrom(*row)) : std::nullopt;
}

std::optional<AttachmentRecord> MessageStore::attachmentByKey(const QString& objectKey) {
    // The key alone does not name a message, so the join finds the owner and leaves out a file
    // whose message is deleted.
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 FROM message_attachments a JOIN messages m ON m.id = "
                       "a.message_id WHERE a.object_key = ? AND m.is_deleted = 0")
            .arg(attachmentColumns),
        {objectKey});
    return row ? std::optional(attachmentFrom(*row)) : std::nullopt;
}

} // namespace devservice
