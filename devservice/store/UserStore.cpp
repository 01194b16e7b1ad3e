/*
 * Reads and writes accounts, password hashes, legal acceptances and the notes one user keeps on
 * another. Lookups that return a whole account share one column list and one row mapper, while the
 * password hash has a query of its own. Only the existence check keeps state between calls, a set
 * of ids tied to the database's access generation.
 */
#include "devservice/store/UserStore.h"

#include "devservice/core/Ids.h"
#include "devservice/db/Database.h"

namespace devservice {

namespace {

// The order is a contract with toUser, which reads by position: add a new column at the end, or
// the indexes after it shift.
const QString columns =
    QStringLiteral("id, username, email, display_name, avatar_url, status, allow_dm_non_friends, "
                   "is_platform_admin, is_bot, created_at");

// Each index is the zero-based place in `columns`: r[6] is allow_dm_non_friends, r[9] is
// created_at. A NULL avatar becomes an empty string, the reverse of what create does when it
// stores an empty avatar as NULL.
UserRecord toUser(const Row& r) {
    UserRecord u;
    u.id = r[0].toString();
    u.username = r[1].toString();
    u.email = r[2].toString();
    u.displayName = r[3].toString();
    u.avatarUrl = r[4].toString();
    u.status = r[5].toString();
    u.allowDirectMessagesFromNonFriends = r[6].toBool();
    u.isPlatformAdmin = r[7].toBool();
    u.isBot = r[8].toBool();
    u.createdAt = r[9].toString();
    return u;
}

} // namespace

UserStore::UserStore(Database& db)
    : m_db(db) {}

void UserStore::create(const UserRecord& u, const QString& passwordHash) {
    m_db.exec(QStringLiteral("INSERT INTO users (id, username, email, display_name, password_hash, "
                             "avatar_url, status, allow_dm_non_friends, is_platform_admin, is_bot, "
                             "created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
              {u.id, u.username, u.email, u.displayName, passwordHash,
               u.avatarUrl.isEmpty() ? QVariant() : QVariant(u.avatarUrl), u.status,
               u.allowDirectMessagesFromNonFriends, u.isPlatformAdmin, u.isBot, u.createdAt});
}

std::optional<UserRecord> UserStore::byId(const QString& id) {
    const auto row =
        m_db.selectOne(QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(columns), {id});
    return row ? std::optional(toUser(*row)) : std::nullopt;
}

bool UserStore::exists(const QString& id) {
    // The set is dropped as soon as the generation differs from the one it was filled under, and
    // before it is consulted, so an id from an older generation cannot answer from memory.
    if (m_existingGeneration != m_db.accessGeneration()) {
        m_existing.clear();
        m_existingGeneration = m_db.accessGeneration();
    }
    if (m_existing.contains(id))
        return true;
    // A miss is not remembered, because the account may be created later; an unknown id therefore
    // costs a query on each call.
    if (!m_db.selectOne(QStringLiteral("SELECT 1 FROM users WHERE id = ?"), {id}))
        return false;
    m_existing.insert(id);
    return true;
}

std::optional<UserRecord> UserStore::byIdentifier(const QString& identifier) {
    // Only the input is normalised, the columns are compared as they stand: " Anna " is looked up
    // as "anna", once as a username and once as an e-mail address.
    const QString key = identifier.trimmed().toLower();
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 FROM users WHERE username = ? OR email = ?").arg(columns),
        {key, key});
    return row ? std::optional(toUser(*row)) : std::nullopt;
}

bool UserStore::usernameTaken(const QString& username) {
    return m_db.selectOne(QStringLiteral("SELECT 1 FROM users WHERE username = ?"), {username})
        .has_value();
}

bool UserStore::emailTaken(const QString& email) {
    return m_db.selectOne(QStringLiteral("SELECT 1 FROM users WHERE email = ?"), {email})
        .has_value();
}

QString UserStore::passwordHash(const QString& id) {
    return m_db.scalar(QStringLiteral("SELECT password_hash FROM users WHERE id = ?"), {id})
        .toString();
}

void UserStore::setStatus(const QString& id, const QString& status) {
    m_db.exec(QStringLiteral("UPDATE users SET status = ? WHERE id = ?"), {status, id});
}

void UserStore::setDisplayName(const QString& id, const QString& displayName) {
    m_db.exec(QStringLiteral("UPDATE users SET display_name = ? WHERE id = ?"), {displayName, id});
}

void UserStore::setAllowDirectMessages(const QString& id, bool allow) {
    m_db.exec(QStringLiteral("UPDATE users SET allow_dm_non_friends = ? WHERE id = ?"),
              {allow, id});
}

void UserStore::recordLegalAcceptance(const QString& id, const QString& slug,
                                      const QString& version) {
    // If the row clashes with a unique key, OR IGNORE skips the insert without an error and the
    // earlier accepted_at stays.
    m_db.exec(QStringLiteral("INSERT OR IGNORE INTO legal_acceptances (user_id, slug, version, "
                             "accepted_at) VALUES (?,?,?,?)"),
              {id, slug, version, nowIso()});
}

QList<UserRecord> UserStore::search(const QString& text, const QString& excludeId, int limit) {
    QString escaped = text.toLower();
    // Backslash, percent and underscore have a meaning in the LIKE patterns below, so they are
    // escaped to match literally: a_b becomes a\_b. The backslash goes first; done later, it would
    // double the ones added for the other two.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    // An empty text gives %%, which matches any username, so the search then lists people up to
    // the limit.
    const QString anywhere = QLatin1Char('%') + escaped + QLatin1Char('%');
    const QString leading = escaped + QLatin1Char('%');
    QList<UserRecord> out;
    // Comparisons yield 1 or 0, so DESC puts the hits first. For "ann", the user ann comes before
    // anna, and anna before joann, who only contains the text. The equality test takes the
    // unescaped text because = knows no wildcards. The binds must follow the order of the question
    // marks.
    const auto rows = m_db.select(
        QStringLiteral("SELECT %1 FROM users WHERE id <> ? AND is_bot = 0 AND "
                       "(username LIKE ? ESCAPE '\\' OR lower(display_name) LIKE ? ESCAPE '\\') "
                       "ORDER BY username = ? DESC, username LIKE ? ESCAPE '\\' DESC, username "
                       "LIMIT ?")
            .arg(columns),
        {excludeId, anywhere, anywhere, text.toLower(), leading, limit});
    for (const auto& r : rows)
        out.append(toUser(r));
    return out;
}

QString UserStore::note(const QString& ownerId, const QString& targetId) {
    return m_db
        .scalar(
            QStringLiteral("SELECT content FROM user_notes WHERE owner_id = ? AND target_id = ?"),
            {ownerId, targetId})
        .toString();
}

void UserStore::setNote(const QString& ownerId, const QString& targetId, const QString& content) {
    // Clearing a note removes its row, so no empty notes pile up in the table.
    if (content.isEmpty()) {
        m_db.exec(QStringLiteral("DELETE FROM user_notes WHERE owner_id = ? AND target_id = ?"),
                  {ownerId, targetId});
        return;
    }
    // The conflict target needs a unique key on the pair of owner and target; a second note on the
    // same person then overwrites the first.
    m_db.exec(
        QStringLiteral("INSERT INTO user_notes (owner_id, target_id, content) VALUES (?,?,?) "
                       "ON CONFLICT(owner_id, target_id) DO UPDATE SET content = excluded.content"),
        {ownerId, targetId, content});
}

} // namespace devservice
