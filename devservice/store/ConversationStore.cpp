/*
 * Stores conversations and their membership in two tables, conversations and conversation_members.
 * A direct conversation is marked by a non-null direct_key built from both user ids, which lets
 * the pair be looked up without going through the members. Creating a conversation adds no
 * members, so addMember has to follow before it shows up in any per-user query. Listing order
 * comes from updated_at, which changes after creation only through touch.
 */
#include "devservice/store/ConversationStore.h"

#include "devservice/db/Database.h"

namespace devservice {

namespace {

// The order matches the indexes in toConversation, and the c. prefix means each query using it
// must alias conversations as c.
const QString columns =
    QStringLiteral("c.id, c.type, c.name, c.owner_id, c.created_at, c.updated_at");

ConversationRecord toConversation(const Row& r) {
    return {r[0].toString(), r[1].toString(), r[2].toString(),
            r[3].toString(), r[4].toString(), r[5].toString()};
}

// Keeps "no value" as NULL in the table. For direct_key this is essential: directPartners tests IS
// NOT NULL, so an empty string would make a group look direct.
QVariant nullIfEmpty(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

ConversationStore::ConversationStore(Database& db)
    : m_db(db) {}

// Sorting the two ids makes the key the same whichever user comes first: ("u2", "u1") and ("u1",
// "u2") both give "u1:u2". Stored keys depend on this format, so changing it would make existing
// direct conversations unfindable.
QString ConversationStore::directKey(const QString& a, const QString& b) {
    return a < b ? a + QLatin1Char(':') + b : b + QLatin1Char(':') + a;
}

void ConversationStore::create(const ConversationRecord& c, const QString& directKey) {
    // The directKey parameter hides the static function of that name here, so the caller passes
    // the finished key.
    m_db.exec(QStringLiteral("INSERT INTO conversations (id, type, name, owner_id, direct_key, "
                             "created_at, updated_at) VALUES (?,?,?,?,?,?,?)"),
              {c.id, c.type, nullIfEmpty(c.name), nullIfEmpty(c.ownerId), nullIfEmpty(directKey),
               c.createdAt, c.updatedAt});
}

std::optional<ConversationRecord> ConversationStore::byId(const QString& id) {
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 FROM conversations c WHERE c.id = ?").arg(columns), {id});
    return row ? std::optional(toConversation(*row)) : std::nullopt;
}

QList<ConversationRecord> ConversationStore::forUser(const QString& userId) {
    QList<ConversationRecord> out;
    // The rowid settles ties between equal updated_at values, with the later row first.
    const auto rows =
        m_db.select(QStringLiteral("SELECT %1 FROM conversations c JOIN conversation_members me "
                                   "ON me.conversation_id = c.id WHERE me.user_id = ? "
                                   "ORDER BY c.updated_at DESC, c.rowid DESC")
                        .arg(columns),
                    {userId});
    for (const auto& r : rows)
        out.append(toConversation(r));
    return out;
}

std::optional<QString> ConversationStore::directBetween(const QString& a, const QString& b) {
    // Only the key is compared; current membership plays no part in the result.
    const auto id = m_db.scalar(QStringLiteral("SELECT id FROM conversations WHERE direct_key = ?"),
                                {directKey(a, b)});
    return id.isNull() ? std::nullopt : std::optional(id.toString());
}

QHash<QString, QString> ConversationStore::directPartners(const QString& userId) {
    QHash<QString, QString> out;
    // Joins the membership table twice, once for the user and once for the other side, and skips
    // groups through direct_key. A partner who has no member row any more is missing from the
    // result, although directBetween can still find that conversation.
    const auto rows = m_db.select(
        QStringLiteral("SELECT other.user_id, c.id FROM conversations c "
                       "JOIN conversation_members me ON me.conversation_id = c.id "
                       "JOIN conversation_members other ON other.conversation_id = c.id "
                       "AND other.user_id <> me.user_id "
                       "WHERE me.user_id = ? AND c.direct_key IS NOT NULL"),
        {userId});
    // The hash holds one conversation per partner; a second row for the same partner would replace
    // the first.
    for (const auto& r : rows)
        out.insert(r[0].toString(), r[1].toString());
    return out;
}

void ConversationStore::rename(const QString& id, const QString& name) {
    // An empty name clears the column to NULL. updated_at stays as it was, so renaming alone does
    // not move the conversation up in forUser.
    m_db.exec(QStringLiteral("UPDATE conversations SET name = ? WHERE id = ?"),
              {nullIfEmpty(name), id});
}

void ConversationStore::setOwner(const QString& id, const QString& ownerId) {
    m_db.exec(QStringLiteral("UPDATE conversations SET owner_id = ? WHERE id = ?"),
              {nullIfEmpty(ownerId), id});
}

void ConversationStore::touch(const QString& id, const QString& at) {
    m_db.execContent(QStringLiteral("UPDATE conversations SET updated_at = ? WHERE id = ?"),
                     {at, id});
}

void ConversationStore::remove(const QString& id) {
    m_db.exec(QStringLiteral("DELETE FROM conversations WHERE id = ?"), {id});
}

void ConversationStore::addMember(const QString& id, const QString& userId,
                                  const QString& joinedAt) {
    // OR IGNORE skips a row that would break a uniqueness constraint instead of failing, and the
    // row already there keeps its joined_at.
    m_db.exec(QStringLiteral("INSERT OR IGNORE INTO conversation_members (conversation_id, "
                             "user_id, joined_at) VALUES (?,?,?)"),
              {id, userId, joinedAt});
}

void ConversationStore::removeMember(const QString& id, const QString& userId) {
    m_db.exec(QStringLiteral(
                  "DELETE FROM conversation_members WHERE conversation_id = ? AND user_id = ?"),
              {id, userId});
}

bool ConversationStore::isMember(const QString& id, const QString& userId) {
    return m_db
        .selectOne(QStringLiteral("SELECT 1 FROM conversation_members WHERE conversation_id = ? "
                                  "AND user_id = ?"),
                   {id, userId})
        .has_value();
}

QList<ConversationMemberRecord> ConversationStore::members(const QString& id) {
    QList<ConversationMemberRecord> out;
    // The inner join on users leaves out a member without a users row, while isMember looks at the
    // membership table alone. The rowid orders members who joined at the same time.
    const auto rows = m_db.select(
        QStringLiteral("SELECT m.user_id, u.username, u.display_name, u.avatar_url, u.status, "
                       "m.joined_at, u.is_bot FROM conversation_members m "
                       "JOIN users u ON u.id = m.user_id WHERE m.conversation_id = ? "
                       "ORDER BY m.joined_at, m.rowid"),
        {id});
    for (const auto& r : rows)
        out.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                    r[4].toString(), r[5].toString(), r[6].toBool()});
    return out;
}

QStringList ConversationStore::memberIds(const QString& id) {
    QStringList out;
    // Goes through members, so the ids come in joining order and follow the same users join.
    for (const auto& member : members(id))
        out.append(member.userId);
    return out;
}

QStringList ConversationStore::partnerIds(const QString& userId) {
    QStringList out;
    // Unlike directPartners this counts groups too. DISTINCT is needed because two users may share
    // several conversations: one partner met in three of them is still listed once.
    const auto rows = m_db.select(
        QStringLiteral("SELECT DISTINCT other.user_id FROM conversation_members me "
                       "JOIN conversation_members other ON other.conversation_id = "
                       "me.conversation_id AND other.user_id <> me.user_id WHERE me.user_id = ?"),
        {userId});
    for (const auto& r : rows)
        out.append(r[0].toString());
    return out;
}

} // namespace devservice
