#include "client/core/AppContext.h"

#include "client/core/ToastStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiError.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/i18n/LocaleView.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/PlatformTranslations.h"
#include "client/core/session/FallbackCredentialStore.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/HandoffExchange.h"
#include "client/core/session/KeychainCredentialStore.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"
#include "client/core/session/WindowSessionStorage.h"
#include "client/core/settings/SettingsFile.h"
#include "client/core/settings/SettingsStore.h"
#include "client/desktop/DesktopBridge.h"
#include "client/desktop/ExternalLinkStore.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QStandardPaths>

namespace parlevo::core {
namespace {

// The presence the user chose, as the stored user record keeps it: the
// service hands it back with every sign-in and refresh. Empty when the record
// has none, which publishes the default.
QString chosenPresence(const StoredSession& storage) {
    // No step needs a check: unreadable text gives an empty object, and a status that is missing
    // or not a string gives an empty string.
    return QJsonDocument::fromJson(storage.userText().toUtf8())
        .object()
        .value(u"status")
        .toString();
}

std::unique_ptr<CredentialStore> defaultCredentials() {
    // This folder is derived from the application and organisation names, so those must be set
    // before the context is built, or the file is looked for elsewhere.
    const QString file = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                         QStringLiteral("/credentials/session.json");
    return std::make_unique<FallbackCredentialStore>(
        std::make_unique<KeychainCredentialStore>(QStringLiteral("Parlevo"),
                                                  QStringLiteral("session")),
        std::make_unique<FileCredentialStore>(file));
}

} // namespace

bool AppContext::isAcceptableServiceOrigin(const QUrl& origin) {
    if (!origin.isValid() || origin.host().isEmpty() || !origin.userInfo().isEmpty() ||
        origin.hasQuery() || origin.hasFragment() ||
        (!origin.path().isEmpty() && origin.path() != u"/"))
        return false;
    if (origin.scheme() == u"https")
        return true;
    if (origin.scheme() != u"http")
        return false;
    if (origin.host() == u"localhost")
        return true;
    const QHostAddress address(origin.host());
    return !address.isNull() && address.isLoopback();
}

AppContext::AppContext(Options options, QObject* parent)
    : QObject(parent)
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_toasts(std::make_unique<ToastStore>())
    , m_desktop(std::make_unique<desktop::DesktopBridge>(options.desktopHost))
    , m_externalLinks(std::make_unique<desktop::ExternalLinkStore>(*m_desktop))
    , m_webOrigin(options.webOrigin.isValid() ? options.webOrigin : options.serviceOrigin)
    , m_storedSession(std::make_unique<StoredSession>(
          options.credentials ? std::move(options.credentials) : defaultCredentials()))
    , m_windowStorage(std::make_unique<WindowSessionStorage>())
    , m_logoutSequence(std::make_unique<LogoutSequence>())
    , m_session(
          std::make_unique<SessionStore>(*m_storedSession, *m_windowStorage, *m_logoutSequence))
    , m_apiClient(std::make_unique<ApiClient>(options.serviceOrigin, *m_network, *m_storedSession,
                                              *m_session, *m_logoutSequence))
    , m_api(std::make_unique<ApiCatalogue>(*m_apiClient))
    , m_settings(std::make_unique<SettingsStore>(std::make_shared<SettingsFile>(
          options.settingsPath.value_or(SettingsFile::defaultPath()))))
    , m_localizer(std::make_unique<Localizer>(options.catalogue ? std::move(*options.catalogue)
                                                                : MessageCatalogue::fromAssets(),
                                              *m_settings))
    , m_localeView(std::make_unique<LocaleView>(*m_localizer))
    , m_platformTranslations(std::make_unique<PlatformTranslations>(*m_localizer)) {
    m_handoff = std::make_unique<HandoffExchange>(
        m_api->authApi, *m_session,
        [this](const QString& inviteCode) { emit inviteRequested(inviteCode); },
        [this](const ApiError& error) {
            m_toasts->error(
                m_localizer->getErrorMessage(error, QStringLiteral("app.handoff.failed")));
        });
    m_realtime = std::make_unique<RealtimeStore>();
    HubClient::Options hubOptions;
    hubOptions.presencePreference = [storage = m_storedSession.get()] {
        return chosenPresence(*storage);
    };
    m_hub = std::make_unique<HubClient>(*m_apiClient, *m_network, *m_storedSession, *m_realtime,
                                        std::move(hubOptions));
    m_hubEvents =
        std::make_unique<HubEventDispatcher>(*m_hub, *m_realtime, *m_session, *m_storedSession);
    m_apiClient->setRealtime(m_hub.get());
    m_logoutSequence->add(LogoutSequence::Stage::StopHub, [this] { return m_hub->stopSignalR(); });
    m_logoutSequence->addAction(LogoutSequence::Stage::ResetStores,
                                [this] { m_realtime->reset(); });
}

// The members go only after this body, last declared first: the hub before the API client it
// refers to, and the network manager last.
AppContext::~AppContext() {
    // The request path must not reach the hub while the hub goes away.
    m_apiClient->setRealtime(nullptr);
    // Requests still on the wire fail first, while everything their callers
    // reach on the way out still exists.
    m_apiClient->close();
}

void AppContext::registerQmlTypes() {
    m_localeView->registerForQml();
    m_desktop->registerForQml();
}

// Passes on the session's own task instead of being a coroutine, so a caller that awaits it waits
// for the whole restore and receives whatever it throws.
QCoro::Task<> AppContext::start() {
    return m_session->initFromStorage();
}

} // namespace parlevo::core
