#include "devservice/store/UploadStore.h"

#include "devservice/db/Database.h"

namespace devservice {

UploadStore::UploadStore(Database& db)
    : m_db(db) {}

namespace {

// Null for none, so that the reference it names is not checked.
QVariant orNull(const QString& id) {
    return id.isEmpty() ? QVariant() : QVariant(id);
}

} // namespace

void UploadStore::create(const UploadRecord& u) {
    m_db.insertContent(
        QStringLiteral("INSERT INTO uploads (object_key, uploader_id, purpose, server_id, "
                       "channel_id, file_name, content_type, max_bytes, created_at, expires_at) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?)"),
        {u.objectKey, u.uploaderId, u.purpose, orNull(u.serverId), orNull(u.channelId), u.fileName,
         u.contentType, u.maxBytes, u.createdAt, u.expiresAt});
}

std::optional<UploadRecord> UploadStore::byKey(const QString& objectKey) {
    const auto r = m_db.selectOne(
        QStringLiteral("SELECT object_key, uploader_id, channel_id, file_name, content_type, "
                       "max_bytes, size_bytes, created_at, expires_at, stored_at, message_id, "
                       "purpose, server_id, claimed_at FROM uploads WHERE object_key = ?"),
        {objectKey});
    if (!r)
        return std::nullopt;
    UploadRecord u;
    u.objectKey = (*r)[0].toString();
    u.uploaderId = (*r)[1].toString();
    u.channelId = (*r)[2].toString();
    u.fileName = (*r)[3].toString();
    u.contentType = (*r)[4].toString();
    u.maxBytes = (*r)[5].toLongLong();
    if (!(*r)[6].isNull())
        u.sizeBytes = (*r)[6].toLongLong();
    u.createdAt = (*r)[7].toString();
    u.expiresAt = (*r)[8].toString();
    u.storedAt = (*r)[9].toString();
    u.messageId = (*r)[10].toString();
    u.purpose = (*r)[11].toString();
    u.serverId = (*r)[12].toString();
    u.claimedAt = (*r)[13].toString();
    return u;
}

void UploadStore::markStored(const QString& objectKey, qint64 sizeBytes, const QString& storedAt) {
    m_db.execContent(
        QStringLiteral("UPDATE uploads SET size_bytes = ?, stored_at = ? WHERE object_key = ?"),
        {sizeBytes, storedAt, objectKey});
}

void UploadStore::markUsed(const QString& objectKey, const QString& messageId) {
    m_db.execContent(QStringLiteral("UPDATE uploads SET message_id = ? WHERE object_key = ?"),
                     {messageId, objectKey});
}

void UploadStore::markClaimed(const QString& objectKey, const QString& claimedAt) {
    m_db.execContent(QStringLiteral("UPDATE uploads SET claimed_at = ? WHERE object_key = ?"),
                     {claimedAt, objectKey});
}

void UploadStore::forget(const QString& objectKey) {
    m_db.execContent(QStringLiteral("DELETE FROM uploads WHERE object_key = ?"), {objectKey});
}

// Times are bound and compared as strings, so `since` must have the format of the stored times. A
// row created exactly at `since` counts.
int UploadStore::openedSince(const QString& userId, const QString& since) {
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM uploads WHERE uploader_id = ? AND "
                               "created_at >= ?"),
                {userId, since})
        .toInt();
}

QSet<QString> UploadStore::dropUnusedBefore(const QString& before) {
    m_db.execContent(
        QStringLiteral("DELETE FROM uploads WHERE message_id IS NULL AND claimed_at IS NULL AND "
                       "created_at < ?"),
        {before});
    QSet<QString> kept;
    for (const auto& row : m_db.select(QStringLiteral("SELECT object_key FROM uploads")))
        kept.insert(row.first().toString());
    return kept;
}

} // namespace devservice
