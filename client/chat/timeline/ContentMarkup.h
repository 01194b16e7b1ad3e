#pragma once

#include "client/chat/composer/MentionText.h"

#include <QList>
#include <QString>

#include <optional>

namespace parlevo::chat {

// A piece of a text run of message content: plain text or a web address.
struct LinkRun {
    enum class Kind { Text, Link };
    Kind kind = Kind::Text;
    QString text;
    bool operator==(const LinkRun&) const = default;
};

// The text split at its web addresses: "http://" or "https://" (any case) at
// the start of a word, up to whitespace or "<". Sentence punctuation at the
// end (".", ",", "!", "?", ";", ":") is not part of the address, nor is a
// closing parenthesis that the address did not open, so "(see https://a.b/x)."
// links "https://a.b/x" while "https://a.b/f_(c)" keeps its own pair.
QList<LinkRun> linkRuns(const QString& text);

// The web addresses of message content, in order; mention tokens are never
// part of one.
QStringList contentLinks(const QString& content);

// The colours the markup uses for links and mention pills without a colour of
// their own (the theme's accent), and the pills' background.
struct ContentMarkupStyle {
    QString link = QStringLiteral("#8fb7ff");
    QString mention = QStringLiteral("#8fb7ff");
    QString mentionBackground = QStringLiteral("#1a2d52");
    // Notes beside the content, such as "(edited)".
    QString secondary = QStringLiteral("#5c6578");
};

// Message content as rich text for the message list. Everything from the
// message is escaped, so nothing in it acts as markup; line breaks and runs
// of spaces are kept; web addresses become links to themselves. Given
// labels, mention tokens become pills in the mention's colour: a user's pill
// links to memberLink(id), a role's is text. Without labels (conversations)
// tokens stay as they were written.
QString contentMarkup(const QString& content, const MentionLabels* labels,
                      const ContentMarkupStyle& style = {});

// The address a user pill links to, and what activating an address of the
// markup means.
QString memberLink(const QString& userId);
struct LinkTarget {
    enum class Kind { None, Web, Member };
    Kind kind = Kind::None;
    // The address, or the member's user id.
    QString value;
    bool operator==(const LinkTarget&) const = default;
};
LinkTarget linkTarget(const QString& href);

// Reply excerpts in message rows: mention labels, whitespace runs collapsed
// to one space, trimmed and cut to `limit` characters (never half a
// surrogate pair).
QString contentExcerpt(const QString& content, const MentionLabels* labels, qsizetype limit);

} // namespace parlevo::chat
