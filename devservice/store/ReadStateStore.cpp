/*
 * Derives a user's unread state in a channel from one stored mark, the sequence number of the last
 * message read. Marking moves that number forward, and the snapshot counts the later messages on
 * each call, so no unread counter has to be kept in step.
 */
#include "devservice/store/ReadStateStore.h"

#include "devservice/core/Ids.h"
#include "devservice/db/Database.h"

namespace devservice {

ReadStateStore::ReadStateStore(Database& db)
    : m_db(db) {}

ReadStateRecord ReadStateStore::snapshot(const QString& userId, const QString& channelId) {
    ReadStateRecord state;
    state.channelId = channelId;
    // Stays 0 for a user with no mark in this channel, so the count then starts from the
    // beginning.
    qint64 lastSeq = 0;
    if (const auto row = m_db.selectOne(
            QStringLiteral("SELECT last_read_message_id, last_read_seq, last_read_at "
                           "FROM read_states WHERE user_id = ? AND channel_id = ?"),
            {userId, channelId})) {
        state.lastReadMessageId = (*row)[0].toString();
        lastSeq = (*row)[1].toLongLong();
        state.lastReadAt = (*row)[2].toString();
    }
    // With the mark at 10, the user's own message at 11 and others' live messages at 12 and 15,
    // this gives a count of 2 and a minimum of 12. Deleted messages are left out of both.
    const auto unread = m_db.selectOne(
        QStringLiteral("SELECT COUNT(*), MIN(seq) FROM messages WHERE channel_id = ? AND seq > ? "
                       "AND author_id <> ? AND is_deleted = 0"),
        {channelId, lastSeq, userId});
    state.unreadCount = unread ? (*unread)[0].toInt() : 0;
    if (state.unreadCount > 0) {
        // Looks up by sequence number alone, which relies on the numbers being unique across
        // channels.
        if (const auto first =
                m_db.selectOne(QStringLiteral("SELECT id, created_at FROM messages WHERE seq = ?"),
                               {(*unread)[1]})) {
            state.firstUnreadMessageId = (*first)[0].toString();
            state.firstUnreadAt = (*first)[1].toString();
        }
    }
    return state;
}

// The comparison is strict, so marking the same message again also keeps the earlier last_read_at.
void ReadStateStore::markRead(const QString& userId, const QString& channelId,
                              const QString& messageId, qint64 seq) {
    // Read marks only move forward: an older acknowledgement arriving late
    // must not bring back unread messages.
    m_db.execContent(
        QStringLiteral(
            "INSERT INTO read_states (user_id, channel_id, last_read_message_id, last_read_seq, "
            "last_read_at) VALUES (?,?,?,?,?) ON CONFLICT(user_id, channel_id) DO UPDATE SET "
            "last_read_message_id = excluded.last_read_message_id, last_read_seq = "
            "excluded.last_read_seq, last_read_at = excluded.last_read_at "
            "WHERE excluded.last_read_seq > read_states.last_read_seq"),
        {userId, channelId, messageId, seq, nowIso()});
}

} // namespace devservice
