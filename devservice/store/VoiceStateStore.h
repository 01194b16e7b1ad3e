#pragma once

#include "devservice/domain/Records.h"

#include <QHash>
#include <QList>

#include <optional>

namespace devservice {

class Database;

// The voice channel a user sits in.
struct VoiceSeat {
    QString serverId, channelId;
};

// Who is in which server voice room. A user sits in one room at most;
// seats go with their channel and with the membership they rest on.
class VoiceStateStore {
public:
    explicit VoiceStateStore(Database& db);

    std::optional<VoiceSeat> seatOf(const QString& userId);
    // Seats the user in the channel, out of any other room.
    void seat(const QString& userId, const QString& serverId, const QString& channelId);
    void unseat(const QString& userId);
    // Everyone seated in the server's rooms by channel id, each room in the
    // order its people came in.
    QHash<QString, QList<VoiceParticipantRecord>> participants(const QString& serverId);
    QList<VoiceParticipantRecord> inChannel(const QString& channelId);
    // Seats live only as long as the service runs: nobody is in a room at start.
    void clear();

private:
    QList<VoiceParticipantRecord> load(const QString& where, const QVariantList& binds);

    Database& m_db;
};

} // namespace devservice
