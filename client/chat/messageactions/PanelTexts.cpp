#include "client/chat/messageactions/PanelTexts.h"

#include "client/core/i18n/LocaleFormatter.h"
#include "client/core/i18n/Localizer.h"

#include <algorithm>

namespace parlevo::chat {

QString messageExcerpt(const core::Message& message, qsizetype limit,
                       const core::Localizer& localizer, const MentionLabels& labels) {
    const QString content = plainContent(message.content, labels).trimmed();
    if (!content.isEmpty())
        return content.size() > limit ? content.left(limit - 3) + QStringLiteral("...") : content;
    if (!message.attachments.isEmpty())
        return localizer.translate(
            QStringLiteral("chat.attachmentCount"),
            {{QStringLiteral("count"), static_cast<int>(message.attachments.size())}});
    return localizer.translate(QStringLiteral("chat.contentUnavailable"));
}

QString panelMoment(const std::optional<QString>& time, core::Localizer& localizer) {
    // A missing time and one that cannot be parsed both read as just now.
    const std::optional<QDateTime> parsed = time ? core::parseDateValue(*time) : std::nullopt;
    if (!parsed)
        return localizer.translate(QStringLiteral("notifications.time.justNow"));
    return localizer.formatDate(*parsed, core::DateOptions{QStringLiteral("ddMMMjjmm")});
}

QString authorNameOf(const core::Message& message) {
    return message.authorDisplayName.trimmed().isEmpty() ? message.authorUsername
                                                         : message.authorDisplayName;
}

QList<TextMatch> queryMatches(const QString& text, const QString& query) {
    QList<TextMatch> found;
    // Each word is searched on its own. Empty parts must be skipped, as an empty needle would
    // match without advancing and the loop would not end.
    for (const QString& needle : query.simplified().split(u' ', Qt::SkipEmptyParts)) {
        for (qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(needle, at + needle.size(), Qt::CaseInsensitive))
            found.append({at, needle.size()});
    }
    // Matches were gathered word by word; joining needs them in text order.
    std::sort(found.begin(), found.end(),
              [](const TextMatch& a, const TextMatch& b) { return a.start < b.start; });
    QList<TextMatch> joined;
    for (const TextMatch& match : std::as_const(found)) {
        // Overlapping and touching ranges become one. In "banana", the words "ban" and "ana" give
        // 0 to 3 and 1 to 4, joined as "bana"; the larger length wins, so a range inside another
        // does not shorten it.
        if (!joined.isEmpty() && match.start <= joined.last().start + joined.last().length) {
            TextMatch& last = joined.last();
            last.length = std::max(last.length, match.start + match.length - last.start);
        } else {
            joined.append(match);
        }
    }
    return joined;
}

QString highlightedMarkup(const QString& text, const QList<TextMatch>& matches) {
    QString markup;
    qsizetype at = 0;
    for (const TextMatch& match : matches) {
        // Ranges count characters of the raw text, so pieces are cut first and escaped after;
        // escaping first would lengthen an ampersand and shift what follows.
        markup += text.mid(at, match.start - at).toHtmlEscaped();
        markup += QStringLiteral("<b>") + text.mid(match.start, match.length).toHtmlEscaped() +
                  QStringLiteral("</b>");
        at = match.start + match.length;
    }
    // The rest after the last match, or the whole text when there is none.
    markup += text.mid(at).toHtmlEscaped();
    return markup;
}

} // namespace parlevo::chat
