#include "client/chat/servers/InviteDialog.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/ServerStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ApiError.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"
#include "client/core/permissions/PermissionChecks.h"
#include "client/core/session/SessionStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <chrono>

namespace parlevo::chat {

namespace {
// How long a copy button reads "Copied".
constexpr std::chrono::milliseconds kCopiedFor{2000};
} // namespace

QString inviteLink(const QUrl& webOrigin, const QString& language, const QString& code) {
    QString origin = webOrigin.toString(QUrl::RemovePath | QUrl::RemoveQuery |
                                        QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    return origin + QLatin1Char('/') + language + QStringLiteral("/invite/") + code;
}

InviteDialog::InviteDialog(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(kCopiedFor);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copied = Copied::None;
        emit copiedChanged();
    });
    connect(&m_services.localizer, &core::Localizer::localeChanged, this,
            &InviteDialog::stateChanged);
}

const Server* InviteDialog::server() const {
    return m_services.servers.server(m_serverId);
}

QString InviteDialog::userId() const {
    const auto& user = m_services.session.user();
    return user ? user->id : QString();
}

bool InviteDialog::canCreate() const {
    return core::hasServerPermission(server(), core::Permission::CreateInvites, userId());
}

bool InviteDialog::offersPermanent() const {
    return canCreate() &&
           core::hasServerPermission(server(), core::Permission::ManageInvites, userId());
}

QString InviteDialog::body() const {
    if (!canCreate())
        return m_services.localizer.translate(QStringLiteral("inviteModal.noPermission"));
    return m_services.localizer.translate(
        core::hasServerPermission(server(), core::Permission::ManageInvites, userId())
            ? QStringLiteral("inviteModal.manageBody")
            : QStringLiteral("inviteModal.createOnlyBody"));
}

QString InviteDialog::link() const {
    if (!m_invite)
        return QString();
    return inviteLink(m_services.webOrigin, core::localeCode(m_services.localizer.currentLocale()),
                      m_invite->code);
}

QString InviteDialog::expiryText() const {
    if (!m_invite)
        return QString();
    if (!m_invite->expiresAt)
        return m_services.localizer.translate(QStringLiteral("inviteModal.expiryUnlimited"));
    const QDateTime end = QDateTime::fromString(*m_invite->expiresAt, Qt::ISODateWithMs);
    return m_services.localizer.translate(
        QStringLiteral("inviteModal.expiryAt"),
        {{QStringLiteral("value"),
          m_services.localizer.formatDate(end, core::DateOptions{QStringLiteral("ddMMMjjmm")})}});
}

QString InviteDialog::lifetimeChip() const {
    if (!m_invite)
        return QString();
    return m_services.localizer.translate(m_invite->expiresAt
                                              ? QStringLiteral("inviteModal.chip24h")
                                              : QStringLiteral("inviteModal.chipUnlimited"));
}

QString InviteDialog::usesText() const {
    if (!m_invite)
        return QString();
    if (!m_invite->maxUses)
        return m_services.localizer.translate(QStringLiteral("inviteModal.unlimitedUses"));
    return m_services.localizer.translate(QStringLiteral("inviteModal.maxUses"),
                                          {{QStringLiteral("count"), *m_invite->maxUses}});
}

void InviteDialog::show() {
    m_serverId = m_services.servers.activeServerIdText();
    m_permanent = false;
    m_invite.reset();
    m_error.clear();
    m_open = true;
    emit openChanged();
    emit stateChanged();
    prepare();
}

void InviteDialog::close() {
    if (!m_open || m_preparing)
        return;
    m_open = false;
    emit openChanged();
}

void InviteDialog::setPermanent(bool permanent) {
    if (permanent == m_permanent || !offersPermanent())
        return;
    m_permanent = permanent;
    emit stateChanged();
    prepare();
}

QCoro::Task<> InviteDialog::prepare() {
    if (!m_open || !canCreate())
        co_return;
    const QPointer<InviteDialog> self(this);
    const quint64 generation = ++m_generation;
    m_preparing = true;
    m_error.clear();
    m_invite.reset();
    emit stateChanged();
    try {
        core::Invite invite = co_await m_services.api.serverApi.createInvite(
            m_serverId, core::InviteDraft{m_permanent});
        if (!self || generation != m_generation)
            co_return;
        m_invite = std::move(invite);
    } catch (const core::ApiError& error) {
        if (!self || generation != m_generation)
            co_return;
        m_error = m_services.localizer.getErrorMessage(
            error, QStringLiteral("invite.error.prepareFailed"));
    } catch (const core::SessionEnded&) {
        co_return;
    }
    m_preparing = false;
    emit stateChanged();
}

void InviteDialog::copyLink() {
    copy(link(), Copied::Link);
}

void InviteDialog::copyCode() {
    copy(code(), Copied::Code);
}

void InviteDialog::copy(const QString& text, Copied what) {
    if (text.isEmpty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    m_copied = what;
    m_copiedTimer.start();
    emit copiedChanged();
}

} // namespace parlevo::chat
