/*
 * Drives the "@" completion of the composer: the text before the caret yields a trigger with a
 * normalised query, the query picks roles and members for the list, and the chosen entry is
 * written over the trigger's range. The functions keep no state between calls, so a trigger fits
 * only the text and caret it was computed from. The query is compared as it comes, so the trigger
 * and the list have to use the same lowering function.
 */
#include "client/chat/composer/MentionSuggestions.h"

#include "client/core/permissions/MemberGroups.h"

#include <algorithm>

namespace parlevo::chat {

namespace {

bool opensMention(QChar before) {
    return before.isSpace() || before == u'(' || before == u'[' || before == u'{';
}

} // namespace

std::optional<MentionTrigger> mentionTrigger(const QString& text, qsizetype caret,
                                             const TextLowering& lower) {
    if (caret < 1 || caret > text.size())
        return std::nullopt;
    // The scan goes left to the nearest "@" or whitespace: in "hi @an" with the caret at 6 it
    // stops at 3, and the query is "an".
    qsizetype at = caret - 1;
    while (at >= 0 && text.at(at) != u'@' && !text.at(at).isSpace())
        --at;
    if (at < 0 || text.at(at) != u'@')
        return std::nullopt;
    // An "@" in the middle of a word, as in a mail address, opens no list.
    if (at > 0 && !opensMention(text.at(at - 1)))
        return std::nullopt;
    return MentionTrigger{at, caret, lower(text.mid(at + 1, caret - at - 1).trimmed())};
}

MentionSuggestions mentionSuggestions(const QString& query,
                                      const QList<core::ServerMember>& members,
                                      const QList<core::Role>& roles, const QString& currentUserId,
                                      const core::TextComparator& compare,
                                      const TextLowering& lower) {
    const auto matches = [&](const QString& name) {
        return lower(name.trimmed()).startsWith(query);
    };

    MentionSuggestions out;
    QList<core::Role> offered;
    for (const core::Role& role : roles) {
        if (role.mentionable && !role.isSystemDefault && matches(role.name))
            offered.append(role);
    }
    offered = core::sortedRoles(std::move(offered), compare);
    const qsizetype roleLimit = query.isEmpty() ? kMentionRoleLimitEmptyQuery : kMentionRoleLimit;
    // first() needs a length within the list, hence the smaller of limit and size.
    for (const core::Role& role : offered.first(std::min(roleLimit, offered.size())))
        out.roles.append({MentionType::Role, role.id, role.name, {}, {}, {}, role.colorHex});

    if (query.isEmpty())
        return out;
    for (const core::ServerMember& member : members) {
        if (member.userId == currentUserId || !member.mentionsEnabled)
            continue;
        // A missing nickname becomes an empty string, which cannot start with the query, as an
        // empty query has already returned.
        if (!matches(member.nickname.value_or(QString())) && !matches(member.displayName) &&
            !matches(member.username))
            continue;
        out.users.append({MentionType::User, member.userId, core::memberLabel(member),
                          member.username, member.avatarUrl, member.status,
                          core::memberNameColor(member, roles, compare)});
    }
    std::sort(out.users.begin(), out.users.end(),
              [&compare](const MentionSuggestion& a, const MentionSuggestion& b) {
                  if (const int order = compare(a.label, b.label); order != 0)
                      return order < 0;
                  // Ids separate equal labels, so people of the same name keep a fixed order and
                  // the cut below is repeatable.
                  return a.id < b.id;
              });
    if (out.users.size() > kMentionUserLimit)
        out.users.resize(kMentionUserLimit);
    return out;
}

ComposerEdit insertMention(const QString& text, const QList<RecordedMention>& mentions,
                           const MentionTrigger& trigger, const MentionSuggestion& item) {
    const QString inserted = u'@' + item.label + u' ';
    // Picking "Anna" for "@an" replaces 3 characters by 6, so later mentions move by 3.
    const qsizetype shift = inserted.size() - (trigger.caret - trigger.at);
    ComposerEdit edit;
    edit.text = text.left(trigger.at) + inserted + text.mid(trigger.caret);
    for (RecordedMention mention : mentions) {
        if (mention.end <= trigger.at) {
            edit.mentions.append(mention);
        } else if (mention.start >= trigger.caret) {
            mention.start += shift;
            mention.end += shift;
            edit.mentions.append(mention);
        }
    }
    // The range leaves out the trailing space: with the "@" at 3, "Anna" gives [3, 8) and the
    // caret goes to 9.
    edit.mentions.append(
        {item.id, item.type, item.label, trigger.at, trigger.at + 1 + item.label.size()});
    std::sort(edit.mentions.begin(), edit.mentions.end(),
              [](const RecordedMention& a, const RecordedMention& b) { return a.start < b.start; });
    edit.caret = trigger.at + inserted.size();
    return edit;
}

int cycledIndex(int current, int count, int step) {
    if (count <= 0)
        return -1;
    // With nothing selected, a step forward starts at the first entry and a step back at the last.
    if (current < 0 || current >= count)
        return step < 0 ? count - 1 : 0;
    // Adding count keeps a negative remainder in range: from 0 by -1 among 5 gives -1, then 4.
    return ((current + step) % count + count) % count;
}

} // namespace parlevo::chat
