/*
 * Keeps friendships and blocks, two tables that do not affect each other here. A friendship is
 * stored under its two user ids in sorted order, with the requester in a column of its own, so a
 * lookup works from either side and the direction of the request is not lost. A row starts as
 * pending in request, and respond then sets its status and answer time. Blocks are one-directional
 * rows, so a mutual block takes two of them.
 */
#include "devservice/store/FriendStore.h"

#include "devservice/db/Database.h"

namespace devservice {

namespace {

// The CASE yields the addressee, which has no column of its own: the member of the pair who is not
// the requester. For low "u1" and high "u2", requester "u2" gives "u1" and requester "u1" gives
// "u2".
const QString columns = QStringLiteral(
    "id, requester_id, CASE WHEN requester_id = user_low THEN user_high ELSE user_low END, "
    "status, created_at, responded_at");

FriendshipRecord toFriendship(const Row& r) {
    return {r[0].toString(), r[1].toString(), r[2].toString(),
            r[3].toString(), r[4].toString(), r[5].toString()};
}

// Reads and writes must both go through this order. A row written as (high, low) would never be
// matched by between or removeBetween.
std::pair<QString, QString> ordered(const QString& a, const QString& b) {
    return a < b ? std::pair(a, b) : std::pair(b, a);
}

} // namespace

FriendStore::FriendStore(Database& db)
    : m_db(db) {}

// Finds the row in any status, pending included, so a result does not mean the two are friends;
// areFriends checks that.
std::optional<FriendshipRecord> FriendStore::between(const QString& a, const QString& b) {
    const auto [low, high] = ordered(a, b);
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 FROM friendships WHERE user_low = ? AND user_high = ?")
            .arg(columns),
        {low, high});
    return row ? std::optional(toFriendship(*row)) : std::nullopt;
}

std::optional<FriendshipRecord> FriendStore::byId(const QString& id) {
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 FROM friendships WHERE id = ?").arg(columns), {id});
    return row ? std::optional(toFriendship(*row)) : std::nullopt;
}

void FriendStore::request(const FriendshipRecord& f) {
    // The old row has to go before the insert, so that the pair ends up with one row and a
    // previous answer does not linger.
    removeBetween(f.requesterId, f.addresseeId);
    const auto [low, high] = ordered(f.requesterId, f.addresseeId);
    // The status is fixed to pending whatever the record carries, and responded_at is left out
    // because nobody has answered yet.
    m_db.exec(QStringLiteral("INSERT INTO friendships (id, user_low, user_high, requester_id, "
                             "status, created_at) VALUES (?,?,?,?,?,?)"),
              {f.id, low, high, f.requesterId, QStringLiteral("pending"), f.createdAt});
}

void FriendStore::respond(const QString& id, const QString& status, const QString& at) {
    // The status is stored as given. The queries here recognise only the exact words "pending" and
    // "accepted", so a row with any other status is in neither list.
    m_db.exec(QStringLiteral("UPDATE friendships SET status = ?, responded_at = ? WHERE id = ?"),
              {status, at, id});
}

void FriendStore::remove(const QString& id) {
    m_db.exec(QStringLiteral("DELETE FROM friendships WHERE id = ?"), {id});
}

void FriendStore::removeBetween(const QString& a, const QString& b) {
    const auto [low, high] = ordered(a, b);
    m_db.exec(QStringLiteral("DELETE FROM friendships WHERE user_low = ? AND user_high = ?"),
              {low, high});
}

bool FriendStore::areFriends(const QString& a, const QString& b) {
    const auto friendship = between(a, b);
    return friendship && friendship->status == QLatin1String("accepted");
}

QList<FriendshipRecord> FriendStore::friendships(const QString& userId) {
    QList<FriendshipRecord> out;
    // The user may be on either side of the sorted pair, so the id is bound twice. The friendship
    // answered longest ago comes first.
    for (const auto& r :
         m_db.select(QStringLiteral("SELECT %1 FROM friendships WHERE (user_low = ? OR "
                                    "user_high = ?) AND status = 'accepted' ORDER BY responded_at")
                         .arg(columns),
                     {userId, userId}))
        out.append(toFriendship(r));
    return out;
}

QList<FriendshipRecord> FriendStore::pending(const QString& userId) {
    QList<FriendshipRecord> out;
    // Holds requests the user sent as well as those received, newest first; the requester id in
    // each record tells them apart.
    for (const auto& r :
         m_db.select(QStringLiteral("SELECT %1 FROM friendships WHERE (user_low = ? OR "
                                    "user_high = ?) AND status = 'pending' "
                                    "ORDER BY created_at DESC, rowid DESC")
                         .arg(columns),
                     {userId, userId}))
        out.append(toFriendship(r));
    return out;
}

QStringList FriendStore::friendIds(const QString& userId) {
    QStringList out;
    // Follows the order of friendships, so ids come by the time of acceptance.
    for (const auto& f : friendships(userId))
        out.append(f.otherThan(userId));
    return out;
}

void FriendStore::block(const QString& blockerId, const QString& blockedId, const QString& at) {
    // Blocking leaves the friendships table alone; ending a friendship or request takes a separate
    // removeBetween. Where a uniqueness constraint makes OR IGNORE skip the insert, the first
    // created_at remains.
    m_db.exec(QStringLiteral("INSERT OR IGNORE INTO user_blocks (blocker_id, blocked_id, "
                             "created_at) VALUES (?,?,?)"),
              {blockerId, blockedId, at});
}

void FriendStore::unblock(const QString& blockerId, const QString& blockedId) {
    m_db.exec(QStringLiteral("DELETE FROM user_blocks WHERE blocker_id = ? AND blocked_id = ?"),
              {blockerId, blockedId});
}

// Direction matters: this is true only if the first user blocked the second.
bool FriendStore::blocks(const QString& blockerId, const QString& blockedId) {
    return m_db
        .selectOne(
            QStringLiteral("SELECT 1 FROM user_blocks WHERE blocker_id = ? AND blocked_id = ?"),
            {blockerId, blockedId})
        .has_value();
}

bool FriendStore::blockedEitherWay(const QString& a, const QString& b) {
    // The second query runs only when the first finds no block.
    return blocks(a, b) || blocks(b, a);
}

QStringList FriendStore::blockedBy(const QString& blockerId) {
    QStringList out;
    // The rowid keeps blocks with the same created_at in a fixed order.
    for (const auto& r : m_db.select(QStringLiteral("SELECT blocked_id FROM user_blocks WHERE "
                                                    "blocker_id = ? ORDER BY created_at, rowid"),
                                     {blockerId}))
        out.append(r[0].toString());
    return out;
}

QStringList FriendStore::blockersOf(const QString& blockedId) {
    QStringList out;
    for (const auto& r : m_db.select(QStringLiteral("SELECT blocker_id FROM user_blocks WHERE "
                                                    "blocked_id = ? ORDER BY created_at, rowid"),
                                     {blockedId}))
        out.append(r[0].toString());
    return out;
}

} // namespace devservice
