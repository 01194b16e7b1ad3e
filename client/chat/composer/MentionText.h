#pragma once

#include "client/core/permissions/RoleOrder.h"
#include "client/core/records/ServerRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace parlevo::chat {

// Message content carries mentions as tokens, `<@id>` for a user and `<@&id>`
// for a role; the composer shows them as "@" and a label and remembers where
// each one sits in the shown text.

enum class MentionType { User, Role };

// One run of message content.
struct ContentSegment {
    enum class Kind { Text, User, Role };
    Kind kind = Kind::Text;
    // The text of a text run, the id of a mention.
    QString value;
    bool operator==(const ContentSegment&) const = default;
};

// Content split into text runs and mention tokens, in order; adjacent text
// is one run and empty content gives no segments. An id is 36 characters of
// hexadecimal digits and hyphens; anything else stays text.
QList<ContentSegment> parseContent(const QString& content);

// A mention of the composer: [start, end) covers the "@" and the label in
// the shown text.
struct RecordedMention {
    QString id;
    MentionType type = MentionType::User;
    QString label;
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const RecordedMention&) const = default;
};

// The composer's text with its mentions, and where the caret goes.
struct ComposerEdit {
    QString text;
    QList<RecordedMention> mentions;
    qsizetype caret = 0;
    bool operator==(const ComposerEdit&) const = default;
};

// The labels mentions show: a member's label (nickname, else display name)
// and a role's name. Ids it does not know show the fallback texts that the
// caller gives in the interface language. Labels made withColours also know
// the colour each mention is drawn in: the role's, or the member's name
// colour (their highest role that has one).
class MentionLabels {
public:
    MentionLabels() = default;
    MentionLabels(const QList<core::ServerMember>& members, const QList<core::Role>& roles,
                  QString userFallback, QString roleFallback);
    static MentionLabels withColours(const QList<core::ServerMember>& members,
                                     const QList<core::Role>& roles,
                                     const core::TextComparator& compare, QString userFallback,
                                     QString roleFallback);

    QString label(MentionType type, const QString& id) const;
    // None for an unknown id or one without a colour.
    std::optional<QString> colour(MentionType type, const QString& id) const;

    bool operator==(const MentionLabels&) const = default;

private:
    QHash<QString, QString> m_users;
    QHash<QString, QString> m_roles;
    QHash<QString, QString> m_userColours;
    QHash<QString, QString> m_roleColours;
    QString m_userFallback;
    QString m_roleFallback;
};

// The token form of the shown text: each recorded range, in order of
// position, becomes its token. Ranges that overlap an earlier one or run
// past the end of the text are left as they are shown.
QString tokenText(const QString& shown, const QList<RecordedMention>& mentions);

// Content loaded into the composer (a failed send, an edit): tokens become
// "@" and the label, each recorded; the caret goes to the end.
ComposerEdit shownText(const QString& content, const MentionLabels& labels);

// Content as plain text with every token replaced by "@" and its label, as
// excerpts show it.
QString plainContent(const QString& content, const MentionLabels& labels);

// The mentions after the text changed from `before` to `after` by any edit
// other than picking a suggestion. The changed region is what remains after
// the longest common start and end; mentions wholly before it stay, those
// wholly after it move by the change in length, and those touching it are
// dropped (their text stays as plain text).
QList<RecordedMention> followEdit(const QString& before, const QString& after,
                                  const QList<RecordedMention>& mentions);

// Lower-casing by the rules of the interface language (Localizer::
// lowerCaseText in the application); matching uses it on both sides.
using TextLowering = std::function<QString(const QString&)>;
QString lowerInvariant(const QString& text);

} // namespace parlevo::chat
