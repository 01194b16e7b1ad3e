/*
 * Keeps the ordered list of permission overrides for each surface. The permission sets are encoded
 * to text on the way in and decoded on the way out, and an ordinal column preserves the caller's
 * list order across both reads. Changes replace a surface's whole list rather than single entries.
 */
#include "devservice/store/OverrideStore.h"

#include "devservice/core/Ids.h"
#include "devservice/db/Database.h"
#include "devservice/domain/Permissions.h"

namespace devservice {

namespace {

// The surface id comes last because only forServer reads it, as index 6; toOverride uses indexes 0
// to 5.
const QString columns = QStringLiteral("id, target_type, target_role_id, target_user_id, "
                                       "allow_permissions, deny_permissions, surface_id");

// Filled by position, so these values must stay in the member order of OverrideRecord.
OverrideRecord toOverride(const Row& r) {
    return {r[0].toString(),
            r[1].toString(),
            r[2].toString(),
            r[3].toString(),
            permissions::decode(r[4].toString()),
            permissions::decode(r[5].toString())};
}

QVariant nullIfEmpty(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

OverrideStore::OverrideStore(Database& db)
    : m_db(db) {}

QList<OverrideRecord> OverrideStore::forSurface(const QString& surfaceId) {
    QList<OverrideRecord> out;
    for (const auto& r : m_db.select(
             QStringLiteral(
                 "SELECT %1 FROM permission_overrides WHERE surface_id = ? ORDER BY ordinal")
                 .arg(columns),
             {surfaceId}))
        out.append(toOverride(r));
    return out;
}

QHash<QString, QList<OverrideRecord>> OverrideStore::forServer(const QString& serverId) {
    QHash<QString, QList<OverrideRecord>> out;
    // Ordinals restart at 0 for each surface, so rows of different surfaces interleave, yet each
    // list still fills in its own order. A surface without overrides has no key.
    for (const auto& r :
         m_db.select(QStringLiteral(
                         "SELECT %1 FROM permission_overrides WHERE server_id = ? ORDER BY ordinal")
                         .arg(columns),
                     {serverId}))
        out[r[6].toString()].append(toOverride(r));
    return out;
}

// An empty list just clears the surface. Each entry gets a fresh id, so ids read earlier do not
// survive a replace, and any id in the passed records is ignored.
void OverrideStore::replace(const QString& serverId, const QString& surfaceId,
                            const QList<OverrideRecord>& overrides) {
    m_db.exec(QStringLiteral("DELETE FROM permission_overrides WHERE surface_id = ?"), {surfaceId});
    int ordinal = 0;
    for (const auto& o : overrides)
        m_db.exec(QStringLiteral(
                      "INSERT INTO permission_overrides (id, server_id, surface_id, target_type, "
                      "target_role_id, target_user_id, allow_permissions, deny_permissions, "
                      "ordinal) VALUES (?,?,?,?,?,?,?,?,?)"),
                  {newId(), serverId, surfaceId, o.targetType, nullIfEmpty(o.targetRoleId),
                   nullIfEmpty(o.targetUserId), permissions::encode(o.allow),
                   permissions::encode(o.deny), ordinal++});
}

} // namespace devservice
