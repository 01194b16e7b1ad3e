#include "devservice/storage/ObjectStorage.h"

#include "devservice/auth/SecretFile.h"
#include "devservice/core/Ids.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace devservice {

namespace {

constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Accepts one spelling per value by encoding the result again and comparing. "QQ" and "QR" can
// both decode to the single byte A, but that byte encodes as "QQ", so "QR" is refused, as is the
// padded "QQ==".
std::optional<QByteArray> decodeStrict(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64(b64) != text.toLatin1())
        return std::nullopt;
    return std::move(decoded.decoded);
}

} // namespace

// Changing the label or the secret gives another key, and policies and links signed before stop
// verifying.
ObjectStorage::ObjectStorage(QString directory, const QByteArray& secret)
    : m_directory(std::move(directory))
    , m_key(hmacSha256(secret, QByteArrayLiteral("parlevo object storage"))) {}

QByteArray ObjectStorage::mac(const QByteArray& purpose, const QByteArray& data) const {
    // The purpose is part of the signed data, so a policy signature cannot pass as a read
    // signature.
    return hmacSha256(m_key, purpose + '\n' + data);
}

QString ObjectStorage::encodePolicy(const Policy& policy) const {
    const QJsonObject json{{"key", policy.key},
                           {"user", policy.userId},
                           {"maxBytes", policy.maxBytes},
                           {"contentType", policy.contentType},
                           {"expires", policy.expires}};
    return QString::fromLatin1(QJsonDocument(json).toJson(QJsonDocument::Compact).toBase64(b64));
}

QString ObjectStorage::signPolicy(const QString& encodedPolicy) const {
    return QString::fromLatin1(mac("policy", encodedPolicy.toLatin1()).toBase64(b64));
}

std::optional<ObjectStorage::Policy> ObjectStorage::verifyPolicy(const QString& encodedPolicy,
                                                                 const QString& signature) const {
    // Lengths are capped before any decoding or hashing. A 32-byte HMAC takes 43 characters here,
    // so 128 leaves ample room.
    if (encodedPolicy.size() > 4096 || signature.size() > 128)
        return std::nullopt;
    const auto given = decodeStrict(signature);
    if (!given || !sameBytes(*given, mac("policy", encodedPolicy.toLatin1())))
        return std::nullopt;
    // Parsed only once the signature holds. Missing or mistyped fields come out empty or 0, which
    // the check below refuses for key, user and maxBytes; contentType and expires go to the caller
    // as they are.
    const auto raw = decodeStrict(encodedPolicy);
    if (!raw)
        return std::nullopt;
    const auto json = QJsonDocument::fromJson(*raw).object();
    Policy policy{json.value("key").toString(), json.value("user").toString(),
                  json.value("maxBytes").toInteger(), json.value("contentType").toString(),
                  json.value("expires").toInteger()};
    if (!looksLikeId(policy.key) || policy.userId.isEmpty() || policy.maxBytes <= 0)
        return std::nullopt;
    return policy;
}

QString ObjectStorage::signedQuery(const QString& key, qint64 expires) const {
    const QByteArray text = QByteArray::number(expires);
    return QStringLiteral("expires=%1&signature=%2")
        .arg(QString::fromLatin1(text),
             QString::fromLatin1(mac("read", key.toLatin1() + '\n' + text).toBase64(b64)));
}

bool ObjectStorage::verifyRead(const QString& key, const QString& expires,
                               const QString& signature) const {
    bool ok = false;
    const qint64 until = expires.toLongLong(&ok);
    if (!ok || !looksLikeId(key) || signature.size() > 128)
        return false;
    const auto given = decodeStrict(signature);
    // The signature covers the expiry exactly as written, so another
    // spelling of the same time is not ours.
    return given && QString::number(until) == expires &&
           sameBytes(*given, mac("read", key.toLatin1() + '\n' + expires.toLatin1()));
}

QString ObjectStorage::pathFor(const QString& key) const {
    if (!looksLikeId(key))
        return {};
    // Gives one file per key whatever its letter case, though signatures cover the key as spelled.
    return m_directory + QLatin1Char('/') + key.toLower();
}

bool ObjectStorage::write(const QString& key, const QByteArray& bytes) {
    const QString path = pathFor(key);
    if (path.isEmpty())
        return false;
    QDir dir(m_directory);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return false;
    QFile::setPermissions(m_directory,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Written beside its place and renamed into it, so that a reader never
    // sees half a file. Unlike QSaveFile this does not wait for the disk
    // (a sync of 25 MiB halves the upload rate); the development service's
    // objects need not survive a power cut.
    const QString partial = path + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    if (!written || std::rename(QFile::encodeName(partial).constData(),
                                QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

std::optional<QByteArray> ObjectStorage::read(const QString& key) const {
    const QString path = pathFor(key);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    // The size is checked before readAll, so an oversized file is not loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxObjectBytes)
        return std::nullopt;
    return file.readAll();
}

// Names are compared as stored, so `keep` must hold lower-case keys, as pathFor makes them. An
// empty set clears the directory; files that could not be removed are not counted.
int ObjectStorage::sweep(const QSet<QString>& keep) {
    int removed = 0;
    const QDir dir(m_directory);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        // Anything that is not a kept object goes, half-written files included.
        if (!keep.contains(name) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

bool isInlineImageType(const QString& contentType) {
    static const QStringList types = {QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                      QStringLiteral("image/gif"), QStringLiteral("image/webp")};
    return types.contains(contentType);
}

QString sniffedImageType(const QByteArray& bytes) {
    for (const QString& type : {QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                                QStringLiteral("image/gif"), QStringLiteral("image/webp")}) {
        if (bytesMatchType(type, bytes))
            return type;
    }
    return {};
}

bool bytesMatchType(const QString& contentType, const QByteArray& bytes) {
    if (contentType == QLatin1String("image/png"))
        return bytes.startsWith("\x89PNG\r\n\x1a\n");
    if (contentType == QLatin1String("image/jpeg"))
        return bytes.startsWith("\xff\xd8\xff");
    if (contentType == QLatin1String("image/gif"))
        return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
    // The four bytes after RIFF hold a length that varies, so they are skipped and the format name
    // is read at offset 8.
    if (contentType == QLatin1String("image/webp"))
        return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    if (contentType == QLatin1String("application/pdf"))
        return bytes.startsWith("%PDF-");
    return true;
}

} // namespace devservice
