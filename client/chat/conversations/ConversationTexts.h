#pragma once

#include "client/chat/InboxTexts.h"

#include <QString>

namespace parlevo::chat {

// What the conversation view shows: a group, a direct conversation (with
// the other person's user name when it is known), or a person the first
// message is being written to.
enum class ConversationKind { Group, Direct, Draft };

// The view's texts around the messages, each a catalogue text. The lead
// card names the other person by "@" and their user name when it is known
// (`leadHandle`); otherwise `leadLabel` says what the conversation is.
struct ConversationViewTexts {
    CatalogueText kicker;
    CatalogueText typeChip;
    CatalogueText subtitle;
    CatalogueText summary;
    CatalogueText leadLabel;
    QString leadHandle;
    CatalogueText lead;
    CatalogueText composerPlaceholder;
    bool operator==(const ConversationViewTexts&) const = default;
};

// `username` is the other person's (direct conversations and drafts; empty
// when unknown); `title` and `memberCount` are the conversation's.
ConversationViewTexts conversationViewTexts(ConversationKind kind, const QString& title,
                                            const QString& username, int memberCount);

} // namespace parlevo::chat
