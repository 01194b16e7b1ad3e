#pragma once

#include "client/chat/composer/MentionText.h"
#include "client/core/records/MessageRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace parlevo::core {
class Localizer;
} // namespace parlevo::core

namespace parlevo::chat {

// How the pins and search panels cut a message's content: longer than
// `limit` characters, its first `limit` - 3 and "...".
inline constexpr qsizetype kPinExcerptLimit = 160;
inline constexpr qsizetype kSearchExcerptLimit = 180;

// The content trimmed, its mentions as "@" and their labels, and cut at
// `limit`; else the attachment count text; else the content-unavailable text.
QString messageExcerpt(const core::Message& message, qsizetype limit,
                       const core::Localizer& localizer, const MentionLabels& labels);

// When a panel entry happened: two-digit day, short month, hours and
// minutes in the interface language; the just-now text without a time.
QString panelMoment(const std::optional<QString>& time, core::Localizer& localizer);

// The author's name as a panel shows it.
QString authorNameOf(const core::Message& message);

// One stretch of text that matched the query.
struct TextMatch {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TextMatch&) const = default;
};

// Where the query's words occur in the text, ignoring case: in order,
// overlapping and touching stretches joined.
QList<TextMatch> queryMatches(const QString& text, const QString& query);

// The text as styled markup, its matches in bold and everything else
// escaped, so that no part of a message is read as markup.
QString highlightedMarkup(const QString& text, const QList<TextMatch>& matches);

} // namespace parlevo::chat
