#include "devservice/store/InviteStore.h"

#include "devservice/db/Database.h"

namespace devservice {

InviteStore::InviteStore(Database& db)
    : m_db(db) {}

void InviteStore::create(const InviteRecord& i) {
    m_db.insertContent(
        QStringLiteral("INSERT INTO invites (id, server_id, code, creator_id, expires_at, "
                       "max_uses, use_count, created_at) VALUES (?,?,?,?,?,?,0,?)"),
        {i.id, i.serverId, i.code, i.creatorId,
         i.expiresAt.isEmpty() ? QVariant() : QVariant(i.expiresAt),
         i.maxUses ? QVariant(*i.maxUses) : QVariant(), i.createdAt});
}

QList<InviteRecord> InviteStore::load(const QString& where, const QVariantList& binds) {
    QList<InviteRecord> out;
    const auto rows = m_db.select(
        QStringLiteral("SELECT i.id, i.server_id, i.code, i.creator_id, u.display_name, "
                       "i.expires_at, i.max_uses, i.use_count, i.created_at FROM invites i "
                       "LEFT JOIN users u ON u.id = i.creator_id %1")
            .arg(where),
        binds);
    for (const auto& r : rows) {
        InviteRecord i;
        i.id = r[0].toString();
        i.serverId = r[1].toString();
        i.code = r[2].toString();
        i.creatorId = r[3].toString();
        i.creatorDisplayName = r[4].toString();
        i.expiresAt = r[5].toString();
        if (!r[6].isNull())
            i.maxUses = r[6].toInt();
        i.useCount = r[7].toInt();
        i.createdAt = r[8].toString();
        out.append(std::move(i));
    }
    return out;
}

std::optional<InviteRecord> InviteStore::byCode(const QString& code) {
    auto list = load(QStringLiteral("WHERE i.code = ?"), {code});
    return list.isEmpty() ? std::nullopt : std::optional(list.takeFirst());
}

std::optional<InviteRecord> InviteStore::byId(const QString& serverId, const QString& inviteId) {
    auto list = load(QStringLiteral("WHERE i.server_id = ? AND i.id = ?"), {serverId, inviteId});
    return list.isEmpty() ? std::nullopt : std::optional(list.takeFirst());
}

bool InviteStore::codeTaken(const QString& code) {
    return m_db.selectOne(QStringLiteral("SELECT 1 FROM invites WHERE code = ?"), {code})
        .has_value();
}

QList<InviteRecord> InviteStore::forServer(const QString& serverId) {
    return load(QStringLiteral("WHERE i.server_id = ? ORDER BY i.created_at DESC, i.rowid DESC"),
                {serverId});
}

void InviteStore::remove(const QString& inviteId) {
    m_db.execContent(QStringLiteral("DELETE FROM invites WHERE id = ?"), {inviteId});
}

bool InviteStore::countUse(const QString& inviteId) {
    return m_db.execContent(QStringLiteral("UPDATE invites SET use_count = use_count + 1 "
                                           "WHERE id = ? AND (max_uses IS NULL OR "
                                           "use_count < max_uses)"),
                            {inviteId}) > 0;
}

} // namespace devservice
