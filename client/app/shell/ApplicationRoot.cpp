#include "client/app/shell/ApplicationRoot.h"

#include "client/app/login/LoginForm.h"
#include "client/app/settings/AutostartSwitch.h"
#include "client/app/shell/ConnectionBanner.h"
#include "client/core/AppContext.h"
#include "client/core/Logging.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/HandoffExchange.h"
#include "client/core/session/SessionStore.h"
#include "client/desktop/DeepLink.h"
#include "client/desktop/DesktopBridge.h"
#include "client/desktop/ExternalLinkStore.h"

#include <QQmlEngine>

namespace parlevo::core {

ApplicationRoot::ApplicationRoot(AppContext& context, StartupParameters parameters, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_parameters(std::move(parameters)) {
    HubClient& hub = context.hub();
    m_banner = std::make_unique<ConnectionBanner>(context.realtime(), context.session(),
                                                  [&hub] { return hub.restartSignalR(); });
    m_autostart =
        std::make_unique<AutostartSwitch>(context.desktop(), context.localizer(), context.toasts());
    connect(&context.session(), &SessionStore::isAuthenticatedChanged, this,
            &ApplicationRoot::applySession);
    connect(&context, &AppContext::inviteRequested, this, &ApplicationRoot::deliverInvite);
    connect(&context.externalLinks(), &desktop::ExternalLinkStore::openFailed, this, [this] {
        m_context.toasts().error(
            m_context.localizer().translate(QStringLiteral("externalLink.error.openFailed")));
    });
}

ApplicationRoot::~ApplicationRoot() {
    // The workspace stops its hub work while the services still exist.
    m_workspace.reset();
}

void ApplicationRoot::setWorkspace(QString viewUrl, WorkspaceFactory factory) {
    m_workspaceView = std::move(viewUrl);
    m_workspaceFactory = std::move(factory);
}

void ApplicationRoot::setInviteOpener(InviteOpener opener) {
    m_openInvite = std::move(opener);
}

void ApplicationRoot::registerForQml() {
    ui::QmlSingletonInstance<ApplicationRoot>::set(this);
}

QCoro::Task<> ApplicationRoot::start() {
    QPointer<ApplicationRoot> self(this);
    // Subscribed first: a link that a second launch hands over while the
    // session is read or a hand-off runs waits in line instead of being lost.
    desktop::DesktopBridge& bridge = m_context.desktop();
    const bool inHost = bridge.isDesktopRuntime();
    // Notifications shown later can bring their place back from the start.
    core::fireAndForget(bridge.notifications().start(), lcSession, "[notifications] bootstrap");
    if (inHost)
        connect(&bridge, &desktop::DesktopBridge::deepLinksReceived, this,
                &ApplicationRoot::deliverDeepLinks);

    co_await m_context.start();
    if (!self)
        co_return;
    m_restored = true;
    applySession();

    // Start-up parameters: a hand-off code signs in (and then opens its
    // invite); an invite alone waits for whoever signs in.
    if (m_parameters.code) {
        try {
            co_await m_context.handoff().take(*m_parameters.code, m_parameters.invite);
        } catch (const std::exception& error) {
            // Whatever became of the code, the links are still taken up.
            qCWarning(lcSession) << "[app] start-up hand-off failed:" << error.what();
        }
        if (!self)
            co_return;
    } else if (m_parameters.invite) {
        deliverInvite(*m_parameters.invite);
    }

    // The launch links came first, then whatever arrived since.
    m_linksReady = true;
    if (inHost)
        deliverDeepLinks(bridge.launchUrls());
    const QList<QStringList> queued = std::exchange(m_queuedLinks, {});
    for (const QStringList& urls : queued)
        deliverDeepLinks(urls);
}

QString ApplicationRoot::stage() const {
    if (!m_restored)
        return QStringLiteral("starting");
    return isSignedIn() ? QStringLiteral("main") : QStringLiteral("login");
}

bool ApplicationRoot::isSignedIn() const {
    return m_context.session().isAuthenticated();
}

QObject* ApplicationRoot::loginForm() const {
    return m_loginForm.get();
}

QObject* ApplicationRoot::banner() const {
    return m_banner.get();
}

QObject* ApplicationRoot::toasts() const {
    return &m_context.toasts();
}

QObject* ApplicationRoot::externalLinks() const {
    return &m_context.externalLinks();
}

QObject* ApplicationRoot::autostart() const {
    return m_autostart.get();
}

void ApplicationRoot::applySession() {
    if (!m_restored)
        return;
    const bool signedIn = isSignedIn();
    // A sign-out tears the workspace down before the sign-in screen exists;
    // a sign-in drops the screen's state so the next one starts fresh.
    // The view lets go of an object before the object goes.
    if (!signedIn && m_workspace) {
        const std::unique_ptr<QObject> old = std::move(m_workspace);
        emit workspaceChanged();
    }
    if (signedIn && m_loginForm) {
        const std::unique_ptr<LoginForm> old = std::move(m_loginForm);
        emit loginFormChanged();
    }
    if (!signedIn && !m_loginForm) {
        ApiCatalogue& api = m_context.api();
        m_loginForm = std::make_unique<LoginForm>(api.authApi, api.legalApi, m_context.session(),
                                                  m_context.localizer());
        QQmlEngine::setObjectOwnership(m_loginForm.get(), QQmlEngine::CppOwnership);
        emit loginFormChanged();
    }
    if (signedIn && !m_workspace && m_workspaceFactory) {
        m_workspace = m_workspaceFactory();
        QQmlEngine::setObjectOwnership(m_workspace.get(), QQmlEngine::CppOwnership);
        emit workspaceChanged();
    }
    emit stageChanged();
    openPendingInvite();
}

void ApplicationRoot::deliverInvite(const QString& inviteCode) {
    const QString code = inviteCode.trimmed();
    if (code.isEmpty())
        return;
    m_pendingInvite = code;
    openPendingInvite();
}

void ApplicationRoot::openPendingInvite() {
    if (!m_restored || !isSignedIn() || !m_pendingInvite || !m_openInvite)
        return;
    const QString code = *std::exchange(m_pendingInvite, std::nullopt);
    m_openInvite(code);
}

void ApplicationRoot::deliverDeepLinks(const QStringList& urls) {
    if (!m_linksReady) {
        m_queuedLinks.append(urls);
        return;
    }
    const desktop::DeepLinkResult link = desktop::parseDeepLink(urls);
    if (link.handoffCode) {
        m_context.handoff().take(*link.handoffCode, link.inviteCode);
    } else if (link.inviteCode) {
        deliverInvite(*link.inviteCode);
    }
}

} // namespace parlevo::core
