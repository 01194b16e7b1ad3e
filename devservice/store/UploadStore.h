#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace devservice {

class Database;

namespace uploadPurpose {
inline const QString attachment = QStringLiteral("attachment");
inline const QString serverIcon = QStringLiteral("server-icon");
inline const QString serverBackground = QStringLiteral("server-background");
inline const QString emoji = QStringLiteral("emoji");
} // namespace uploadPurpose

// One upload: the session someone opened for a purpose (a message file in
// a channel, or a server's icon, background or emoji) and, once its bytes
// came, the stored object (`sizeBytes` set). Whatever takes the object (a
// message naming its key, or a server claiming it) takes it for good.
struct UploadRecord {
    QString objectKey, uploaderId, purpose = uploadPurpose::attachment, serverId, channelId,
                                   fileName, contentType, createdAt, expiresAt, storedAt, messageId,
                                   claimedAt;
    qint64 maxBytes = 0;
    std::optional<qint64> sizeBytes;
    bool stored() const { return sizeBytes.has_value(); }
    bool used() const { return !messageId.isEmpty() || !claimedAt.isEmpty(); }
};

class UploadStore {
public:
    explicit UploadStore(Database& db);

    void create(const UploadRecord& upload);
    std::optional<UploadRecord> byKey(const QString& objectKey);
    void markStored(const QString& objectKey, qint64 sizeBytes, const QString& storedAt);
    void markUsed(const QString& objectKey, const QString& messageId);
    // A server's icon, background or emoji took the object.
    void markClaimed(const QString& objectKey, const QString& claimedAt);
    // Forgets an upload whose object is no longer shown; its file goes at
    // the next sweep.
    void forget(const QString& objectKey);
    // Sessions the user opened since `since`.
    int openedSince(const QString& userId, const QString& since);
    // Forgets sessions that nothing took before `before`; answers the keys
    // of every upload still kept.
    QSet<QString> dropUnusedBefore(const QString& before);

private:
    Database& m_db;
};

} // namespace devservice
