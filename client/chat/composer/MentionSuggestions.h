#pragma once

#include "client/chat/composer/MentionText.h"
#include "client/core/permissions/RoleOrder.h"
#include "client/core/records/ServerRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace parlevo::chat {

// "@" being typed at the caret: the "@" at `at`, the query between it and
// the caret.
struct MentionTrigger {
    qsizetype at = 0;
    qsizetype caret = 0;
    QString query;
    bool operator==(const MentionTrigger&) const = default;
};

// Suggestions open when the text before the caret ends with "@" and a run
// without whitespace or "@", the "@" standing at the start of the text or
// after whitespace, "(", "[" or "{". The query is the run, trimmed and
// lower-cased with `lower`.
std::optional<MentionTrigger> mentionTrigger(const QString& text, qsizetype caret,
                                             const TextLowering& lower = lowerInvariant);

struct MentionSuggestion {
    MentionType type = MentionType::User;
    QString id;
    QString label;
    // A user's username (shown as "@username"); empty for a role.
    QString username;
    std::optional<QString> avatarUrl;
    core::PresenceStatus status = core::PresenceStatus::Offline;
    // The role's colour, or the member's role colour; none for grey.
    std::optional<QString> color;
    bool operator==(const MentionSuggestion&) const = default;
};

// The two sections of the list, members first; the keyboard walks through
// users then roles as one list.
struct MentionSuggestions {
    QList<MentionSuggestion> users;
    QList<MentionSuggestion> roles;

    QList<MentionSuggestion> all() const { return users + roles; }
    bool isEmpty() const { return users.isEmpty() && roles.isEmpty(); }
    bool operator==(const MentionSuggestions&) const = default;
};

inline constexpr int kMentionUserLimit = 8;
inline constexpr int kMentionRoleLimitEmptyQuery = 8;
inline constexpr int kMentionRoleLimit = 5;

// Who can be mentioned with `query` (already normalised). Roles: the
// mentionable ones other than the default role whose name starts with the
// query (all for an empty query), in role order, at most 8 for an empty
// query and 5 otherwise. Members, only for a non-empty query: everyone but
// me who accepts mentions and whose nickname, display name or username
// starts with the query, by label through `compare`, at most 8.
MentionSuggestions mentionSuggestions(const QString& query,
                                      const QList<core::ServerMember>& members,
                                      const QList<core::Role>& roles, const QString& currentUserId,
                                      const core::TextComparator& compare = core::compareCodeUnits,
                                      const TextLowering& lower = lowerInvariant);

// Picking a suggestion: "@" and the query become "@", the label and a space;
// the new mention is recorded, later ones move by the change in length,
// and the caret goes after the space.
ComposerEdit insertMention(const QString& text, const QList<RecordedMention>& mentions,
                           const MentionTrigger& trigger, const MentionSuggestion& item);

// Arrow keys in a suggestion list wrap around at both ends; -1 for an empty
// list.
int cycledIndex(int current, int count, int step);

} // namespace parlevo::chat
