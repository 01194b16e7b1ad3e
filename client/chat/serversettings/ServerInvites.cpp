#include "client/chat/serversettings/ServerInvites.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/ServerStore.h"
#include "client/chat/servers/InviteDialog.h"
#include "client/chat/serversettings/SettingsRules.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ServerApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"
#include "client/core/permissions/PermissionChecks.h"
#include "client/core/session/SessionStore.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>

#include <chrono>

namespace parlevo::chat {

namespace {
// How long a copy button reads "Copied".
constexpr std::chrono::milliseconds kCopiedFor{2000};
constexpr std::chrono::seconds kClockTick{30};
} // namespace

ServerInvites::ServerInvites(Services services, QObject* parent)
    : QObject(parent)
    , m_api(services.api)
    , m_session(services.session)
    , m_localizer(services.localizer)
    , m_toasts(services.toasts)
    , m_servers(services.servers)
    , m_webOrigin(std::move(services.webOrigin)) {
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(kCopiedFor);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copied = Copied::None;
        m_copiedTarget.clear();
        refreshRows();
        emit stateChanged();
    });
    m_clock.setInterval(kClockTick);
    connect(&m_clock, &QTimer::timeout, this, &ServerInvites::refreshRows);
    connect(&m_servers, &ServerStore::serversChanged, this, &ServerInvites::accessChanged);
    connect(&m_session, &core::SessionStore::userChanged, this, &ServerInvites::accessChanged);
    connect(&m_localizer, &core::Localizer::localeChanged, this, [this] {
        refreshRows();
        emit accessChanged();
        emit stateChanged();
    });
}

void ServerInvites::setServerId(const QString& serverId) {
    if (serverId == m_serverId)
        return;
    m_serverId = serverId;
    ++m_generation;
    m_permanent = false;
    m_creating = false;
    m_loading = false;
    m_created.reset();
    m_invites.clear();
    m_deletingId.clear();
    m_clock.stop();
    refreshRows();
    emit accessChanged();
    emit stateChanged();
}

QString ServerInvites::myUserId() const {
    const std::optional<core::SessionUser>& user = m_session.user();
    return user ? user->id : QString();
}

bool ServerInvites::canCreate() const {
    return core::hasServerPermission(m_servers.server(m_serverId), core::Permission::CreateInvites,
                                     myUserId());
}

bool ServerInvites::canManage() const {
    return core::hasServerPermission(m_servers.server(m_serverId), core::Permission::ManageInvites,
                                     myUserId());
}

QString ServerInvites::accessChip() const {
    return m_localizer.translate(inviteAccessKey(canCreate(), canManage()));
}

QString ServerInvites::body() const {
    return m_localizer.translate(inviteBodyKey(canCreate(), canManage()));
}

void ServerInvites::setPermanent(bool permanent) {
    if (permanent == m_permanent || (permanent && !offersPermanent()))
        return;
    m_permanent = permanent;
    emit stateChanged();
}

QString ServerInvites::createButtonText() const {
    if (m_creating)
        return m_localizer.translate(QStringLiteral("serverSettings.invites.createBusy"));
    return m_localizer.translate(m_permanent
                                     ? QStringLiteral("serverSettings.invites.createUnlimited")
                                     : QStringLiteral("serverSettings.invites.create24h"));
}

const core::Invite* ServerInvites::latest() const {
    if (m_created)
        return &*m_created;
    return m_invites.isEmpty() ? nullptr : &m_invites.first();
}

QString ServerInvites::latestCode() const {
    const core::Invite* invite = latest();
    return invite ? invite->code : QString();
}

QString ServerInvites::latestLink() const {
    const core::Invite* invite = latest();
    return invite ? linkOf(invite->code) : QString();
}

QString ServerInvites::linkOf(const QString& code) const {
    return inviteLink(m_webOrigin, core::localeCode(m_localizer.currentLocale()), code);
}

bool ServerInvites::isCopied(const QString& target, Copied what) const {
    return m_copied == what && m_copiedTarget == target;
}

void ServerInvites::refreshRows() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<InviteHistoryModel::Row> rows;
    rows.reserve(m_invites.size());
    for (const core::Invite& invite : std::as_const(m_invites)) {
        rows.append(
            {invite.id, invite.code, linkOf(invite.code),
             m_localizer.translate(QStringLiteral("serverSettings.invites.createdBy"),
                                   {{QStringLiteral("value"), invite.creatorDisplayName}}),
             m_localizer.translate(
                 QStringLiteral("serverSettings.invites.status"),
                 {{QStringLiteral("value"),
                   inviteLifetimeText(m_localizer, inviteLifetime(invite.expiresAt, now))}}),
             inviteUsesText(m_localizer, invite.useCount, invite.maxUses),
             m_localizer.translate(
                 QStringLiteral("serverSettings.invites.createdAt"),
                 {{QStringLiteral("value"), m_localizer.formatDateTime(invite.createdAt)}}),
             isCopied(invite.id, Copied::Link), isCopied(invite.id, Copied::Code),
             invite.id == m_deletingId});
    }
    m_history.setRows(std::move(rows));
}

void ServerInvites::copy(const QString& target, Copied what, const QString& text) {
    if (text.isEmpty())
        return;
    // Without a graphical application there is no clipboard to reach.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::clipboard()->setText(text);
    m_copiedTarget = target;
    m_copied = what;
    m_copiedTimer.start();
    refreshRows();
    emit stateChanged();
}

void ServerInvites::copyLink(const QString& inviteId) {
    for (const core::Invite& invite : std::as_const(m_invites)) {
        if (invite.id == inviteId)
            copy(inviteId, Copied::Link, linkOf(invite.code));
    }
}

void ServerInvites::copyCode(const QString& inviteId) {
    for (const core::Invite& invite : std::as_const(m_invites)) {
        if (invite.id == inviteId)
            copy(inviteId, Copied::Code, invite.code);
    }
}

void ServerInvites::copyLatestLink() {
    copy(QString::fromLatin1(kLatest), Copied::Link, latestLink());
}

void ServerInvites::copyLatestCode() {
    copy(QString::fromLatin1(kLatest), Copied::Code, latestCode());
}

void ServerInvites::load() {
    m_clock.start();
    core::fireAndForget(loadHistory(), lcChat, "[app] loading the invite history");
}

void ServerInvites::submitCreate() {
    core::fireAndForget(create(), lcChat, "[app] invite creation");
}

void ServerInvites::submitDelete(const QString& inviteId) {
    core::fireAndForget(deleteInvite(inviteId), lcChat, "[app] invite deletion");
}

QCoro::Task<bool> ServerInvites::loadHistory() {
    const QPointer<ServerInvites> self(this);
    if (m_serverId.isEmpty() || !canManage())
        co_return false;
    const quint64 generation = m_generation;
    m_loading = true;
    emit stateChanged();
    QCoro::Task<std::optional<QList<core::Invite>>> request = awaitAnswer(
        m_api.getInvites(m_serverId), {m_toasts, m_localizer, "invite history",
                                       QStringLiteral("serverSettings.invitesLoadFailed")});
    std::optional<QList<core::Invite>> invites = co_await std::move(request);
    if (!self || generation != m_generation)
        co_return invites.has_value();
    m_loading = false;
    if (invites) {
        m_invites = std::move(*invites);
        refreshRows();
    }
    emit stateChanged();
    co_return invites.has_value();
}

QCoro::Task<bool> ServerInvites::create() {
    const QPointer<ServerInvites> self(this);
    if (m_creating || !canCreate())
        co_return false;
    const quint64 generation = m_generation;
    const bool permanent = m_permanent && offersPermanent();
    m_creating = true;
    emit stateChanged();
    QCoro::Task<std::optional<core::Invite>> request =
        awaitAnswer(m_api.createInvite(m_serverId, core::InviteDraft{permanent}),
                    {m_toasts, m_localizer, "invite creation",
                     QStringLiteral("serverSettings.inviteCreateFailed")});
    std::optional<core::Invite> created = co_await std::move(request);
    if (!self || generation != m_generation)
        co_return created.has_value();
    m_creating = false;
    if (created) {
        m_created = std::move(created);
        m_toasts.success(m_localizer.translate(
            permanent ? QStringLiteral("serverSettings.invites.createUnlimitedSuccess")
                      : QStringLiteral("serverSettings.invites.create24hSuccess")));
    }
    emit stateChanged();
    if (!m_created || !canManage())
        co_return m_created.has_value();
    co_await loadHistory();
    co_return true;
}

QCoro::Task<bool> ServerInvites::deleteInvite(QString inviteId) {
    const QPointer<ServerInvites> self(this);
    if (!m_deletingId.isEmpty() || !canManage())
        co_return false;
    const quint64 generation = m_generation;
    m_deletingId = inviteId;
    refreshRows();
    QCoro::Task<bool> request = awaitWrite(m_api.deleteInvite(m_serverId, inviteId),
                                           {m_toasts, m_localizer, "invite deletion",
                                            QStringLiteral("serverSettings.inviteDeleteFailed")});
    const bool deleted = co_await std::move(request);
    if (!self || generation != m_generation)
        co_return deleted;
    m_deletingId.clear();
    if (deleted) {
        m_invites.removeIf(
            [&inviteId](const core::Invite& invite) { return invite.id == inviteId; });
        if (m_created && m_created->id == inviteId)
            m_created.reset();
        m_toasts.info(
            m_localizer.translate(QStringLiteral("serverSettings.invites.deleteSuccess")));
    }
    refreshRows();
    emit stateChanged();
    co_return deleted;
}

} // namespace parlevo::chat
