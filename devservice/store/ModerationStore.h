#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace devservice {

class Database;

// A ban of one person from one server, running or lifted.
struct BanRecord {
    QString id, userId, displayName, username, actorDisplayName, reason, createdAt, liftedAt;

    QJsonObject toJson() const;
};

// One moderation action as the server's log shows it.
struct ModerationEntry {
    QString id, actionType, actorDisplayName, targetDisplayName, reason, createdAt;

    QJsonObject toJson() const;
};

// Bans and the moderation log of servers.
class ModerationStore {
public:
    explicit ModerationStore(Database& db);

    void ban(const QString& serverId, const QString& userId, const QString& actorId,
             const QString& reason);
    bool isBanned(const QString& serverId, const QString& userId);
    // Ends the running ban; false when there was none.
    bool lift(const QString& serverId, const QString& userId);
    // Newest first, after the entry `beforeId` when given; none when that
    // entry is not one of the server's.
    std::optional<QList<BanRecord>> bans(const QString& serverId, const QString& beforeId,
                                         int limit);

    void record(const QString& serverId, const QString& actorId, const QString& targetId,
                const QString& actionType, const QString& reason);
    std::optional<QList<ModerationEntry>> log(const QString& serverId, const QString& beforeId,
                                              int limit);

private:
    // The row values that order the page's rows before the cursor, or none
    // for an unknown cursor.
    std::optional<QVariantList> cursor(const QString& table, const QString& serverId,
                                       const QString& beforeId);

    Database& m_db;
};

} // namespace devservice
