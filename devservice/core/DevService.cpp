#include "devservice/core/DevService.h"

#include "devservice/auth/SecretFile.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/db/Migrations.h"
#include "devservice/http/HttpServer.h"
#include "devservice/hub/HubServer.h"
#include "devservice/preview/LinkPreviewResolver.h"
#include "devservice/routes/AttachmentRoutes.h"
#include "devservice/routes/AuthRoutes.h"
#include "devservice/routes/ChannelRoutes.h"
#include "devservice/routes/CommandRoutes.h"
#include "devservice/routes/ConversationRoutes.h"
#include "devservice/routes/EmojiRoutes.h"
#include "devservice/routes/FriendRoutes.h"
#include "devservice/routes/InviteRoutes.h"
#include "devservice/routes/LinkPreviewRoutes.h"
#include "devservice/routes/MessageActionRoutes.h"
#include "devservice/routes/MessageRoutes.h"
#include "devservice/routes/ModerationRoutes.h"
#include "devservice/routes/OverrideRoutes.h"
#include "devservice/routes/RoleRoutes.h"
#include "devservice/routes/ServerMediaRoutes.h"
#include "devservice/routes/ServerRoutes.h"
#include "devservice/routes/StartupRoutes.h"
#include "devservice/routes/UserRoutes.h"
#include "devservice/routes/VoiceRoutes.h"

#include <QDir>
#include <QFile>

namespace devservice {

DevService::DevService(ServiceOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {}

// m_router and m_context go after this body, in reverse order of declaration, so the context
// outlives the router whose routes were registered with it.
DevService::~DevService() {
    // Fetches still running hold answers for open requests: they go before
    // the listener, which goes before the rest so no request reaches a
    // half-destroyed service.
    m_previews.reset();
    m_http.reset();
    m_hub.reset();
}

bool DevService::open(QString* error) {
    try {
        QDir dir(m_options.dataDir);
        if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
            *error = QStringLiteral("cannot create the data folder");
            return false;
        }
        QFile::setPermissions(dir.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner);
        // The folder must exist by now, and the secret must be loaded before the context, which
        // takes it in its constructor.
        const QByteArray secret =
            loadOrCreateSecret(dir.filePath(QStringLiteral("signing-secret")));
        m_context = std::make_unique<ServiceContext>(
            dir.filePath(QStringLiteral("parlevo-dev.sqlite")),
            dir.filePath(QStringLiteral("objects")), secret, m_options.accessTokenSeconds,
            m_options.fastHashing ? PasswordHasher::Strength::Minimum
                                  : PasswordHasher::Strength::Interactive);
        migrate(m_context->db);
        return true;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool DevService::start(QString* error) {
    if (!m_context && !open(error))
        return false;
    // Nobody is connected to a room before the service listens; seats kept
    // from an earlier run would show people who are long gone.
    // Files of uploads nobody sent, and of deleted messages, go now.
    try {
        m_context->voice.clear();
        attachments::sweep(*m_context);
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    registerAuthRoutes(m_router, *m_context);
    registerUserRoutes(m_router, *m_context);
    registerServerRoutes(m_router, *m_context);
    registerChannelRoutes(m_router, *m_context);
    registerOverrideRoutes(m_router, *m_context);
    registerRoleRoutes(m_router, *m_context);
    registerMessageRoutes(m_router, *m_context);
    registerCommandRoutes(m_router, *m_context);
    registerStartupRoutes(m_router, *m_context);
    registerVoiceRoutes(m_router, *m_context);
    registerModerationRoutes(m_router, *m_context);
    registerFriendRoutes(m_router, *m_context);
    registerConversationRoutes(m_router, *m_context);
    registerAttachmentRoutes(m_router, *m_context);
    registerServerMediaRoutes(m_router, *m_context);
    registerInviteRoutes(m_router, *m_context);
    registerEmojiRoutes(m_router, *m_context);
    registerMessageActionRoutes(m_router, *m_context);
    preview::PageFetch::Limits limits;
    limits.allowPrivate = m_options.allowPrivatePreviews;
    m_previews = std::make_unique<preview::LinkPreviewResolver>(limits);
    registerLinkPreviewRoutes(m_router, *m_previews);
    m_hub = std::make_unique<HubServer>(*m_context);
    m_hub->registerRoutes(m_router);
    m_http = std::make_unique<HttpServer>(m_router, *m_context,
                                          [this](HubBatch batch) { m_hub->deliver(batch); });
    m_hub->attach(*m_http);
    m_http->setUpgradeFilter([this](const QUrl& url, const QString& authorization) {
        return m_hub->authorizeUpgrade(url, authorization, false).has_value();
    });
    m_port = m_http->listen(m_options.address, m_options.port);
    if (m_port == 0) {
        *error = QStringLiteral("cannot listen on port %1").arg(m_options.port);
        return false;
    }
    m_context->origin = origin().toString(QUrl::StripTrailingSlash);
    m_context->messages.setObjectUrlBase(m_context->origin + QStringLiteral("/storage/objects/"));
    const QString media = m_context->origin + QStringLiteral("/storage/media/");
    m_context->servers.setMediaUrlBase(media);
    m_context->emojis.setMediaUrlBase(media);
    m_context->messages.setMediaUrlBase(media);
    m_context->conversationMessages.setMediaUrlBase(media);
    return true;
}

QUrl DevService::origin() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_options.address.toString());
    url.setPort(m_port);
    return url;
}

} // namespace devservice
