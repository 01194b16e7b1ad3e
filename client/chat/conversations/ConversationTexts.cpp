/*
 * Chooses the catalogue key and parameters for each text around a conversation; nothing is
 * translated here. The result depends only on the four arguments, so it has to be built again when
 * the title, user name or member count changes. Group is tested first, and the user name and draft
 * state matter only for the other two kinds.
 */
#include "client/chat/conversations/ConversationTexts.h"

namespace parlevo::chat {

namespace {

// The name is read as Latin-1, so keys should stay plain ASCII: a UTF-8 letter such as "é" would
// become two wrong characters.
CatalogueText key(const char* name, QVariantMap parameters = {}) {
    return {QString::fromLatin1(name), std::move(parameters)};
}

} // namespace

ConversationViewTexts conversationViewTexts(ConversationKind kind, const QString& title,
                                            const QString& username, int memberCount) {
    const bool group = kind == ConversationKind::Group;
    const bool draft = kind == ConversationKind::Draft;
    // False for a group even if a user name is passed, so no group text can mention one person.
    const bool named = !group && !username.isEmpty();
    const QVariantMap user{{QStringLiteral("username"), username}};
    ConversationViewTexts texts;
    texts.kicker = group ? key("social.conversationCenter.groupConversation")
                         : key("social.conversationCenter.directMessage");
    texts.typeChip = group ? key("social.conversationCenter.groupTypeChip")
                           : key("social.conversationCenter.directTypeChip");
    if (group)
        texts.subtitle = key("social.conversationCenter.groupSubtitle",
                             {{QStringLiteral("count"), memberCount}});
    else if (named)
        texts.subtitle = draft ? key("social.conversationCenter.newSubtitle", user)
                               : key("social.conversationCenter.directSubtitle", user);
    else
        texts.subtitle = key("social.conversationCenter.defaultSubtitle");
    texts.summary = group   ? key("social.conversationCenter.summary.group")
                    : draft ? key("social.conversationCenter.summary.new")
                            : key("social.conversationCenter.summary.direct");
    // Fills either leadLabel or leadHandle and leaves the other empty. A direct conversation with
    // "mira" gets the handle "@mira"; with an empty name it gets the directLeadLabel key.
    if (group)
        texts.leadLabel = key("common.membersCount", {{QStringLiteral("count"), memberCount}});
    else if (named)
        texts.leadHandle = u'@' + username;
    else
        texts.leadLabel = draft ? key("social.conversationCenter.newLeadLabel")
                                : key("social.conversationCenter.directLeadLabel");
    texts.lead = group   ? key("social.conversationCenter.lead.group")
                 : draft ? key("social.conversationCenter.lead.new")
                         : key("social.conversationCenter.lead.direct");
    // Without a user name, drafts and direct conversations share this default, as they do the
    // subtitle.
    if (group)
        texts.composerPlaceholder =
            key("social.conversationCenter.composer.group", {{QStringLiteral("title"), title}});
    else if (named)
        texts.composerPlaceholder = draft ? key("social.conversationCenter.composer.new", user)
                                          : key("social.conversationCenter.composer.direct", user);
    else
        texts.composerPlaceholder = key("social.conversationCenter.composer.default");
    return texts;
}

} // namespace parlevo::chat
