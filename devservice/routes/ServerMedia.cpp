#include "devservice/routes/ServerMedia.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/http/ApiExchange.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/AttachmentRoutes.h"
#include "devservice/routes/Timeline.h"
#include "devservice/routes/UploadSessions.h"

#include <QJsonArray>

#include <cmath>

namespace devservice::servermedia {

namespace {

const QString invalidCode = QStringLiteral("moderation.server_media_invalid");

[[noreturn]] void invalid(const Kind& kind) {
    badRequest(invalidCode, QStringLiteral("The server media file is invalid."),
               QJsonObject{{"maxBytes", kind.maxBytes},
                           {"contentTypes", QJsonArray::fromStringList(kind.contentTypes)}});
}

} // namespace

QJsonObject openSession(ServiceContext& ctx, const ApiRequest& request, const QString& serverId,
                        const Kind& kind) {
    const auto body = JsonBody::parse(request.body, invalidCode);
    if (!body.object().value("fileName").isString())
        invalid(kind);
    const QString fileName = timeline::checkedFileName(body.string("fileName"), invalidCode);
    const QString contentType = uploads::mediaType(body.object().value("contentType").toString());
    if (!kind.contentTypes.contains(contentType))
        invalid(kind);
    const QJsonValue sizeValue = body.object().value("size");
    const double size = sizeValue.toDouble(-1);
    if (!sizeValue.isDouble() || size != std::floor(size) || size <= 0 ||
        size > double(kind.maxBytes))
        invalid(kind);

    UploadRecord upload;
    upload.uploaderId = request.userId;
    upload.purpose = kind.purpose;
    upload.serverId = serverId;
    upload.fileName = fileName;
    upload.contentType = contentType;
    upload.maxBytes = qint64(size);
    return uploads::open(ctx, upload, QStringLiteral("moderation.server_media_rate_limited"));
}

UploadRecord claim(ServiceContext& ctx, const QString& objectKey, const QString& userId,
                   const QString& serverId, const Kind& kind) {
    const QString oldest =
        isoTime(QDateTime::currentDateTimeUtc().addSecs(-attachments::unusedUploadSeconds));
    // Someone else's upload, one for another server or purpose, one whose
    // bytes never came, one already taken and one that is unknown all look
    // the same.
    auto upload = looksLikeId(objectKey) ? ctx.uploads.byKey(objectKey) : std::nullopt;
    if (!upload || upload->uploaderId != userId || upload->purpose != kind.purpose ||
        upload->serverId != serverId || !upload->stored() || upload->used() ||
        upload->createdAt < oldest || !kind.contentTypes.contains(upload->contentType))
        invalid(kind);
    // The storage checked the first bytes on the way in; the object is what
    // is shown, so it is asked again rather than the session's word taken.
    const auto bytes = ctx.storage.read(upload->objectKey);
    if (!bytes || bytes->size() > kind.maxBytes || sniffedImageType(*bytes) != upload->contentType)
        invalid(kind);
    upload->claimedAt = nowIso();
    ctx.uploads.markClaimed(upload->objectKey, upload->claimedAt);
    return std::move(*upload);
}

QString objectKeyFrom(const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, invalidCode);
    if (!body.object().value("objectKey").isString())
        badRequest(invalidCode, QStringLiteral("Name the uploaded object."),
                   QJsonObject{{"field", "objectKey"}});
    return body.string("objectKey");
}

} // namespace devservice::servermedia
