#include "devservice/store/ModerationStore.h"

#include "devservice/core/Ids.h"
#include "devservice/db/Database.h"
#include "devservice/domain/Records.h"

namespace devservice {

QJsonObject BanRecord::toJson() const {
    return QJsonObject{{"id", id},
                       {"userId", userId},
                       {"displayName", displayName},
                       {"username", username},
                       {"actorDisplayName", actorDisplayName},
                       {"isActive", liftedAt.isEmpty()},
                       {"createdAt", createdAt},
                       {"liftedAt", nullable(liftedAt)},
                       {"reason", nullable(reason)}};
}

QJsonObject ModerationEntry::toJson() const {
    return QJsonObject{{"id", id},
                       {"actionType", actionType},
                       {"actorDisplayName", actorDisplayName},
                       {"targetDisplayName", targetDisplayName},
                       {"createdAt", createdAt},
                       {"reason", nullable(reason)}};
}

ModerationStore::ModerationStore(Database& db)
    : m_db(db) {}

void ModerationStore::ban(const QString& serverId, const QString& userId, const QString& actorId,
                          const QString& reason) {
    m_db.exec(QStringLiteral("INSERT INTO server_bans (id, server_id, user_id, actor_id, reason, "
                             "created_at) VALUES (?,?,?,?,?,?)"),
              {newId(), serverId, userId, actorId, reason.isEmpty() ? QVariant() : QVariant(reason),
               nowIso()});
}

bool ModerationStore::isBanned(const QString& serverId, const QString& userId) {
    return m_db
        .selectOne(QStringLiteral("SELECT 1 FROM server_bans WHERE server_id = ? AND user_id = ? "
                                  "AND lifted_at IS NULL"),
                   {serverId, userId})
        .has_value();
}

bool ModerationStore::lift(const QString& serverId, const QString& userId) {
    return m_db.exec(QStringLiteral("UPDATE server_bans SET lifted_at = ? WHERE server_id = ? AND "
                                    "user_id = ? AND lifted_at IS NULL"),
                     {nowIso(), serverId, userId}) > 0;
}

std::optional<QVariantList> ModerationStore::cursor(const QString& table, const QString& serverId,
                                                    const QString& beforeId) {
    if (beforeId.isEmpty())
        return QVariantList{};
    // The table name comes from this file, never from a request.
    const auto row = m_db.selectOne(
        QStringLiteral("SELECT created_at, rowid FROM %1 WHERE server_id = ? AND id = ?")
            .arg(table),
        {serverId, beforeId});
    if (!row)
        return std::nullopt;
    return QVariantList{(*row)[0], (*row)[0], (*row)[1]};
}

std::optional<QList<BanRecord>> ModerationStore::bans(const QString& serverId,
                                                      const QString& beforeId, int limit) {
    const auto after = cursor(QStringLiteral("server_bans"), serverId, beforeId);
    if (!after)
        return std::nullopt;
    const QString page = after->isEmpty()
                             ? QString()
                             : QStringLiteral("AND (b.created_at < ? OR (b.created_at = ? AND "
                                              "b.rowid < ?))");
    QList<BanRecord> out;
    for (const auto& r : m_db.select(
             QStringLiteral("SELECT b.id, b.user_id, u.display_name, u.username, a.display_name, "
                            "b.reason, b.created_at, b.lifted_at FROM server_bans b "
                            "LEFT JOIN users u ON u.id = b.user_id "
                            "LEFT JOIN users a ON a.id = b.actor_id WHERE b.server_id = ? %1 "
                            "ORDER BY b.created_at DESC, b.rowid DESC LIMIT ?")
                 .arg(page),
             QVariantList{serverId} + *after + QVariantList{limit})) {
        out.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                    r[4].toString(), r[5].toString(), r[6].toString(), r[7].toString()});
    }
    return out;
}

void ModerationStore::record(const QString& serverId, const QString& actorId,
                             const QString& targetId, const QString& actionType,
                             const QString& reason) {
    m_db.exec(QStringLiteral("INSERT INTO moderation_log (id, server_id, actor_id, target_id, "
                             "action_type, reason, created_at) VALUES (?,?,?,?,?,?,?)"),
              {newId(), serverId, actorId, targetId, actionType,
               reason.isEmpty() ? QVariant() : QVariant(reason), nowIso()});
}

std::optional<QList<ModerationEntry>> ModerationStore::log(const QString& serverId,
                                                           const QString& beforeId, int limit) {
    const auto after = cursor(QStringLiteral("moderation_log"), serverId, beforeId);
    if (!after)
        return std::nullopt;
    const QString page = after->isEmpty()
                             ? QString()
                             : QStringLiteral("AND (l.created_at < ? OR (l.created_at = ? AND "
                                              "l.rowid < ?))");
    QList<ModerationEntry> out;
    for (const auto& r : m_db.select(
             QStringLiteral("SELECT l.id, l.action_type, a.display_name, t.display_name, "
                            "l.reason, l.created_at FROM moderation_log l "
                            "LEFT JOIN users a ON a.id = l.actor_id "
                            "LEFT JOIN users t ON t.id = l.target_id WHERE l.server_id = ? %1 "
                            "ORDER BY l.created_at DESC, l.rowid DESC LIMIT ?")
                 .arg(page),
             QVariantList{serverId} + *after + QVariantList{limit})) {
        out.append({r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                    r[4].toString(), r[5].toString()});
    }
    return out;
}

} // namespace devservice
