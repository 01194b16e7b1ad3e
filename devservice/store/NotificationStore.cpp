/*
 * Builds and runs the SQL that stores notifications, lists them, counts the unread ones and marks
 * them read. The record reads share one column list and one row converter, so the actor's name and
 * picture come from the users table at read time. A row is unread while its read_at is NULL:
 * inserts store a missing read time that way, the counts filter on it, and the marking updates
 * touch only such rows. All writes go through the database's content calls.
 */
#include "devservice/store/NotificationStore.h"

#include "devservice/db/Database.h"

namespace devservice {

namespace {

// The order here is the index order in toNotification, so change both together. The text already
// holds the FROM clause, so callers add only WHERE and what follows. The LEFT JOIN keeps
// notifications that have no actor or whose user row is gone; an inner join would drop them. The
// actor's id is taken from users, so it too is empty when no user matches.
const QString columns = QStringLiteral(
    "n.id, n.recipient_id, n.type, n.friendship_id, n.server_id, n.server_name, n.channel_id, "
    "n.channel_name, n.message_id, n.conversation_id, n.conversation_name, "
    "n.conversation_message_id, u.id, u.display_name, u.avatar_url, n.title, n.body, "
    "n.created_at, n.read_at FROM notifications n LEFT JOIN users u ON u.id = n.actor_id");

// NULL columns convert to empty strings, so an empty readAt means unread and an empty actorId
// means no matching user.
NotificationRecord toNotification(const Row& r) {
    NotificationRecord n;
    n.id = r[0].toString();
    n.recipientId = r[1].toString();
    n.type = r[2].toString();
    n.friendshipId = r[3].toString();
    n.serverId = r[4].toString();
    n.serverName = r[5].toString();
    n.channelId = r[6].toString();
    n.channelName = r[7].toString();
    n.messageId = r[8].toString();
    n.conversationId = r[9].toString();
    n.conversationName = r[10].toString();
    n.conversationMessageId = r[11].toString();
    n.actorId = r[12].toString();
    n.actorDisplayName = r[13].toString();
    n.actorAvatarUrl = r[14].toString();
    n.title = r[15].toString();
    n.body = r[16].toString();
    n.createdAt = r[17].toString();
    n.readAt = r[18].toString();
    return n;
}

// Absent ids and names are stored as NULL, never as empty text.
QVariant orNull(const QString& value) {
    // An empty QVariant binds as NULL. For read_at this matters most: an empty text would fail the
    // IS NULL tests, and a new notification would count as read.
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// Texts are always text, if empty: a null string would bind as NULL.
QString orEmpty(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// Spliced into the SQL as a ready IN list, which works because it is a constant; values from
// callers are bound instead.
const QString tagTypes = QStringLiteral("('user_tagged', 'role_tagged')");

} // namespace

NotificationStore::NotificationStore(Database& db)
    : m_db(db) {}

// Notifications decide nothing about who may see or do what, so they are
// written as content and leave the remembered access answers in place.
void NotificationStore::insert(const NotificationRecord& n) {
    // The binds follow this statement's own column list, where actor_id comes fourth, not the
    // order of the shared select columns.
    m_db.insertContent(
        QStringLiteral(
            "INSERT INTO notifications (id, recipient_id, type, actor_id, friendship_id, "
            "server_id, server_name, channel_id, channel_name, message_id, conversation_id, "
            "conversation_name, conversation_message_id, title, body, created_at, read_at) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {n.id, n.recipientId, n.type, orNull(n.actorId), orNull(n.friendshipId), orNull(n.serverId),
         orNull(n.serverName), orNull(n.channelId), orNull(n.channelName), orNull(n.messageId),
         orNull(n.conversationId), orNull(n.conversationName), orNull(n.conversationMessageId),
         orEmpty(n.title), orEmpty(n.body), n.createdAt, orNull(n.readAt)});
}

std::optional<NotificationRecord> NotificationStore::byId(const QString& recipientId,
                                                          const QString& id) {
    // Matching on the recipient as well makes another user's notification look the same as an
    // unknown id: both give nullopt.
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT %1 WHERE n.id = ? AND n.recipient_id = ?").arg(columns),
        {id, recipientId});
    return row ? std::optional(toNotification(*row)) : std::nullopt;
}

QList<NotificationRecord> NotificationStore::latest(const QString& recipientId, int limit) {
    QList<NotificationRecord> out;
    for (const auto& row : m_db.select(
             QStringLiteral(
                 "SELECT %1 WHERE n.recipient_id = ? ORDER BY n.created_at DESC, n.seq DESC "
                 "LIMIT ?")
                 .arg(columns),
             {recipientId, limit}))
        out.append(toNotification(row));
    return out;
}

int NotificationStore::unreadCount(const QString& recipientId) {
    return m_db
        .scalar(
            QStringLiteral(
                "SELECT COUNT(*) FROM notifications WHERE recipient_id = ? AND read_at IS NULL"),
            {recipientId})
        .toInt();
}

QList<QPair<QString, int>> NotificationStore::channelTagCounts(const QString& recipientId) {
    QList<QPair<QString, int>> out;
    // Without the NOT NULL test, tags that carry no channel would form a group of their own with
    // an empty id.
    for (const auto& row : m_db.select(
             QStringLiteral("SELECT channel_id, COUNT(*) FROM notifications "
                            "WHERE recipient_id = ? AND read_at IS NULL AND channel_id IS "
                            "NOT NULL AND type IN %1 GROUP BY channel_id ORDER BY channel_id")
                 .arg(tagTypes),
             {recipientId}))
        out.append({row[0].toString(), row[1].toInt()});
    return out;
}

int NotificationStore::markRead(const QString& recipientId, const QStringList& ids,
                                const QString& at) {
    // One statement per id keeps the SQL text fixed (and prepared once)
    // however many ids a request names.
    int marked = 0;
    // The IS NULL test makes each row count once. With ids a, a, b where b is already read, the
    // updates change 1, 0 and 0 rows, so the result is 1. This needs a non-null `at`, since a null
    // string would bind as NULL and leave the row unread.
    for (const auto& id : ids)
        marked += m_db.execContent(
            QStringLiteral("UPDATE notifications SET read_at = ? "
                           "WHERE id = ? AND recipient_id = ? AND read_at IS NULL"),
            {at, id, recipientId});
    return marked;
}

int NotificationStore::markChannelRead(const QString& recipientId, const QString& channelId,
                                       const QString& at) {
    // Unlike channelTagCounts this is not limited to the tag types. A channel with two unread tags
    // and one unread notification of another type shows 2 there, while 3 rows are marked here.
    return m_db.execContent(
        QStringLiteral("UPDATE notifications SET read_at = ? "
                       "WHERE recipient_id = ? AND channel_id = ? AND read_at IS NULL"),
        {at, recipientId, channelId});
}

int NotificationStore::markConversationRead(const QString& recipientId,
                                            const QString& conversationId, const QString& at) {
    return m_db.execContent(
        QStringLiteral("UPDATE notifications SET read_at = ? "
                       "WHERE recipient_id = ? AND conversation_id = ? AND read_at IS NULL"),
        {at, recipientId, conversationId});
}

int NotificationStore::markAllRead(const QString& recipientId, const QString& at) {
    return m_db.execContent(
        QStringLiteral(
            "UPDATE notifications SET read_at = ? WHERE recipient_id = ? AND read_at IS NULL"),
        {at, recipientId});
}

} // namespace devservice
