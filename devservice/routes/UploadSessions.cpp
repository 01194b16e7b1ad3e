#include "devservice/routes/UploadSessions.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/AttachmentRoutes.h"

#include <QRegularExpression>

namespace devservice::uploads {

QString mediaType(const QString& raw) {
    static const QRegularExpression shape(
        QStringLiteral("^[a-z0-9][a-z0-9!#$&^_.+-]{0,62}/[a-z0-9][a-z0-9!#$&^_.+-]{0,126}$"));
    const QString type = raw.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return shape.match(type).hasMatch() ? type : QString();
}

QJsonObject open(ServiceContext& ctx, UploadRecord upload, const QString& rateLimitedCode) {
    const QDateTime current = QDateTime::currentDateTimeUtc();
    if (ctx.uploads.openedSince(upload.uploaderId, isoTime(current.addSecs(-600))) >=
        attachments::sessionsPerTenMinutes)
        throw ServiceError(429, rateLimitedCode,
                           QStringLiteral("You are uploading files too quickly."));
    upload.objectKey = newId();
    upload.createdAt = isoTime(current);
    upload.expiresAt = isoTime(current.addSecs(attachments::sessionSeconds));
    ctx.uploads.create(upload);

    const ObjectStorage::Policy policy{upload.objectKey, upload.uploaderId, upload.maxBytes,
                                       upload.contentType,
                                       current.toSecsSinceEpoch() + attachments::sessionSeconds};
    const QString encoded = ctx.storage.encodePolicy(policy);
    // Message files are read only through signed addresses; server media is
    // public once a server shows it.
    const QString readBase = upload.purpose == uploadPurpose::attachment
                                 ? QStringLiteral("/storage/objects/")
                                 : QStringLiteral("/storage/media/");
    return QJsonObject{{"uploadUrl", ctx.origin + QStringLiteral("/storage/upload")},
                       {"fields", QJsonObject{{"key", upload.objectKey},
                                              {"policy", encoded},
                                              {"signature", ctx.storage.signPolicy(encoded)},
                                              {"Content-Type", upload.contentType}}},
                       {"objectKey", upload.objectKey},
                       {"publicUrl", ctx.origin + readBase + upload.objectKey},
                       {"expiresAt", upload.expiresAt}};
}

} // namespace devservice::uploads
