/*
 * Keeps voice seats as table rows, one per user, so that moving to another room overwrites the old
 * seat. The listings for a whole server and for one channel run the same query, which fetches
 * names and avatars from users and fixes the order; they differ only in the filter.
 */
#include "devservice/store/VoiceStateStore.h"

#include "devservice/core/Ids.h"
#include "devservice/db/Database.h"

namespace devservice {

VoiceStateStore::VoiceStateStore(Database& db)
    : m_db(db) {}

std::optional<VoiceSeat> VoiceStateStore::seatOf(const QString& userId) {
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT server_id, channel_id FROM voice_participants WHERE user_id = ?"),
        {userId});
    return row ? std::optional(VoiceSeat{(*row)[0].toString(), (*row)[1].toString()})
               : std::nullopt;
}

void VoiceStateStore::seat(const QString& userId, const QString& serverId,
                           const QString& channelId) {
    // The upsert rests on user_id being unique. joined_at is renewed even when the channel stays
    // the same, so a user who is seated again ranks as newly arrived.
    m_db.execContent(
        QStringLiteral("INSERT INTO voice_participants (user_id, server_id, channel_id, joined_at) "
                       "VALUES (?,?,?,?) ON CONFLICT(user_id) DO UPDATE SET "
                       "server_id = excluded.server_id, channel_id = excluded.channel_id, "
                       "joined_at = excluded.joined_at"),
        {userId, serverId, channelId, nowIso()});
}

void VoiceStateStore::unseat(const QString& userId) {
    m_db.execContent(QStringLiteral("DELETE FROM voice_participants WHERE user_id = ?"), {userId});
}

// `where` is pasted into the SQL text, so it must be a fixed clause, with the values passed in
// `binds`. The inner join leaves out a seat that has no user row, and rowid settles equal
// joined_at times.
QList<VoiceParticipantRecord> VoiceStateStore::load(const QString& where,
                                                    const QVariantList& binds) {
    QList<VoiceParticipantRecord> out;
    for (const auto& r :
         m_db.select(QStringLiteral("SELECT v.user_id, u.display_name, u.avatar_url, v.channel_id "
                                    "FROM voice_participants v JOIN users u ON u.id = v.user_id %1 "
                                    "ORDER BY v.joined_at, v.rowid")
                         .arg(where),
                     binds))
        out.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()});
    return out;
}

QHash<QString, QList<VoiceParticipantRecord>>
VoiceStateStore::participants(const QString& serverId) {
    QHash<QString, QList<VoiceParticipantRecord>> byChannel;
    // Appending in query order keeps each room's order, although the hash itself has none. A room
    // with nobody in it has no entry.
    for (auto& p : load(QStringLiteral("WHERE v.server_id = ?"), {serverId}))
        byChannel[p.channelId].append(std::move(p));
    return byChannel;
}

QList<VoiceParticipantRecord> VoiceStateStore::inChannel(const QString& channelId) {
    return load(QStringLiteral("WHERE v.channel_id = ?"), {channelId});
}

void VoiceStateStore::clear() {
    m_db.execContent(QStringLiteral("DELETE FROM voice_participants"), {});
}

} // namespace devservice
