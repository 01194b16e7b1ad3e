#pragma once

#include "client/core/i18n/MessageCatalogue.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace parlevo::desktop {
class DesktopBridge;
class DesktopHost;
class ExternalLinkStore;
} // namespace parlevo::desktop

namespace parlevo::core {

class ApiCatalogue;
class ApiClient;
class CredentialStore;
class HandoffExchange;
class HubClient;
class HubEventDispatcher;
class LocaleView;
class Localizer;
class LogoutSequence;
class PlatformTranslations;
class RealtimeStore;
class StoredSession;
class SessionStore;
class SettingsStore;
class ToastStore;
class WindowSessionStorage;

// Owns the client's core services for the whole run and hands them to
// whoever needs them; nothing here is global. Features reach each other only
// through the references it gives out.
class AppContext : public QObject {
    Q_OBJECT

public:
    struct Options {
        QUrl serviceOrigin;
        // Where invite links point; the service origin when none is given.
        QUrl webOrigin;
        // Defaults: the user's config folder for preferences, the keychain
        // with an owner-only file in the data folder as fallback, and the
        // embedded message catalogue.
        std::optional<QString> settingsPath;
        std::unique_ptr<CredentialStore> credentials;
        std::optional<MessageCatalogue> catalogue;
        // The desktop host the client runs in; none outside it.
        desktop::DesktopHost* desktopHost = nullptr;
    };

    // https, or plain http only towards this machine.
    static bool isAcceptableServiceOrigin(const QUrl& origin);

    explicit AppContext(Options options, QObject* parent = nullptr);
    ~AppContext() override;

    // Makes the locale view the `I18n` singleton of QML; once per process,
    // by the host, before the first view loads.
    void registerQmlTypes();

    // Restores the stored session; call once before the first screen.
    QCoro::Task<> start();

    ApiClient& apiClient() const { return *m_apiClient; }
    ApiCatalogue& api() const { return *m_api; }
    SessionStore& session() const { return *m_session; }
    StoredSession& storedSession() const { return *m_storedSession; }
    WindowSessionStorage& windowStorage() const { return *m_windowStorage; }
    LogoutSequence& logoutSequence() const { return *m_logoutSequence; }
    SettingsStore& settings() const { return *m_settings; }
    Localizer& localizer() const { return *m_localizer; }
    LocaleView& localeView() const { return *m_localeView; }
    HandoffExchange& handoff() const { return *m_handoff; }
    RealtimeStore& realtime() const { return *m_realtime; }
    HubClient& hub() const { return *m_hub; }
    HubEventDispatcher& hubEvents() const { return *m_hubEvents; }
    ToastStore& toasts() const { return *m_toasts; }
    desktop::DesktopBridge& desktop() const { return *m_desktop; }
    desktop::ExternalLinkStore& externalLinks() const { return *m_externalLinks; }
    const QUrl& webOrigin() const { return m_webOrigin; }

signals:
    // An invite that arrived with a hand-off link, to be opened.
    void inviteRequested(const QString& inviteCode);

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<ToastStore> m_toasts;
    std::unique_ptr<desktop::DesktopBridge> m_desktop;
    std::unique_ptr<desktop::ExternalLinkStore> m_externalLinks;
    QUrl m_webOrigin;
    std::unique_ptr<StoredSession> m_storedSession;
    std::unique_ptr<WindowSessionStorage> m_windowStorage;
    std::unique_ptr<LogoutSequence> m_logoutSequence;
    std::unique_ptr<SessionStore> m_session;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<ApiCatalogue> m_api;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<Localizer> m_localizer;
    std::unique_ptr<LocaleView> m_localeView;
    std::unique_ptr<PlatformTranslations> m_platformTranslations;
    std::unique_ptr<HandoffExchange> m_handoff;
    std::unique_ptr<RealtimeStore> m_realtime;
    std::unique_ptr<HubClient> m_hub;
    std::unique_ptr<HubEventDispatcher> m_hubEvents;
};

} // namespace parlevo::core
