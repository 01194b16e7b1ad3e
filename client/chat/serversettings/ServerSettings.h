#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qqmlintegration.h>

#include <memory>

Q_MOC_INCLUDE("client/chat/roles/RoleEditor.h")
Q_MOC_INCLUDE("client/chat/roles/ServerOverrideEditor.h")
Q_MOC_INCLUDE("client/chat/serversettings/GeneralSettings.h")
Q_MOC_INCLUDE("client/chat/serversettings/ServerEmojis.h")
Q_MOC_INCLUDE("client/chat/serversettings/ServerInvites.h")

namespace parlevo::core {
class Localizer;
class ServerApi;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::desktop {
class DesktopBridge;
} // namespace parlevo::desktop

namespace parlevo::chat {

class GeneralSettings;
class RoleEditor;
class ServerEmojis;
class ServerInvites;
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
    Q_PROPERTY(parlevo::chat::GeneralSettings* general READ general CONSTANT)
    Q_PROPERTY(parlevo::chat::ServerInvites* invites READ invites CONSTANT)
    Q_PROPERTY(parlevo::chat::ServerEmojis* emojis READ emojis CONSTANT)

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
        // Storage uploads go through the host; none outside it.
        desktop::DesktopBridge* desktop = nullptr;
        // Where invite links point.
        QUrl webOrigin = {};
    };

    explicit ServerSettings(Services services, QObject* parent = nullptr);
    ~ServerSettings() override;

    // The tabs the user may open that this build has screens for.
    QList<int> tabs() const;
    int initialTab() const;
    // The editors work on the open server while the settings are shown;
    // closing drops their drafts. The dialog closes itself once the
    // server's name is saved (generalSaved).
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    RoleEditor* roles() const { return m_roles.get(); }
    ServerOverrideEditor* overrides() const { return m_overrides.get(); }
    GeneralSettings* general() const { return m_general.get(); }
    ServerInvites* invites() const { return m_invites.get(); }
    ServerEmojis* emojis() const { return m_emojis.get(); }

signals:
    void tabsChanged();
    void generalSaved();

private:
    core::SessionStore& m_session;
    ServerStore& m_servers;
    std::unique_ptr<RoleEditor> m_roles;
    std::unique_ptr<ServerOverrideEditor> m_overrides;
    std::unique_ptr<GeneralSettings> m_general;
    std::unique_ptr<ServerInvites> m_invites;
    std::unique_ptr<ServerEmojis> m_emojis;
};

} // namespace parlevo::chat
