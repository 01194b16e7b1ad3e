#include "client/chat/servers/InviteMemberCache.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/ServerStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/ServerApi.h"
#include "client/core/async/FireAndForget.h"

#include <QPointer>

namespace parlevo::chat {
namespace {

const QString kCreateInvites = QStringLiteral("CreateInvites");

} // namespace

InviteMemberCache::InviteMemberCache(core::ServerApi& api, ServerStore& servers, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_servers(servers) {
    connect(&m_servers, &ServerStore::serversChanged, this, &InviteMemberCache::fetchMissing);
}

void InviteMemberCache::fetchMissing() {
    // A fetch still running for an older list is overtaken: its answer is
    // dropped and the server is asked again for this list.
    const quint64 generation = ++m_generation;
    for (const Server& server : m_servers.servers()) {
        if (!server.currentUserPermissions.contains(kCreateInvites) ||
            m_servers.hasMembers(server.id))
            continue;
        const auto requested = m_requested.constFind(server.id);
        if (requested != m_requested.constEnd() && *requested == generation)
            continue;
        m_requested.insert(server.id, generation);
        const auto fetch = [](QPointer<InviteMemberCache> self, QString serverId,
                              quint64 generation) -> QCoro::Task<> {
            try {
                QList<ServerMember> members = co_await self->m_api.getMembers(serverId);
                if (self && self->m_generation == generation)
                    self->m_servers.setMembers(serverId, std::move(members));
            } catch (const core::ApiError& error) {
                // The invite menu asks again with the next server-list change.
                qCInfo(lcChat) << "[app] members for invites not fetched:" << error.code;
            }
            // Only this fetch's own mark: a newer one may have replaced it.
            if (self && self->m_requested.value(serverId) == generation)
                self->m_requested.remove(serverId);
        };
        core::fireAndForget(fetch(this, server.id, generation), lcChat,
                            "[app] fetching members for invites");
    }
}

} // namespace parlevo::chat
