/*
 * Converts between the two forms of a message, content with mention tokens and shown text with
 * labels, and keeps the recorded ranges in step with edits. Loading runs parseContent() and looks
 * up a label per token, while tokenText() goes the other way and relies on the ranges alone, not
 * on the label text. Between the two, followEdit() has to see the text before and after a change,
 * or the ranges no longer point at their mentions.
 */
#include "client/chat/composer/MentionText.h"

#include "client/core/permissions/MemberGroups.h"

#include <QRegularExpression>

#include <algorithm>

namespace parlevo::chat {

namespace {

// Built on first use and shared afterwards. Capture 1 holds the "&" of a role token and is empty
// for a user; capture 2 is the id.
const QRegularExpression& tokenPattern() {
    static const QRegularExpression pattern(QStringLiteral("<@(&?)([0-9A-Fa-f-]{36})>"));
    return pattern;
}

// Skipping empty text lets parseContent() call this before every token and after the last, even
// where tokens touch or stand at an edge.
void appendText(QList<ContentSegment>& segments, QStringView text) {
    if (text.isEmpty())
        return;
    if (!segments.isEmpty() && segments.last().kind == ContentSegment::Kind::Text)
        segments.last().value += text;
    else
        segments.append({ContentSegment::Kind::Text, text.toString()});
}

MentionType typeOf(ContentSegment::Kind kind) {
    return kind == ContentSegment::Kind::Role ? MentionType::Role : MentionType::User;
}

} // namespace

QList<ContentSegment> parseContent(const QString& content) {
    QList<ContentSegment> segments;
    qsizetype consumed = 0;
    QRegularExpressionMatchIterator it = tokenPattern().globalMatch(content);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        appendText(segments, QStringView(content).mid(consumed, match.capturedStart() - consumed));
        segments.append(
            {match.capturedLength(1) > 0 ? ContentSegment::Kind::Role : ContentSegment::Kind::User,
             match.captured(2)});
        consumed = match.capturedEnd();
    }
    appendText(segments, QStringView(content).mid(consumed));
    return segments;
}

// Later entries replace earlier ones with the same id.
MentionLabels::MentionLabels(const QList<core::ServerMember>& members,
                             const QList<core::Role>& roles, QString userFallback,
                             QString roleFallback)
    : m_userFallback(std::move(userFallback))
    , m_roleFallback(std::move(roleFallback)) {
    for (const core::ServerMember& member : members)
        m_users.insert(member.userId, core::memberLabel(member));
    for (const core::Role& role : roles)
        m_roles.insert(role.id, role.name);
}

MentionLabels MentionLabels::withColours(const QList<core::ServerMember>& members,
                                         const QList<core::Role>& roles,
                                         const core::TextComparator& compare, QString userFallback,
                                         QString roleFallback) {
    MentionLabels labels(members, roles, std::move(userFallback), std::move(roleFallback));
    for (const core::Role& role : roles) {
        if (role.colorHex)
            labels.m_roleColours.insert(role.id, *role.colorHex);
    }
    for (const core::ServerMember& member : members) {
        if (const std::optional<QString> colour = core::memberNameColor(member, roles, compare))
            labels.m_userColours.insert(member.userId, *colour);
    }
    return labels;
}

// The fallback stands in for an unknown id only; a known but empty name is returned as it is.
QString MentionLabels::label(MentionType type, const QString& id) const {
    if (type == MentionType::Role)
        return m_roles.value(id, m_roleFallback);
    return m_users.value(id, m_userFallback);
}

std::optional<QString> MentionLabels::colour(MentionType type, const QString& id) const {
    const QHash<QString, QString>& colours =
        type == MentionType::Role ? m_roleColours : m_userColours;
    const auto found = colours.constFind(id);
    if (found == colours.cend())
        return std::nullopt;
    return *found;
}

QString tokenText(const QString& shown, const QList<RecordedMention>& mentions) {
    QList<RecordedMention> ordered = mentions;
    // Sorting a copy leaves the caller's list alone. Being stable, it keeps the given order for
    // equal starts, so the first of two such ranges becomes a token and the second is skipped.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const RecordedMention& a, const RecordedMention& b) { return a.start < b.start; });
    QString tokens;
    qsizetype consumed = 0;
    for (const RecordedMention& mention : ordered) {
        // A skipped range does not advance `consumed`, so its characters are copied later as
        // ordinary text. For a valid one, "hi @Anna!" with [3, 8) and id X becomes "hi <@X>!".
        if (mention.start < consumed || mention.end > shown.size() || mention.end <= mention.start)
            continue;
        tokens += QStringView(shown).mid(consumed, mention.start - consumed);
        tokens += mention.type == MentionType::Role ? QStringLiteral("<@&") : QStringLiteral("<@");
        tokens += mention.id + u'>';
        consumed = mention.end;
    }
    tokens += QStringView(shown).mid(consumed);
    return tokens;
}

ComposerEdit shownText(const QString& content, const MentionLabels& labels) {
    ComposerEdit edit;
    for (const ContentSegment& segment : parseContent(content)) {
        if (segment.kind == ContentSegment::Kind::Text) {
            edit.text += segment.value;
            continue;
        }
        const MentionType type = typeOf(segment.kind);
        const QString label = labels.label(type, segment.value);
        // Taken before the "@" is appended: a token at the very start with the label "Anna" is
        // recorded as [0, 5).
        const qsizetype start = edit.text.size();
        edit.text += u'@' + label;
        edit.mentions.append({segment.value, type, label, start, edit.text.size()});
    }
    edit.caret = edit.text.size();
    return edit;
}

QString plainContent(const QString& content, const MentionLabels& labels) {
    return shownText(content, labels).text;
}

QList<RecordedMention> followEdit(const QString& before, const QString& after,
                                  const QList<RecordedMention>& mentions) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The bound keeps the common end from overlapping the common start: for "aa" to "aaa" the
    // start takes 2, the end 0, and the insertion counts as made at 2.
    while (suffix < shorter - prefix &&
           before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const qsizetype changedEnd = before.size() - suffix;
    const qsizetype shift = after.size() - before.size();

    QList<RecordedMention> kept;
    for (RecordedMention mention : mentions) {
        // From "hi @Anna" to "hey @Anna" the common start is 1 and the common end 6, so the
        // changed region ends at 2 and the mention moves from [3, 8) to [4, 9). Text typed
        // directly after a mention leaves it in place.
        if (mention.end <= prefix) {
            kept.append(mention);
        } else if (mention.start >= changedEnd) {
            mention.start += shift;
            mention.end += shift;
            kept.append(mention);
        }
    }
    return kept;
}

// QString::toLower() ignores the locale, so languages with casing rules of their own, such as
// Turkish, need another TextLowering.
QString lowerInvariant(const QString& text) {
    return text.toLower();
}

} // namespace parlevo::chat
