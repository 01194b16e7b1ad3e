#pragma once

#include "client/core/records/MessageRecords.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace parlevo::chat {

// What a link preview card shows, in the composer (while the draft's address
// resolves) and under a message. Its texts are fixed Turkish, as the
// service's other clients show them.
struct LinkPreviewCard {
    // The address the card opens.
    QString url;
    QString siteLine;
    QString title;
    // Empty for none.
    QString description;
    QString imageUrl;
};

// None when there is neither a preview nor a draft address, and nothing is
// loading.
std::optional<LinkPreviewCard> linkPreviewCard(const std::optional<core::LinkPreview>& preview,
                                               const QString& draftUrl, bool loading);

// A message's `linkPreview` (as the timeline's role carries it) as its card
// shows it: url, siteLine, title, description and imageUrl; empty for none.
QVariantMap messagePreviewCard(const QVariantMap& preview);

// The composer card's close button.
QString hidePreviewLabel();

} // namespace parlevo::chat
