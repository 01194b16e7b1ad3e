/*
 * Holds the active workspace and the selected conversation, and signals only real changes.
 */
#include "client/chat/NavigationStore.h"

namespace parlevo::chat {

void NavigationStore::setActiveWorkspace(const QString& workspace) {
    // Any value other than kFriends, even an empty one, becomes kServer, so just two values can be
    // stored.
    const QString value = workspace == kFriends ? kFriends : kServer;
    if (m_activeWorkspace == value)
        return;
    m_activeWorkspace = value;
    emit activeWorkspaceChanged();
}

void NavigationStore::setSelectedConversationId(const QString& conversationId) {
    if (m_selectedConversationId == conversationId)
        return;
    m_selectedConversationId = conversationId;
    emit selectedConversationIdChanged();
}

// Going through the setters means bound views hear of the reset, but only for values that differ.
void NavigationStore::reset() {
    setActiveWorkspace(kServer);
    setSelectedConversationId({});
}

} // namespace parlevo::chat
