#pragma once

#include "devservice/store/UploadStore.h"

#include <QJsonObject>

namespace devservice {

struct ServiceContext;

// What every upload shares, whatever it is for: the recorded session and
// the signed storage form that lets its bytes in.
namespace uploads {

// A media type as "type/subtype" in lower case, parameters dropped; empty
// when it is not one.
QString mediaType(const QString& raw);

// Records the session (its key, times and expiry are made here) and answers
// what the client posts: `uploadUrl`, `fields` (key, signed policy naming
// the uploader, the size and the type), `objectKey`, `publicUrl`,
// `expiresAt`. Someone who opened too many sessions lately is refused with
// 429 and `rateLimitedCode`.
QJsonObject open(ServiceContext& ctx, UploadRecord upload, const QString& rateLimitedCode);

} // namespace uploads
} // namespace devservice
