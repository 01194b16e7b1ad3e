#include "host/HostApplication.h"

#include "client/app/shell/ApplicationRoot.h"
#include "client/app/shell/StartupParameters.h"
#include "client/chat/ChatContext.h"
#include "client/core/AppContext.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/session/CredentialStore.h"
#include "client/core/session/FileCredentialStore.h"
#include "host/DeepLinkArguments.h"
#include "host/HostDesktop.h"
#include "host/HostLog.h"
#include "host/LaunchArguments.h"
#include "host/MainWindow.h"
#include "host/NativeCommands.h"
#include "host/RestrictedNetworkAccess.h"
#include "host/Tray.h"
#include "host/TrayCommand.h"
#include "host/platform/linux/FileSaveDialog.h"
#include "host/platform/linux/FreedesktopNotifier.h"
#include "host/platform/linux/ProcessUrlOpener.h"
#include "host/platform/linux/SingleInstance.h"
#include "host/platform/linux/XdgAutostart.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>

#include <cstdio>

namespace parlevo::host {

namespace {

const QString kNotAvailableYet = QStringLiteral("Bu özellik henüz kullanılamıyor.");

// Registers a name without a working feature behind it: the router knows the command, so the
// caller gets this text instead of the unknown-command refusal. The arguments are ignored.
CommandHandler notAvailableYet() {
    return [](QJsonObject) -> QCoro::Task<CommandOutcome> {
        co_return CommandOutcome::failure(kNotAvailableYet);
    };
}

} // namespace

// NativeCommands keeps working on the opener and the dialog passed here, so both must be declared
// before it in the class: members are initialised in declaration order, not in the order of this
// list.
HostApplication::HostApplication(QStringList arguments)
    : m_arguments(std::move(arguments))
    , m_opener(std::make_unique<ProcessUrlOpener>())
    , m_saveDialog(std::make_unique<FileSaveDialog>())
    , m_nativeCommands(std::make_unique<NativeCommands>(*m_opener, *m_saveDialog)) {}

HostApplication::~HostApplication() {
    // The window's items belong to the engine: the window goes first; the
    // client's workspace stops its work while the services still exist.
    m_window.reset();
    // The engine was given a bare pointer to m_networkFactory. The factory is still alive here,
    // because members not reset in this body are destroyed after it.
    m_engine.reset();
    // The root and the chat were both built on *m_client, so the client goes last of the three.
    // The desktop host it was given by pointer outlives this body.
    m_root.reset();
    m_chat.reset();
    m_client.reset();
}

void HostApplication::createClient(const AppConfig& config) {
    core::AppContext::Options options;
    options.serviceOrigin = config.serviceOrigin;
    options.webOrigin = config.webOrigin;
    options.desktopHost = m_desktop.get();
    if (const QString file = qEnvironmentVariable(kCredentialsFileVariable); !file.isEmpty()) {
        options.credentials = std::make_unique<core::FileCredentialStore>(file);
    }
    m_client = std::make_unique<core::AppContext>(std::move(options));
    m_root = std::make_unique<core::ApplicationRoot>(
        *m_client, core::StartupParameters::fromArguments(m_arguments));
    m_chat = std::make_unique<chat::ChatContext>(*m_client);
    m_chat->attach(*m_root);
    m_client->registerQmlTypes();
    m_root->registerForQml();
}

void HostApplication::registerNotifications(const AppConfig& config) {
    auto notifier =
        std::make_unique<FreedesktopNotifier>(QDBusConnection::sessionBus(), config.productName);
    // A desktop without a notification service is told in the log at start,
    // not at the first message; the answer is not waited for.
    core::fireAndForget(notifier->isAvailable(), lcHost, "notification service check");
    m_notifier = std::move(notifier);
}

void HostApplication::installCommands() {
    m_nativeCommands->registerWith(m_router);
    registerTrayCommand(m_router,
                        [this]() -> TrayMenu* { return m_tray ? &m_tray->menu() : nullptr; });
    m_router.add(QStringLiteral("check_for_app_update"), {}, notAvailableYet());
    m_router.add(QStringLiteral("install_app_update"), {}, notAvailableYet());
}

std::optional<int> HostApplication::start() {
    AppConfig config = AppConfig::builtIn();
    const QString overrideError =
        config.applyOverrides(m_arguments, qEnvironmentVariable("PARLEVO_SERVICE_ORIGIN"),
                              qEnvironmentVariable("PARLEVO_WEB_ORIGIN"));
    if (!overrideError.isEmpty()) {
        std::fprintf(stderr, "parlevo: %s\n", qUtf8Printable(overrideError));
        return 2;
    }

    // A link clicked while the application runs starts a second process:
    // it gives its links to the running one and ends before any window. A
    // start at login says so too (first, so that it is never cut off): the
    // running window then stays as the user left it.
    const QStringList launchUrls = deepLinkArguments(m_arguments, config.deepLinkScheme);
    const bool hidden = startsHidden(m_arguments, config.startHiddenArgument);
    m_singleInstance = std::make_unique<SingleInstance>(instanceSocketPath());
    switch (m_singleInstance->start(hidden ? QStringList{config.startHiddenArgument} + launchUrls
                                           : launchUrls)) {
    case SingleInstance::Outcome::HandedOff:
        return 0;
    case SingleInstance::Outcome::NoAnswer:
        std::fprintf(stderr, "parlevo: another instance is running but did not answer\n");
        return 1;
    case SingleInstance::Outcome::Alone:
        std::fprintf(stderr,
                     "parlevo: warning: cannot listen on %s; later launches will not reach "
                     "this one\n",
                     qUtf8Printable(m_singleInstance->socketPath()));
        break;
    case SingleInstance::Outcome::Listening:
        break;
    }

    // The platform's facilities after the deep links: notifications, global
    // shortcuts (none of the host's own: the client registers push-to-talk
    // itself), start at login, then the updater among the commands.
    registerNotifications(config);
    m_autostart = std::make_unique<XdgAutostart>(
        XdgAutostart::defaultEntryPath(), config.productName,
        QStringList{QCoreApplication::applicationFilePath(), config.startHiddenArgument});
    installCommands();
    m_desktop = std::make_unique<HostDesktop>(
        m_router, launchUrls,
        HostFacilities{m_nativeCommands.get(), m_notifier.get(), m_autostart.get()});
    QObject::connect(m_singleInstance.get(), &SingleInstance::handOffReceived, m_desktop.get(),
                     [desktop = m_desktop.get(),
                      hiddenArgument = config.startHiddenArgument](QStringList links) {
                         const bool hidden = links.removeAll(hiddenArgument) > 0;
                         desktop->receiveHandOff(links, hidden);
                     });

    // The client's types exist before the window loads its first page.
    createClient(config);

    QString contextError;
    m_context =
        buildContextOnLargeStack([config] { return HostContext::build(config); }, &contextError);
    if (!m_context) {
        std::fprintf(stderr, "parlevo: fatal: the application context could not be built: %s\n",
                     qUtf8Printable(contextError));
        return 101;
    }

    QIcon icon;
    for (const QImage& image : m_context->icons) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    QGuiApplication::setWindowIcon(icon);

    m_networkFactory = std::make_unique<RestrictedNetworkAccessFactory>(
        NetworkPolicy(m_context->config.serviceOrigin));
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->setNetworkAccessManagerFactory(m_networkFactory.get());

    m_window = std::make_unique<MainWindow>(*m_engine, m_context->config.productName,
                                            m_context->config.entryDocument);
    m_desktop->attachWindow(&m_window->view());

    // The tray is the way back to a hidden window, so it is up before the
    // window may start hidden; without a tray host the window never hides.
    m_tray = std::make_unique<Tray>(QGuiApplication::windowIcon(), m_context->config.productName);
    QObject::connect(&m_tray->menu(), &TrayMenu::actionChosen, m_desktop.get(),
                     &desktop::DesktopHost::trayActionReceived);
    const bool trayShown = Tray::isHostAvailable();
    if (!trayShown) {
        qCWarning(lcHost, "no system tray is available: closing the window quits the application "
                          "and --hidden is ignored");
    }
    m_window->setCanComeBack(&Tray::isHostAvailable);
    m_window->present(hidden && trayShown);
    m_root->start();
    return std::nullopt;
}

void chooseSceneGraphBackend() {
    // Without a GPU, OpenGL means a software rasteriser that triples start-up
    // time and memory; Qt Quick's own software renderer draws this interface
    // faster. QT_QUICK_BACKEND still decides when set.
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        return;
    }
    // Render nodes are device files, which QDir lists only with the System filter. A missing
    // /dev/dri gives an empty list as well and so also selects the software renderer; an entry
    // such as renderD128 leaves Qt's choice alone.
    const QDir dri(QStringLiteral("/dev/dri"));
    if (dri.entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty()) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

int run(int argc, char** argv) {
    chooseSceneGraphBackend();
    QApplication app(argc, argv);
    // The application's identity comes from the built-in configuration, before start() applies
    // overrides to its own copy.
    const AppConfig builtIn = AppConfig::builtIn();
    QApplication::setApplicationName(builtIn.productName);
    QApplication::setApplicationVersion(builtIn.version);
    QApplication::setOrganizationDomain(QStringLiteral("quenmark.com"));
    QApplication::setDesktopFileName(builtIn.bundleIdentifier);
    // The window hides on close; the process ends only by an explicit quit.
    QApplication::setQuitOnLastWindowClosed(false);

    // Declared after app, so it is destroyed first: windows and pixmaps must not outlive the
    // application object.
    HostApplication host(QCoreApplication::arguments());
    if (const auto status = host.start()) {
        return *status;
    }
    return QApplication::exec();
}

} // namespace parlevo::host
