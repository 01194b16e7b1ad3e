#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <qqmlintegration.h>

#include <memory>

Q_MOC_INCLUDE("client/chat/roles/RoleEditor.h")
Q_MOC_INCLUDE("client/chat/roles/ServerOverrideEditor.h")

namespace parlevo::core {
class Localizer;
class ServerApi;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class RoleEditor;
class ServerOverrideEditor;
class ServerStore;
class ServerStructureLoader;

// The open server's settings: which tabs the signed-in user may open there,
// and the editors behind them.
class ServerSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The server settings belong to the signed-in workspace.")
    // The tabs offered, in order (Tab values).
    Q_PROPERTY(QList<int> tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(int initialTab READ initialTab NOTIFY tabsChanged)
    Q_PROPERTY(parlevo::chat::RoleEditor* roles READ roles CONSTANT)
    Q_PROPERTY(parlevo::chat::ServerOverrideEditor* overrides READ overrides CONSTANT)

public:
    // SettingsTab, for QML.
    enum class Tab { General, Permissions, Roles, Emojis, Logs, Bans, Invites };
    Q_ENUM(Tab)

    struct Services {
        core::ServerApi& api;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ServerStore& servers;
        ServerStructureLoader& structure;
    };

    explicit ServerSettings(Services services, QObject* parent = nullptr);
    ~ServerSettings() override;

    // The tabs the user may open that this build has screens for.
    QList<int> tabs() const;
    int initialTab() const;
    // The editors work on the open server while the settings are shown;
    // closing drops their drafts.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    RoleEditor* roles() const { return m_roles.get(); }
    ServerOverrideEditor* overrides() const { return m_overrides.get(); }

signals:
    void tabsChanged();

private:
    core::SessionStore& m_session;
    ServerStore& m_servers;
    std::unique_ptr<RoleEditor> m_roles;
    std::unique_ptr<ServerOverrideEditor> m_overrides;
};

} // namespace parlevo::chat
