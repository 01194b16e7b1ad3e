#pragma once

#include "client/core/api/ReactionKey.h"
#include "client/core/records/MessageRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace parlevo::chat {

// The picker's unicode emoji, in their fixed order.
const QStringList& pickerEmoji();

// The group key a reaction choice lands in: the unicode emoji, or the custom
// emoji's id.
QString reactionKeyText(const core::ReactionKey& key);

// Whether the user's choice adds a reaction (else it takes the user's one
// back): a group the user already used is taken back.
bool reactionAdds(const QList<core::MessageReaction>& reactions, const QString& key);

// The reactions after the user's own add or removal, for an answer that
// did not carry the new list: a new group starts at one; an add to a group
// the user already used changes no count; a removal lowers the count, never
// below zero, and drops a group at zero. `custom` describes a custom emoji
// for a group that did not exist.
QList<core::MessageReaction> withOwnReaction(QList<core::MessageReaction> reactions,
                                             const core::ReactionKey& key, bool add,
                                             const std::optional<core::CustomEmoji>& custom = {});

// The name a reaction is spoken of by: the custom emoji's name or the unicode
// character; "emoji" when neither is known.
QString reactionName(const core::MessageReaction& reaction);

// The tray's fixed texts (the same Turkish on every client of the service).
QString reactionPillLabel(const core::MessageReaction& reaction);
QString reactionDetailsLabel(const core::MessageReaction& reaction);
QString reactionDetailsTitle();
QString addReactionLabel();
QString reactionDialogTitleFallback();
// "{count} tepki", or the fallback without a count.
QString reactionDialogSubtitle(std::optional<int> count);

} // namespace parlevo::chat
