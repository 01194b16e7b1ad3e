#pragma once

#include "devservice/domain/Records.h"
#include "devservice/routes/Timeline.h"

namespace devservice {

class Router;
struct ServiceContext;

namespace attachments {

// Upload sessions live this long; an upload that no message took is
// forgotten (with its file) a day after it was opened.
inline constexpr qint64 sessionSeconds = 15 * 60;
inline constexpr qint64 unusedUploadSeconds = 24 * 3600;
// Signed read addresses live this long.
inline constexpr qint64 readSeconds = 5 * 60;
// Upload sessions one person may open in ten minutes.
inline constexpr int sessionsPerTenMinutes = 120;

// The attachments a new message in `channel` by `userId` takes: each a
// stored upload of that sender for that channel that no message has taken
// yet. Ids are made here; the caller stores them with the message.
QList<AttachmentRecord> claim(ServiceContext& ctx, const ChannelRecord& channel,
                              const QString& userId,
                              const QList<timeline::AttachmentClaim>& claims);

// Removes stored objects of uploads that are forgotten or whose message is
// gone; run at start, before anyone asks for them.
int sweep(ServiceContext& ctx);

} // namespace attachments

// Upload sessions and access addresses under /api, and the storage itself
// under /storage (form uploads and signed reads, which carry no token).
void registerAttachmentRoutes(Router& router, ServiceContext& context);

} // namespace devservice
