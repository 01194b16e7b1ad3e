#include "devservice/routes/AttachmentRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Multipart.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/UploadSessions.h"

#include <QUrl>

#include <cmath>

namespace devservice {

namespace {

using timeline::invalid;

// A full form has five parts, the file and the four fields that storeUpload knows.
constexpr int maxFormParts = 8;
// Four fields of this size come to 32 KiB, which fits in the 64 KiB that the upload route allows
// on top of the largest object.
constexpr qsizetype maxFieldBytes = 8 * 1024;

// Does not return, so callers may go on as if their check had passed, for instance by
// dereferencing an optional they have just tested.
[[noreturn]] void uploadInvalid() {
    badRequest(QStringLiteral("messages.attachment_upload_invalid"),
               QStringLiteral("The attachment upload session is invalid."));
}

// Refusals of the storage routes go through here with their own status; the throw ends the
// handler, so the order of the checks decides which error a client sees.
[[noreturn]] void storageRefused(int status, const QString& code, const QString& message) {
    throw ServiceError(status, code, message);
}

qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

// "attachment" with the name twice: plain ASCII for old readers, and the
// exact name encoded for the rest.
QByteArray disposition(const QString& fileName) {
    QByteArray plain;
    for (const QChar c : fileName) {
        // A quote would end the quoted name, a backslash would escape what follows and a control
        // character could break the header line. These and non-ASCII units become underscores one
        // by one, so "é.png" is "_.png" here and "%C3%A9.png" in the encoded form.
        const bool safe = c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') &&
                          c != QLatin1Char('\\');
        plain.append(safe ? char(c.unicode()) : '_');
    }
    return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" +
           QUrl::toPercentEncoding(fileName);
}

ApiResponse uploadSession(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    // Whoever may not send a message may not send its files either.
    AccessControl::requireChannel(channelPermissions, permissions::SendMessages);
    if (channel.type != QLatin1String("text"))
        badRequest(invalid, QStringLiteral("Messages go to text channels."));
    const QString now = nowIso();
    if (ctx.servers.sendBlocked(channel.serverId, request.userId, now))
        forbidden(QStringLiteral("messages.send_blocked"),
                  QStringLiteral("You cannot send messages right now."));
    const auto body = JsonBody::parse(request.body, invalid);
    if (!body.object().value("fileName").isString())
        badRequest(QStringLiteral("messages.attachment_file_name_invalid"),
                   QStringLiteral("The file name is invalid."));
    const QString fileName = timeline::checkedFileName(body.string("fileName"));
    const QString given = body.optionalString("contentType").value_or(QString()).trimmed();
    const QString contentType =
        given.isEmpty() ? QStringLiteral("application/octet-stream") : uploads::mediaType(given);
    if (contentType.isEmpty())
        uploadInvalid();
    const QJsonValue sizeValue = body.object().value("size");
    const double number = sizeValue.toDouble(-1);
    if (!sizeValue.isDouble() || number != std::floor(number) || number <= 0)
        uploadInvalid();
    if (number > double(ObjectStorage::maxObjectBytes))
        badRequest(QStringLiteral("messages.attachment_limit_exceeded"),
                   QStringLiteral("A file may be at most 25 MB."),
                   QJsonObject{{"maxBytes", ObjectStorage::maxObjectBytes}});
    UploadRecord upload;
    upload.uploaderId = request.userId;
    upload.serverId = channel.serverId;
    upload.channelId = channel.id;
    upload.fileName = fileName;
    upload.contentType = contentType;
    upload.maxBytes = qint64(number);
    return ApiResponse::json(
        uploads::open(ctx, upload, QStringLiteral("messages.attachment_rate_limited")));
}

// The right to read history is checked here, when the address is made. readObject knows no user
// and goes by the signature, so a signed address works for whoever holds it until it expires.
ApiResponse accessUrl(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    AccessControl::requireChannel(channelPermissions, permissions::ReadMessageHistory);
    const auto message =
        timeline::liveMessage(ctx.messages, channel.id, request.param("messageId"), request.userId);
    // Looked up within the message that was just checked, so an attachment id cannot be paired
    // with some other message the caller may read.
    const auto attachment = ctx.messages.attachment(message.id, request.param("attachmentId"));
    if (!attachment)
        notFound(QStringLiteral("messages.attachment_not_found"),
                 QStringLiteral("Attachment not found."));
    // The same number is signed into the query and reported as expiresAt, so the client knows when
    // to ask again: made at second 1000, the address ends at 1300.
    const qint64 expires = nowSeconds() + attachments::readSeconds;
    return ApiResponse::json(QJsonObject{
        {"url", ctx.origin + QStringLiteral("/storage/objects/") + attachment->objectKey +
                    QLatin1Char('?') + ctx.storage.signedQuery(attachment->objectKey, expires)},
        {"expiresAt", isoTime(QDateTime::fromSecsSinceEpoch(expires, Qt::UTC))}});
}

// The form that an upload session describes: its fields first, then the
// file. Only a policy that we signed, unexpired, lets bytes in, and only
// as many as it allows, of the type it names, once.
ApiResponse storeUpload(ServiceContext& ctx, const ApiRequest& request) {
    const auto parts = parseMultipartForm(request.contentType, request.body, maxFormParts);
    if (!parts || parts->isEmpty() || parts->last().name != QLatin1String("file") ||
        !parts->last().fileName)
        storageRefused(400, QStringLiteral("storage.form_invalid"),
                       QStringLiteral("The upload form is malformed."));
    static const QStringList known = {QStringLiteral("key"), QStringLiteral("policy"),
                                      QStringLiteral("signature"), QStringLiteral("Content-Type")};
    QHash<QString, QString> fields;
    for (qsizetype i = 0; i + 1 < parts->size(); ++i) {
        const auto& part = parts->at(i);
        if (part.fileName || !known.contains(part.name) || fields.contains(part.name) ||
            part.data.size() > maxFieldBytes)
            storageRefused(400, QStringLiteral("storage.form_invalid"),
                           QStringLiteral("The upload form is malformed."));
        fields.insert(part.name, QString::fromUtf8(part.data));
    }
    const auto policy = ctx.storage.verifyPolicy(fields.value(QStringLiteral("policy")),
                                                 fields.value(QStringLiteral("signature")));
    if (!policy || fields.value(QStringLiteral("key")) != policy->key)
        storageRefused(403, QStringLiteral("storage.signature_invalid"),
                       QStringLiteral("The upload form is not signed by this service."));
    if (policy->expires < nowSeconds())
        storageRefused(403, QStringLiteral("storage.policy_expired"),
                       QStringLiteral("The upload form has expired."));
    const auto upload = ctx.uploads.byKey(policy->key);
    if (!upload || upload->uploaderId != policy->userId)
        storageRefused(403, QStringLiteral("storage.upload_invalid"),
                       QStringLiteral("The upload session is gone."));
    if (upload->stored())
        storageRefused(409, QStringLiteral("storage.object_exists"),
                       QStringLiteral("This object has already been uploaded."));
    const FormPart& file = parts->last();
    if (file.data.size() > policy->maxBytes)
        throw ServiceError(413, QStringLiteral("storage.too_large"),
                           QStringLiteral("The file is larger than the session allows."),
                           QJsonObject{{"maxBytes", policy->maxBytes}});
    if (file.data.isEmpty())
        storageRefused(400, QStringLiteral("storage.empty"), QStringLiteral("The file is empty."));
    const QString fieldType = fields.value(QStringLiteral("Content-Type"), policy->contentType);
    const QString partType = file.contentType.isEmpty()
                                 ? policy->contentType
                                 : uploads::mediaType(QString::fromLatin1(file.contentType));
    if (uploads::mediaType(fieldType) != policy->contentType || partType != policy->contentType ||
        !bytesMatchType(policy->contentType, file.data))
        storageRefused(400, QStringLiteral("storage.content_type_mismatch"),
                       QStringLiteral("The file is not of the type the session names."));
    if (!ctx.storage.write(policy->key, file.data))
        throw ServiceError(503, QStringLiteral("messages.attachment_storage_unavailable"),
                           QStringLiteral("The attachment storage service is unavailable."));
    ctx.uploads.markStored(policy->key, file.data.size(), nowIso());
    return ApiResponse::noContent();
}

// A signed read: the bytes as a download, never as a page of this origin.
ApiResponse readObject(ServiceContext& ctx, const ApiRequest& request) {
    const QString key = request.param("objectKey");
    const QString expires = request.queryValue("expires");
    const QString signature = request.queryValue("signature");
    // The expiry is part of what is verified, so it is trusted as a number only after this check;
    // changing it in the address breaks the signature.
    if (!ctx.storage.verifyRead(key, expires, signature))
        storageRefused(403, QStringLiteral("storage.signature_invalid"),
                       QStringLiteral("The address is not signed by this service."));
    if (expires.toLongLong() < nowSeconds())
        storageRefused(403, QStringLiteral("storage.link_expired"),
                       QStringLiteral("The address has expired."));
    // The bytes are reached through a message's attachment, which also supplies the name and type
    // for the headers. A key without an attachment and one whose bytes cannot be read give the
    // same 404.
    const auto attachment = ctx.messages.attachmentByKey(key);
    const auto bytes = attachment ? ctx.storage.read(attachment->objectKey) : std::nullopt;
    if (!bytes)
        storageRefused(404, QStringLiteral("storage.object_not_found"),
                       QStringLiteral("Object not found."));
    // The type comes from the upload record by way of claim; nosniff holds the browser to it, and
    // the sandbox policy keeps the content from running scripts if it is displayed after all.
    return ApiResponse::bytes(*bytes, attachment->contentType.toLatin1(),
                              {{"Content-Disposition", disposition(attachment->fileName)},
                               {"X-Content-Type-Options", "nosniff"},
                               {"Content-Security-Policy", "sandbox; default-src 'none'"},
                               {"Cache-Control", "private, max-age=300"}});
}

} // namespace

namespace attachments {

// Keeps the order of the claims and writes nothing itself. The first claim that fails throws, so a
// message gets all of its attachments or none.
QList<AttachmentRecord> claim(ServiceContext& ctx, const ChannelRecord& channel,
                              const QString& userId,
                              const QList<timeline::AttachmentClaim>& claims) {
    QList<AttachmentRecord> out;
    // Times are compared as text below, so isoTime and nowIso must keep writing one form whose
    // alphabetical order is also the order in time.
    const QString oldest =
        isoTime(QDateTime::currentDateTimeUtc().addSecs(-attachments::unusedUploadSeconds));
    for (const auto& claim : claims) {
        // Someone else's upload, one for another channel, one whose bytes
        // never came and one that is unknown all look the same.
        const auto upload =
            looksLikeId(claim.objectKey) ? ctx.uploads.byKey(claim.objectKey) : std::nullopt;
        if (!upload || upload->uploaderId != userId || upload->channelId != channel.id ||
            !upload->stored() || upload->createdAt < oldest)
            uploadInvalid();
        if (upload->used())
            badRequest(QStringLiteral("messages.attachment_duplicate"),
                       QStringLiteral("The same file cannot be attached more than once."));
        AttachmentRecord a;
        a.id = newId();
        a.objectKey = upload->objectKey;
        // The sender may rename the file when sending the message, but the type and size come from
        // the upload, where they were checked against the bytes.
        a.fileName = claim.fileName.isEmpty() ? upload->fileName : claim.fileName;
        a.contentType = upload->contentType;
        a.sizeBytes = *upload->sizeBytes;
        // Stored images were checked against their type on the way in.
        a.isImage = isInlineImageType(upload->contentType);
        out.append(a);
    }
    return out;
}

// The records are dropped and committed before storage is touched, so a failed commit cannot leave
// a record whose file is already gone. Storage then gets the keys that are still wanted and its
// result is returned.
int sweep(ServiceContext& ctx) {
    Transaction tx(ctx.db);
    const auto kept = ctx.uploads.dropUnusedBefore(
        isoTime(QDateTime::currentDateTimeUtc().addSecs(-unusedUploadSeconds)));
    tx.commit();
    return ctx.storage.sweep(kept);
}

} // namespace attachments

void registerAttachmentRoutes(Router& router, ServiceContext& ctx) {
    // Turns a handler into the one-argument form the router takes. The context is held by
    // reference and must outlive the router; the function pointer is copied, since fn is gone once
    // bind returns.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    const QString base = QStringLiteral("/api/channels/{channelId}/messages");
    router.post(base + "/attachments/upload-session", bind(uploadSession));
    router.get(base + "/{messageId}/attachments/{attachmentId}/access-url", bind(accessUrl));
    // The form carries the file and its fields besides; a little room for them.
    router.add(HttpMethod::Post, QStringLiteral("/storage/upload"), Router::Access::Public,
               bind(storeUpload), ObjectStorage::maxObjectBytes + 64 * 1024);
    // Public because the signature in the query stands in for a session, as the signed policy does
    // for uploads.
    router.add(HttpMethod::Get, QStringLiteral("/storage/objects/{objectKey}"),
               Router::Access::Public, bind(readObject));
}

} // namespace devservice
