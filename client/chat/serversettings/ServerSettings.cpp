#include "client/chat/serversettings/ServerSettings.h"

#include "client/chat/ServerStore.h"
#include "client/chat/roles/RoleEditor.h"
#include "client/chat/roles/ServerOverrideEditor.h"
#include "client/chat/serversettings/GeneralSettings.h"
#include "client/chat/serversettings/ServerEmojis.h"
#include "client/chat/serversettings/ServerInvites.h"
#include "client/chat/serversettings/SettingsTabs.h"
#include "client/core/session/SessionStore.h"

namespace parlevo::chat {

namespace {

// The tabs that have screens so far.
bool isBuilt(SettingsTab tab) {
    return tab != SettingsTab::Logs && tab != SettingsTab::Bans;
}

} // namespace

ServerSettings::ServerSettings(Services services, QObject* parent)
    : QObject(parent)
    , m_session(services.session)
    , m_servers(services.servers)
    , m_roles(std::make_unique<RoleEditor>(
          RoleEditor::Services{services.api, services.session, services.localizer, services.toasts,
                               services.servers, services.structure}))
    , m_overrides(std::make_unique<ServerOverrideEditor>(OverrideEditor::Services{
          services.api, services.localizer, services.toasts, services.servers, services.structure}))
    , m_general(std::make_unique<GeneralSettings>(GeneralSettings::Services{
          services.api, services.session, services.localizer, services.toasts, services.servers,
          services.structure, services.desktop}))
    , m_invites(std::make_unique<ServerInvites>(
          ServerInvites::Services{services.api, services.session, services.localizer,
                                  services.toasts, services.servers, services.webOrigin}))
    , m_emojis(std::make_unique<ServerEmojis>(ServerEmojis::Services{
          services.api, services.session, services.localizer, services.toasts, services.servers,
          services.structure, services.desktop})) {
    connect(m_general.get(), &GeneralSettings::saved, this, &ServerSettings::generalSaved);
    connect(&m_servers, &ServerStore::activeServerChanged, this, &ServerSettings::tabsChanged);
    connect(&m_servers, &ServerStore::serversChanged, this, &ServerSettings::tabsChanged);
    connect(&m_session, &core::SessionStore::userChanged, this, &ServerSettings::tabsChanged);
}

// Defined here because the header only forward-declares the editors, and unique_ptr needs their
// complete types to delete them.
ServerSettings::~ServerSettings() = default;

void ServerSettings::open() {
    const QString serverId = m_servers.activeServerIdText();
    m_roles->setServerId(serverId);
    m_overrides->setServerId(serverId);
    m_general->setServerId(serverId);
    m_invites->setServerId(serverId);
    m_emojis->setServerId(serverId);
}

void ServerSettings::close() {
    m_roles->setServerId({});
    m_overrides->setServerId({});
    m_general->setServerId({});
    m_invites->setServerId({});
    m_emojis->setServerId({});
}

QList<int> ServerSettings::tabs() const {
    const std::optional<core::SessionUser>& user = m_session.user();
    QList<int> tabs;
    for (const SettingsTab tab : availableSettingsTabs(
             m_servers.server(m_servers.activeServerIdText()), user ? user->id : QString())) {
        // The cast relies on SettingsTab and Tab listing the same names in the same order; a value
        // added to just one would shift the numbers.
        if (isBuilt(tab))
            tabs.append(static_cast<int>(tab));
    }
    return tabs;
}

int ServerSettings::initialTab() const {
    const QList<int> offered = tabs();
    return offered.isEmpty() ? static_cast<int>(Tab::General) : offered.first();
}

} // namespace parlevo::chat
