#include "devservice/store/ServerStore.h"

#include "devservice/core/Ids.h"
#include "devservice/db/Database.h"

#include <QHash>

namespace devservice {

namespace {

const QString serverColumns =
    QStringLiteral("s.id, s.name, s.owner_id, s.icon_url, s.background_url, s.created_at, "
                   "(SELECT COUNT(*) FROM members m WHERE m.server_id = s.id), "
                   "s.icon_object_key, s.background_object_key");

// A stored object's address wins over an address kept as it is.
ServerRecord toServer(const Row& r, const QString& mediaUrlBase) {
    ServerRecord s{r[0].toString(), r[1].toString(), r[2].toString(),
                   r[3].toString(), r[4].toString(), r[5].toString(),
                   r[6].toInt(),    r[7].toString(), r[8].toString()};
    if (!s.iconObjectKey.isEmpty())
        s.iconUrl = mediaUrlBase + s.iconObjectKey;
    if (!s.backgroundObjectKey.isEmpty())
        s.backgroundUrl = mediaUrlBase + s.backgroundObjectKey;
    return s;
}

// Needs the aliases m and u from loadMembers. The server id at index 12 is not copied into the
// record; it selects whose roles to load.
const QString memberColumns = QStringLiteral(
    "m.user_id, u.username, u.display_name, m.nickname, u.avatar_url, u.status, m.joined_at, "
    "m.timed_out_until, u.is_bot, m.is_muted, m.is_text_muted, m.mentions_enabled, m.server_id");

} // namespace

ServerStore::ServerStore(Database& db)
    : m_db(db) {}

// Writes only these four fields, so picture addresses in the record are not stored. The owner does
// not become a member here: until addMember runs, forUser does not list the server for them and
// the count leaves them out.
void ServerStore::create(const ServerRecord& s) {
    m_db.exec(
        QStringLiteral("INSERT INTO servers (id, name, owner_id, created_at) VALUES (?,?,?,?)"),
        {s.id, s.name, s.ownerId, s.createdAt});
}

std::optional<ServerRecord> ServerStore::byId(const QString& id) {
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 FROM servers s WHERE s.id = ?").arg(serverColumns), {id});
    return row ? std::optional(toServer(*row, m_mediaUrlBase)) : std::nullopt;
}

QList<ServerRecord> ServerStore::forUser(const QString& userId) {
    QList<ServerRecord> out;
    // Joins within the same millisecond keep the order they were made in.
    const auto rows = m_db.select(
        QStringLiteral("SELECT %1 FROM servers s JOIN members me ON me.server_id = s.id "
                       "WHERE me.user_id = ? ORDER BY me.joined_at, me.rowid")
            .arg(serverColumns),
        {userId});
    for (const auto& r : rows)
        out.append(toServer(r, m_mediaUrlBase));
    return out;
}

void ServerStore::rename(const QString& id, const QString& name) {
    m_db.exec(QStringLiteral("UPDATE servers SET name = ? WHERE id = ?"), {name, id});
}

void ServerStore::setMedia(const QString& id, Media media, const QString& objectKey) {
    // The column comes from the enum, never from a request.
    const QString column = media == Media::Icon ? QStringLiteral("icon_object_key")
                                                : QStringLiteral("background_object_key");
    m_db.exec(QStringLiteral("UPDATE servers SET %1 = ?, %2 = NULL WHERE id = ?")
                  .arg(column, media == Media::Icon ? QStringLiteral("icon_url")
                                                    : QStringLiteral("background_url")),
              {objectKey.isEmpty() ? QVariant() : QVariant(objectKey), id});
}

void ServerStore::remove(const QString& id) {
    m_db.exec(QStringLiteral("DELETE FROM servers WHERE id = ?"), {id});
}

// For someone already in the server the insert is meant to be ignored, which keeps their first
// joined_at and so their place in the ordered lists.
void ServerStore::addMember(const QString& serverId, const QString& userId) {
    m_db.exec(QStringLiteral(
                  "INSERT OR IGNORE INTO members (server_id, user_id, joined_at) VALUES (?,?,?)"),
              {serverId, userId, nowIso()});
}

void ServerStore::removeMember(const QString& serverId, const QString& userId) {
    m_db.exec(QStringLiteral("DELETE FROM members WHERE server_id = ? AND user_id = ?"),
              {serverId, userId});
}

bool ServerStore::isMember(const QString& serverId, const QString& userId) {
    return m_db
        .selectOne(QStringLiteral("SELECT 1 FROM members WHERE server_id = ? AND user_id = ?"),
                   {serverId, userId})
        .has_value();
}

// `where` is spliced into the SQL as it stands and may also carry ORDER BY and LIMIT, so it must
// be fixed text with its values in `binds`. It must also limit the rows to one server, because
// roles are loaded for the first row's server only.
QList<MemberRecord> ServerStore::loadMembers(const QString& where, const QVariantList& binds) {
    const auto rows =
        m_db.select(QStringLiteral("SELECT %1 FROM members m JOIN users u ON u.id = m.user_id %2")
                        .arg(memberColumns, where),
                    binds);
    if (rows.isEmpty())
        return {};
    QHash<QString, QStringList> roles;
    const QString serverId = rows.first()[12].toString();
    // Fetches the holdings of the whole server in one query instead of one per member, even when a
    // single member is asked for. The order by position puts each member's highest role first in
    // roleIds.
    for (const auto& r :
         m_db.select(QStringLiteral("SELECT mr.user_id, mr.role_id FROM member_roles mr "
                                    "JOIN roles r ON r.id = mr.role_id WHERE mr.server_id = ? "
                                    "ORDER BY r.position DESC"),
                     {serverId}))
        roles[r[0].toString()].append(r[1].toString());
    QList<MemberRecord> out;
    for (const auto& r : rows) {
        MemberRecord m;
        m.userId = r[0].toString();
        m.username = r[1].toString();
        m.displayName = r[2].toString();
        m.nickname = r[3].toString();
        m.avatarUrl = r[4].toString();
        m.status = r[5].toString();
        m.joinedAt = r[6].toString();
        m.timedOutUntil = r[7].toString();
        m.isBot = r[8].toBool();
        m.isMuted = r[9].toBool();
        m.isTextMuted = r[10].toBool();
        m.mentionsEnabled = r[11].toBool();
        // Gives an empty list for a member with no stored roles, without adding a key to the hash.
        m.roleIds = roles.value(m.userId);
        out.append(std::move(m));
    }
    return out;
}

std::optional<MemberRecord> ServerStore::member(const QString& serverId, const QString& userId) {
    auto list =
        loadMembers(QStringLiteral("WHERE m.server_id = ? AND m.user_id = ?"), {serverId, userId});
    return list.isEmpty() ? std::nullopt : std::optional(list.first());
}

QList<MemberRecord> ServerStore::members(const QString& serverId) {
    return loadMembers(QStringLiteral("WHERE m.server_id = ? ORDER BY m.joined_at, m.user_id"),
                       {serverId});
}

QList<MemberRecord> ServerStore::memberPage(const QString& serverId, const QString& afterUserId,
                                            int limit) {
    // Pages by the last user id seen, so members who join or leave between calls do not shift
    // later pages. With members a, b, c, d and a limit of 2, an empty start gives a and b, then
    // passing b gives c and d. The start must be empty text and not a null string, since comparing
    // with NULL matches no row.
    return loadMembers(
        QStringLiteral("WHERE m.server_id = ? AND m.user_id > ? ORDER BY m.user_id LIMIT ?"),
        {serverId, afterUserId.isEmpty() ? QStringLiteral("") : afterUserId, limit});
}

QStringList ServerStore::memberIds(const QString& serverId) {
    QStringList ids;
    for (const auto& r :
         m_db.select(QStringLiteral("SELECT user_id FROM members WHERE server_id = ?"), {serverId}))
        ids.append(r[0].toString());
    return ids;
}

// The timeout is compared as text, so `now` must have the same format as the stored value for the
// order to follow time. A member with no timeout has NULL there, which does not match, and a
// timeout equal to `now` has already ended. Someone who is not a member has no row and gives
// false.
bool ServerStore::sendBlocked(const QString& serverId, const QString& userId, const QString& now) {
    return m_db
        .selectOne(QStringLiteral("SELECT 1 FROM members WHERE server_id = ? AND user_id = ? AND "
                                  "(is_text_muted = 1 OR timed_out_until > ?)"),
                   {serverId, userId, now})
        .has_value();
}

void ServerStore::setMentionsEnabled(const QString& serverId, const QString& userId, bool enabled) {
    m_db.exec(QStringLiteral(
                  "UPDATE members SET mentions_enabled = ? WHERE server_id = ? AND user_id = ?"),
              {enabled, serverId, userId});
}

void ServerStore::setMuted(const QString& serverId, const QString& userId, bool muted) {
    m_db.exec(QStringLiteral("UPDATE members SET is_muted = ? WHERE server_id = ? AND user_id = ?"),
              {muted, serverId, userId});
}

void ServerStore::setTimedOutUntil(const QString& serverId, const QString& userId,
                                   const QString& until) {
    m_db.exec(QStringLiteral(
                  "UPDATE members SET timed_out_until = ? WHERE server_id = ? AND user_id = ?"),
              {until.isEmpty() ? QVariant() : QVariant(until), serverId, userId});
}

QStringList ServerStore::coMemberIds(const QString& userId) {
    QStringList ids;
    // DISTINCT is needed because the join yields one row per shared server: two users together in
    // three servers would otherwise list each other three times. The last condition removes the
    // user's own row.
    for (const auto& r :
         m_db.select(QStringLiteral("SELECT DISTINCT o.user_id FROM members me JOIN members o "
                                    "ON o.server_id = me.server_id WHERE me.user_id = ? "
                                    "AND o.user_id <> ?"),
                     {userId, userId}))
        ids.append(r[0].toString());
    return ids;
}

} // namespace devservice
