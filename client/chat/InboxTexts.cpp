/*
 * Chooses catalogue keys for the inbox heading and summary; translation is left to the caller, so
 * the texts can follow the language.
 */
#include "client/chat/InboxTexts.h"

namespace parlevo::chat {

CatalogueText inboxTitle(int conversationCount) {
    return {conversationCount > 0 ? QStringLiteral("social.inbox.title")
                                  : QStringLiteral("social.inbox.noConversationsTitle"),
            {}};
}

CatalogueText inboxSummary(int conversationCount, int activeVoiceCount) {
    // Zero and negative counts take the empty-inbox text, matching the test in inboxTitle; it
    // needs no parameters.
    if (conversationCount <= 0)
        return {QStringLiteral("social.inbox.noConversationsBody"), {}};
    return {QStringLiteral("social.inbox.subtitle"),
            {{QStringLiteral("count"), conversationCount},
             {QStringLiteral("activeCount"), activeVoiceCount}}};
}

} // namespace parlevo::chat
