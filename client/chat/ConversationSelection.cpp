/*
 * Picks the conversation to select by default in one pass: a listed selection returns at once,
 * otherwise the newest by activityOf is kept.
 */
#include "client/chat/ConversationSelection.h"

#include <QDateTime>

namespace parlevo::chat {
namespace {

// A missing or unreadable last message time falls back to updatedAt; if that fails too, the result
// is an invalid date.
QDateTime activityOf(const core::ConversationSummary& conversation) {
    for (const QString& text :
         {conversation.lastMessageAt.value_or(QString()), conversation.updatedAt}) {
        const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
        if (at.isValid())
            return at;
    }
    return {};
}

} // namespace

QString defaultConversationId(const QList<core::ConversationSummary>& conversations,
                              const QString& selectedId) {
    QString newestId;
    QDateTime newestAt;
    for (const core::ConversationSummary& conversation : conversations) {
        if (!selectedId.isEmpty() && conversation.id == selectedId)
            return conversation.id;
        const QDateTime at = activityOf(conversation);
        // Undated conversations sort last; among equals the service's order holds.
        if (newestId.isEmpty() || (at.isValid() && (!newestAt.isValid() || at > newestAt))) {
            newestId = conversation.id;
            newestAt = at;
        }
    }
    return newestId;
}

} // namespace parlevo::chat
