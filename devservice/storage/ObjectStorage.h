#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace devservice {

// Uploaded files on disk, and the signatures that let a client put one
// there or read one back without an access token. Objects are named by
// keys the service makes (ids); no path is ever built from client text.
class ObjectStorage {
public:
    static constexpr qint64 maxObjectBytes = 25 * 1024 * 1024;

    // What an upload form may carry, signed as a whole.
    struct Policy {
        QString key;
        QString userId;
        qint64 maxBytes = 0;
        QString contentType;
        qint64 expires = 0; // seconds since the epoch
    };

    // `secret` is the service's signing secret; the storage signs with a
    // key derived from it, never with the secret itself.
    ObjectStorage(QString directory, const QByteArray& secret);

    const QString& directory() const { return m_directory; }

    // The encoded policy and its signature, as the form fields carry them.
    QString encodePolicy(const Policy& policy) const;
    QString signPolicy(const QString& encodedPolicy) const;
    // The policy when the signature is ours; its expiry is the caller's to
    // check.
    std::optional<Policy> verifyPolicy(const QString& encodedPolicy,
                                       const QString& signature) const;

    // A query ("expires=…&signature=…") that lets its holder read the
    // object until `expires`.
    QString signedQuery(const QString& key, qint64 expires) const;
    // Whether we signed this key with this expiry; whether it has passed is
    // the caller's to check.
    bool verifyRead(const QString& key, const QString& expires, const QString& signature) const;

    // Writes the whole object at once (a reader never sees half of it).
    bool write(const QString& key, const QByteArray& bytes);
    std::optional<QByteArray> read(const QString& key) const;
    // Removes every stored object whose key is not in `keep`.
    int sweep(const QSet<QString>& keep);

private:
    // The file of a key; empty for anything that is not a key we make.
    QString pathFor(const QString& key) const;
    QByteArray mac(const QByteArray& purpose, const QByteArray& data) const;

    QString m_directory;
    QByteArray m_key;
};

// Whether the bytes are what the declared media type says, for the types
// that clients show inline; other types are taken as declared.
bool bytesMatchType(const QString& contentType, const QByteArray& bytes);
// The picture type that the bytes themselves announce (PNG, JPEG, GIF or
// WebP), or empty.
QString sniffedImageType(const QByteArray& bytes);
// Raster images that the client shows as pictures.
bool isInlineImageType(const QString& contentType);

} // namespace devservice
