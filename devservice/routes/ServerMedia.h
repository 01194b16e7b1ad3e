#pragma once

#include "devservice/store/UploadStore.h"

#include <QJsonObject>
#include <QStringList>

namespace devservice {

struct ApiRequest;
struct ServiceContext;

// The pictures a server keeps (its icon, its background, its emoji): their
// upload sessions and the check that a completion names a real upload.
namespace servermedia {

struct Kind {
    QString purpose;
    QStringList contentTypes;
    qint64 maxBytes = 0;
};

inline const Kind icon{
    uploadPurpose::serverIcon,
    {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/webp")},
    8 * 1024 * 1024};
inline const Kind background{uploadPurpose::serverBackground, icon.contentTypes, icon.maxBytes};
inline const Kind emoji{
    uploadPurpose::emoji,
    {QStringLiteral("image/png"), QStringLiteral("image/gif"), QStringLiteral("image/webp")},
    256 * 1024};

// An upload session of this kind for the server, from the request's
// `fileName`, `contentType` and `size`; anything outside the kind's types
// and size is refused (moderation.server_media_invalid).
QJsonObject openSession(ServiceContext& ctx, const ApiRequest& request, const QString& serverId,
                        const Kind& kind);

// Takes the upload that `objectKey` names for the server. It must be the
// caller's, opened for this server and kind, stored and not yet taken, and
// its stored bytes must be a picture of the type it was declared as; every
// other case is the same refusal (moderation.server_media_invalid).
UploadRecord claim(ServiceContext& ctx, const QString& objectKey, const QString& userId,
                   const QString& serverId, const Kind& kind);

// The key of a completion request's body.
QString objectKeyFrom(const ApiRequest& request);

} // namespace servermedia
} // namespace devservice
