#include "client/chat/ChatContext.h"

#include "client/chat/InviteOpener.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/ServerStore.h"
#include "client/chat/Workspace.h"
#include "client/core/AppContext.h"
#include "client/core/HubClient.h"
#include "client/core/HubEventDispatcher.h"
#include "client/core/LogoutSequence.h"
#include "client/core/shell/ApplicationRoot.h"

namespace parlevo::chat {

ChatContext::ChatContext(core::AppContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_servers(std::make_unique<ServerStore>())
    , m_navigation(std::make_unique<NavigationStore>()) {
    m_invites = std::make_unique<InviteOpener>(context, [this]() -> Workspace* {
        return m_root ? qobject_cast<Workspace*>(m_root->workspace()) : nullptr;
    });
    connect(&context.hubEvents(), &core::HubEventDispatcher::serverLost, m_servers.get(),
            &ServerStore::removeServer);
    // The user's own entries follow the presence the hub publishes.
    connect(&context.hub(), &core::HubClient::ownMemberStatus, m_servers.get(),
            &ServerStore::updateMemberStatus);
    context.logoutSequence().addAction(core::LogoutSequence::Stage::ResetStores, [this] {
        m_servers->reset();
        m_navigation->reset();
    });
}

ChatContext::~ChatContext() = default;

void ChatContext::attach(core::ApplicationRoot& root) {
    m_root = &root;
    root.setWorkspace(kWorkspaceView, [this]() -> std::unique_ptr<QObject> {
        auto workspace = std::make_unique<Workspace>(m_context, *m_servers, *m_navigation);
        workspace->start();
        return workspace;
    });
    root.setInviteOpener([this](const QString& code) { m_invites->openInvite(code); });
}

} // namespace parlevo::chat
