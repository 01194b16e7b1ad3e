/*
 * Reads and writes the channel and category rows of servers and keeps their order. Categories and
 * uncategorised channels share one run of positions at the top level, while the channels in a
 * category have a run of their own. A caller can ask nextPosition for a slot and pass it to a
 * create or place call, which stores it as given and shifts nothing else.
 */
#include "devservice/store/ChannelStore.h"

#include "devservice/db/Database.h"

namespace devservice {

namespace {

// toChannel reads these by index, so the order here and there must change together.
const QString channelColumns =
    QStringLiteral("id, server_id, category_id, name, topic, type, position");

ChannelRecord toChannel(const Row& r) {
    ChannelRecord c;
    c.id = r[0].toString();
    c.serverId = r[1].toString();
    c.categoryId = r[2].toString();
    c.name = r[3].toString();
    c.topic = r[4].toString();
    c.type = r[5].toString();
    c.position = r[6].toInt();
    return c;
}

// An absent category has to be NULL and not empty text, because the NULL tests in channels and
// nextPosition decide by it which channels are top level. NULL reads back as an empty string in
// toChannel.
QVariant nullIfEmpty(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

ChannelStore::ChannelStore(Database& db)
    : m_db(db) {}

void ChannelStore::createChannel(const ChannelRecord& c) {
    m_db.exec(QStringLiteral("INSERT INTO channels (id, server_id, category_id, name, topic, type, "
                             "position, created_at) VALUES (?,?,?,?,?,?,?,datetime('now'))"),
              {c.id, c.serverId, nullIfEmpty(c.categoryId), c.name, nullIfEmpty(c.topic), c.type,
               c.position});
}

void ChannelStore::updateChannel(const QString& id, const QString& name, const QString& topic) {
    m_db.exec(QStringLiteral("UPDATE channels SET name = ?, topic = ? WHERE id = ?"),
              {name, nullIfEmpty(topic), id});
}

void ChannelStore::removeChannel(const QString& id) {
    // surface_id holds channel and category ids alike, so removeCategory clears its overrides the
    // same way.
    m_db.exec(QStringLiteral("DELETE FROM permission_overrides WHERE surface_id = ?"), {id});
    m_db.exec(QStringLiteral("DELETE FROM channels WHERE id = ?"), {id});
}

std::optional<ChannelRecord> ChannelStore::channel(const QString& id) {
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 FROM channels WHERE id = ?").arg(channelColumns), {id});
    return row ? std::optional(toChannel(*row)) : std::nullopt;
}

// Say channel x is at 0, category A at 1 with channels a0 and a1, and channel y at 2: the first
// sort key is 0, 1, 1, 2, giving x, a0, a1, y. On a tie uncategorised channels come first, and the
// category id keeps two categories at one position from mixing their channels.
QList<ChannelRecord> ChannelStore::channels(const QString& serverId) {
    QList<ChannelRecord> out;
    const auto rows =
        // Display order: uncategorised channels and categories interleaved by
        // position, each category's channels together, so that "the first
        // text channel" is the one people see first.
        m_db.select(QStringLiteral("SELECT %1 FROM channels WHERE server_id = ? ORDER BY "
                                   "COALESCE((SELECT c.position FROM categories c "
                                   "WHERE c.id = channels.category_id), channels.position), "
                                   "category_id IS NOT NULL, COALESCE(category_id, id), "
                                   "channels.position, id")
                        .arg(channelColumns),
                    {serverId});
    for (const auto& r : rows)
        out.append(toChannel(r));
    return out;
}

void ChannelStore::placeChannel(const QString& id, const QString& categoryId, int position) {
    m_db.exec(QStringLiteral("UPDATE channels SET category_id = ?, position = ? WHERE id = ?"),
              {nullIfEmpty(categoryId), position, id});
}

void ChannelStore::createCategory(const CategoryRecord& c) {
    m_db.exec(
        QStringLiteral("INSERT INTO categories (id, server_id, name, position) VALUES (?,?,?,?)"),
        {c.id, c.serverId, c.name, c.position});
}

void ChannelStore::renameCategory(const QString& id, const QString& name) {
    m_db.exec(QStringLiteral("UPDATE categories SET name = ? WHERE id = ?"), {name, id});
}

void ChannelStore::removeCategory(const QString& serverId, const QString& id) {
    // Read before the moves, and counts the category itself. If that category is last at 3, next
    // is 4 and its two channels land at 4 and 5 in their old order. The gap at 3 does not disturb
    // sorting.
    int next = nextPosition(serverId, QString());
    const auto rows = m_db.select(
        QStringLiteral("SELECT id FROM channels WHERE category_id = ? ORDER BY position, id"),
        {id});
    for (const auto& r : rows)
        placeChannel(r[0].toString(), QString(), next++);
    // The category goes after its channels have moved, so none of them is left pointing at a
    // missing row.
    m_db.exec(QStringLiteral("DELETE FROM permission_overrides WHERE surface_id = ?"), {id});
    m_db.exec(QStringLiteral("DELETE FROM categories WHERE id = ?"), {id});
}

// Both ids must match, so a category of another server comes back as nullopt.
std::optional<CategoryRecord> ChannelStore::category(const QString& serverId, const QString& id) {
    const auto row = m_db.selectOne(
        QStringLiteral(
            "SELECT id, server_id, name, position FROM categories WHERE server_id = ? AND id = ?"),
        {serverId, id});
    if (!row)
        return std::nullopt;
    return CategoryRecord{(*row)[0].toString(), (*row)[1].toString(), (*row)[2].toString(),
                          (*row)[3].toInt()};
}

QList<CategoryRecord> ChannelStore::categories(const QString& serverId) {
    QList<CategoryRecord> out;
    for (const auto& r :
         m_db.select(QStringLiteral("SELECT id, server_id, name, position FROM categories "
                                    "WHERE server_id = ? ORDER BY position, id"),
                     {serverId}))
        out.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toInt()});
    return out;
}

void ChannelStore::placeCategory(const QString& id, int position) {
    m_db.exec(QStringLiteral("UPDATE categories SET position = ? WHERE id = ?"), {position, id});
}

int ChannelStore::nextPosition(const QString& serverId, const QString& categoryId) {
    if (!categoryId.isEmpty())
        return m_db
            .scalar(
                QStringLiteral(
                    "SELECT COALESCE(MAX(position) + 1, 0) FROM channels WHERE category_id = ?"),
                {categoryId})
            .toInt();
    // The two-argument MAX of SQLite gives NULL when either side is NULL, so each side falls back
    // to 0 by itself. Categories up to 3 and uncategorised channels up to 4 give max(4, 5) = 5; an
    // empty server gives 0. Gaps lower down are not filled.
    return m_db
        .scalar(QStringLiteral(
                    "SELECT MAX(COALESCE((SELECT MAX(position) + 1 FROM categories WHERE server_id "
                    "= ?), 0), "
                    "COALESCE((SELECT MAX(position) + 1 FROM channels WHERE server_id = ? AND "
                    "category_id IS NULL), 0))"),
                {serverId, serverId})
        .toInt();
}

} // namespace devservice
