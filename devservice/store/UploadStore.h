#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace devservice {

class Database;

// One upload: the session a sender opened for a channel and, once its bytes
// came, the stored object (`sizeBytes` set). A message takes it by naming
// its key; after that nothing else may.
struct UploadRecord {
    QString objectKey, uploaderId, channelId, fileName, contentType, createdAt, expiresAt, storedAt,
        messageId;
    qint64 maxBytes = 0;
    std::optional<qint64> sizeBytes;
    bool stored() const { return sizeBytes.has_value(); }
    bool used() const { return !messageId.isEmpty(); }
};

class UploadStore {
public:
    explicit UploadStore(Database& db);

    void create(const UploadRecord& upload);
    std::optional<UploadRecord> byKey(const QString& objectKey);
    void markStored(const QString& objectKey, qint64 sizeBytes, const QString& storedAt);
    void markUsed(const QString& objectKey, const QString& messageId);
    // Sessions the user opened since `since`.
    int openedSince(const QString& userId, const QString& since);
    // Forgets sessions that no message took before `before`; answers the
    // keys of every upload still kept.
    QSet<QString> dropUnusedBefore(const QString& before);

private:
    Database& m_db;
};

} // namespace devservice
