/*
 * Turns message content into escaped rich text, collects its web addresses and decides what
 * activating a link means. contentMarkup appends to one HTML string, sending text through linkRuns
 * and, when labels are given, mention tokens through appendMention. linkRuns alone defines what
 * counts as an address, and the markup, contentLinks and linkTarget all rely on it, so a change
 * there shifts all three. memberLink writes the scheme that linkTarget recognises.
 */
#include "client/chat/timeline/ContentMarkup.h"

#include "client/ui/DisplayText.h"

#include <QRegularExpression>

namespace parlevo::chat {

namespace {

const QString kMemberScheme = QStringLiteral("member:");

bool endsSentence(QChar c) {
    return c == u'.' || c == u',' || c == u'!' || c == u'?' || c == u';' || c == u':';
}

// The candidate without what only ends the sentence around it.
qsizetype linkLength(QStringView candidate) {
    qsizetype length = candidate.size();
    while (length > 0 && endsSentence(candidate.at(length - 1)))
        --length;
    qsizetype opened = candidate.first(length).count(u'(');
    qsizetype closed = candidate.first(length).count(u')');
    while (length > 0 && candidate.at(length - 1) == u')' && closed > opened) {
        --length;
        --closed;
    }
    return length;
}

// Drops empty pieces, so text that starts or ends with an address yields no blank run.
// linkTarget's test for a single run depends on this.
void appendRun(QList<LinkRun>& runs, LinkRun::Kind kind, QStringView text) {
    if (text.isEmpty())
        return;
    if (kind == LinkRun::Kind::Text && !runs.isEmpty() && runs.back().kind == kind)
        runs.back().text += text;
    else
        runs.append({kind, text.toString()});
}

void appendText(QString& html, const QString& text, const ContentMarkupStyle& style) {
    for (const LinkRun& run : linkRuns(text)) {
        if (run.kind == LinkRun::Kind::Text) {
            html += run.text.toHtmlEscaped();
            continue;
        }
        // One arg call with three values fills the places in a single pass, so a "%20" or "%1"
        // inside an address is not taken for a placeholder. The pattern lets quotes into an
        // address; escaping keeps them from ending the href.
        html += QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
                    .arg(run.text.toHtmlEscaped(), style.link, run.text.toHtmlEscaped());
    }
}

void appendMention(QString& html, const ContentSegment& segment, const MentionLabels& labels,
                   const ContentMarkupStyle& style) {
    const MentionType type =
        segment.kind == ContentSegment::Kind::Role ? MentionType::Role : MentionType::User;
    const QString pill = QStringLiteral("style=\"color:%1;background-color:%2;"
                                        "text-decoration:none\"")
                             .arg(labels.colour(type, segment.value).value_or(style.mention),
                                  style.mentionBackground);
    // The sign and the label are escaped together, after the label is looked up, so markup
    // characters in a name show as text.
    const QString text = (u'@' + labels.label(type, segment.value)).toHtmlEscaped();
    if (type == MentionType::Role)
        html += QStringLiteral("<span %1>%2</span>").arg(pill, text);
    else
        html += QStringLiteral("<a href=\"%1\" %2>%3</a>")
                    .arg(memberLink(segment.value).toHtmlEscaped(), pill, text);
}

} // namespace

QList<LinkRun> linkRuns(const QString& text) {
    static const QRegularExpression candidate(QStringLiteral("\\bhttps?://[^\\s<]+"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::UseUnicodePropertiesOption);
    QList<LinkRun> runs;
    qsizetype consumed = 0;
    for (const QRegularExpressionMatch& match : candidate.globalMatch(text)) {
        const qsizetype start = match.capturedStart();
        const qsizetype length = linkLength(match.capturedView());
        appendRun(runs, LinkRun::Kind::Text, QStringView(text).mid(consumed, start - consumed));
        appendRun(runs, LinkRun::Kind::Link, QStringView(text).mid(start, length));
        consumed = start + length;
    }
    appendRun(runs, LinkRun::Kind::Text, QStringView(text).mid(consumed));
    return runs;
}

// An address written twice is returned twice.
QStringList contentLinks(const QString& content) {
    QStringList links;
    for (const ContentSegment& segment : parseContent(content)) {
        if (segment.kind != ContentSegment::Kind::Text)
            continue;
        for (const LinkRun& run : linkRuns(segment.value)) {
            if (run.kind == LinkRun::Kind::Link)
                links.append(run.text);
        }
    }
    return links;
}

QString contentMarkup(const QString& content, const MentionLabels* labels,
                      const ContentMarkupStyle& style) {
    // Line breaks and runs of spaces are the writer's: the layout keeps them.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    if (!labels) {
        appendText(html, content, style);
    } else {
        for (const ContentSegment& segment : parseContent(content)) {
            if (segment.kind == ContentSegment::Kind::Text)
                appendText(html, segment.value, style);
            else
                appendMention(html, segment, *labels, style);
        }
    }
    html += QStringLiteral("</span>");
    return html;
}

QString memberLink(const QString& userId) {
    return kMemberScheme + userId;
}

LinkTarget linkTarget(const QString& href) {
    if (href.startsWith(kMemberScheme)) {
        const QString userId = href.mid(kMemberScheme.size());
        // Only what a user token may name.
        const QList<ContentSegment> token = parseContent(QStringLiteral("<@%1>").arg(userId));
        // The id is put back into a mention token and has to parse as exactly one user segment;
        // otherwise the target stays Kind::None.
        if (token.size() == 1 && token.first().kind == ContentSegment::Kind::User)
            return {LinkTarget::Kind::Member, userId};
        return {};
    }
    const QList<LinkRun> runs = linkRuns(href);
    if (runs.size() == 1 && runs.first().kind == LinkRun::Kind::Link)
        return {LinkTarget::Kind::Web, href};
    return {};
}

QString contentExcerpt(const QString& content, const MentionLabels* labels, qsizetype limit) {
    const QString text = labels ? plainContent(content, *labels) : content;
    // Collapsing comes before cutting, so the limit counts only what is shown: "a   b" fits a
    // limit of 3 as "a b".
    return ui::leftWhole(text.simplified(), limit);
}

} // namespace parlevo::chat
