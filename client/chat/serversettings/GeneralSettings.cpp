#include "client/chat/serversettings/GeneralSettings.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/RequestFeedback.h"
#include "client/chat/ServerStore.h"
#include "client/chat/servers/ServerStructureLoader.h"
#include "client/chat/serversettings/PictureUpload.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ServerApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/permissions/PermissionChecks.h"
#include "client/core/session/SessionStore.h"

#include <QPointer>

#include <utility>

namespace parlevo::chat {

namespace {

// The fixed texts of one picture's actions.
struct PictureTexts {
    const char* what;
    const char* updated;
    const char* uploadFailed;
    const char* removed;
    const char* removeFailed;
};

PictureTexts picturesTexts(GeneralSettings::Picture picture) {
    if (picture == GeneralSettings::Picture::Icon)
        return {"server icon", "serverSettings.general.iconUpdated",
                "serverSettings.avatarUploadFailed", "serverSettings.general.iconRemoved",
                "serverSettings.avatarRemoveFailed"};
    return {"server banner", "serverSettings.general.backgroundUpdated",
            "serverSettings.bannerUploadFailed", "serverSettings.general.backgroundRemoved",
            "serverSettings.bannerRemoveFailed"};
}

// The upload, then the request that shows it on the server.
QCoro::Task<> uploadServerPicture(core::ServerApi* api, StorageFormPost post, QString serverId,
                                  GeneralSettings::Picture picture, PickedFile file) {
    const bool icon = picture == GeneralSettings::Picture::Icon;
    QCoro::Task<QString> uploading = uploadPicture(
        [api, serverId, icon](core::UploadSessionRequest request) {
            return icon ? api->createIconUploadSession(serverId, std::move(request))
                        : api->createBackgroundUploadSession(serverId, std::move(request));
        },
        std::move(post), std::move(file), PictureUse::ServerMedia);
    const QString objectKey = co_await std::move(uploading);
    QCoro::Task<> completing = icon ? api->finalizeIconUpload(serverId, objectKey)
                                    : api->finalizeBackgroundUpload(serverId, objectKey);
    co_await std::move(completing);
}

} // namespace

GeneralSettings::GeneralSettings(Services services, QObject* parent)
    : QObject(parent)
    , m_api(services.api)
    , m_session(services.session)
    , m_localizer(services.localizer)
    , m_toasts(services.toasts)
    , m_servers(services.servers)
    , m_structure(services.structure)
    , m_desktop(services.desktop) {
    connect(&m_servers, &ServerStore::serversChanged, this, [this] {
        emit serverChanged();
        emit busyChanged();
    });
    connect(&m_session, &core::SessionStore::userChanged, this, &GeneralSettings::serverChanged);
    connect(&m_localizer, &core::Localizer::localeChanged, this, [this] {
        emit serverChanged();
        emit busyChanged();
    });
}

void GeneralSettings::setServerId(const QString& serverId) {
    if (serverId == m_serverId)
        return;
    m_serverId = serverId;
    m_name = serverName();
    emit serverChanged();
    emit nameChanged();
    emit busyChanged();
}

QString GeneralSettings::myUserId() const {
    const std::optional<core::SessionUser>& user = m_session.user();
    return user ? user->id : QString();
}

bool GeneralSettings::isOwner() const {
    const Server* server = m_servers.server(m_serverId);
    return server && !server->ownerId.isEmpty() && server->ownerId == myUserId();
}

bool GeneralSettings::canEdit() const {
    return core::hasServerPermission(m_servers.server(m_serverId),
                                     core::Permission::ManageServerSettings, myUserId());
}

QString GeneralSettings::serverName() const {
    const Server* server = m_servers.server(m_serverId);
    return server ? server->name : QString();
}

QString GeneralSettings::initials() const {
    return serverInitials(serverName());
}

QString GeneralSettings::iconUrl() const {
    const Server* server = m_servers.server(m_serverId);
    return server ? server->iconUrl.value_or(QString()) : QString();
}

QString GeneralSettings::backgroundUrl() const {
    const Server* server = m_servers.server(m_serverId);
    return server ? server->backgroundUrl.value_or(QString()) : QString();
}

QString GeneralSettings::iconButtonText() const {
    if (uploadingIcon())
        return m_localizer.translate(QStringLiteral("serverSettings.general.iconUploading"));
    return m_localizer.translate(iconUrl().isEmpty()
                                     ? QStringLiteral("serverSettings.general.iconAdd")
                                     : QStringLiteral("serverSettings.general.iconChange"));
}

QString GeneralSettings::backgroundButtonText() const {
    if (uploadingBackground())
        return m_localizer.translate(QStringLiteral("serverSettings.general.backgroundUploading"));
    return m_localizer.translate(backgroundUrl().isEmpty()
                                     ? QStringLiteral("serverSettings.general.backgroundAdd")
                                     : QStringLiteral("serverSettings.general.backgroundChange"));
}

bool GeneralSettings::canRemoveIcon() const {
    return canEdit() && !isBusy() && !iconUrl().isEmpty();
}

bool GeneralSettings::canRemoveBackground() const {
    return canEdit() && !isBusy() && !backgroundUrl().isEmpty();
}

QString GeneralSettings::chipText() const {
    return m_localizer.translate(isOwner() ? QStringLiteral("serverSettings.general.ownerChip")
                                           : QStringLiteral("serverSettings.general.adminChip"));
}

QString GeneralSettings::memberCountText() const {
    const Server* server = m_servers.server(m_serverId);
    return m_localizer.formatNumber(server ? server->memberCount : 0);
}

QString GeneralSettings::ownershipText() const {
    return m_localizer.translate(isOwner()
                                     ? QStringLiteral("serverSettings.general.ownershipSelf")
                                     : QStringLiteral("serverSettings.general.ownershipOther"));
}

QString GeneralSettings::createdText() const {
    const Server* server = m_servers.server(m_serverId);
    return server && !server->createdAt.isEmpty() ? m_localizer.formatDate(server->createdAt)
                                                  : QString();
}

QString GeneralSettings::appearanceText() const {
    const bool rich = !iconUrl().isEmpty() || !backgroundUrl().isEmpty();
    return m_localizer.translate(rich ? QStringLiteral("serverSettings.general.appearanceRich")
                                      : QStringLiteral("serverSettings.general.appearanceDefault"));
}

bool GeneralSettings::canSave() const {
    return canEdit() && !isBusy() && !m_name.trimmed().isEmpty();
}

int GeneralSettings::nameLimit() const {
    return kServerNameLimit;
}

QStringList GeneralSettings::nameFilters() const {
    return pictureNameFilters(PictureUse::ServerMedia);
}

void GeneralSettings::setName(const QString& name) {
    const QString limited = name.left(kServerNameLimit);
    if (limited == m_name)
        return;
    m_name = limited;
    emit nameChanged();
    emit busyChanged();
}

void GeneralSettings::setBusy(Busy busy) {
    if (std::exchange(m_busy, busy) != busy)
        emit busyChanged();
}

void GeneralSettings::submitIcon(const QUrl& file) {
    core::fireAndForget(upload(Picture::Icon, file), lcChat, "[app] server icon upload");
}

void GeneralSettings::submitBackground(const QUrl& file) {
    core::fireAndForget(upload(Picture::Background, file), lcChat, "[app] server banner upload");
}

void GeneralSettings::submitRemoveIcon() {
    core::fireAndForget(remove(Picture::Icon), lcChat, "[app] server icon removal");
}

void GeneralSettings::submitRemoveBackground() {
    core::fireAndForget(remove(Picture::Background), lcChat, "[app] server banner removal");
}

void GeneralSettings::submitSave() {
    core::fireAndForget(save(), lcChat, "[app] server settings update");
}

QCoro::Task<bool> GeneralSettings::upload(Picture picture, QUrl file) {
    const QPointer<GeneralSettings> self(this);
    if (isBusy() || !canEdit())
        co_return false;
    const PictureTexts texts = picturesTexts(picture);
    const std::optional<PickedFile> picked = pickedFile(file);
    if (!picked) {
        m_toasts.error(m_localizer.translate(QString::fromLatin1(texts.uploadFailed)));
        co_return false;
    }
    const QString serverId = m_serverId;
    setBusy(picture == Picture::Icon ? Busy::Icon : Busy::Background);
    QCoro::Task<bool> request = awaitWrite(
        uploadServerPicture(&m_api, storageFormPost(m_desktop), serverId, picture, *picked),
        {m_toasts, m_localizer, texts.what, QString::fromLatin1(texts.uploadFailed)});
    const bool uploaded = co_await std::move(request);
    if (!self)
        co_return uploaded;
    if (uploaded) {
        // The answer of the completion is not read: the reload brings the
        // server with its new picture.
        co_await m_structure.reload(serverId);
        if (!self)
            co_return true;
        m_toasts.success(m_localizer.translate(QString::fromLatin1(texts.updated)));
    }
    setBusy(Busy::None);
    co_return uploaded;
}

QCoro::Task<bool> GeneralSettings::remove(Picture picture) {
    const QPointer<GeneralSettings> self(this);
    const bool exists = picture == Picture::Icon ? canRemoveIcon() : canRemoveBackground();
    if (!exists)
        co_return false;
    const PictureTexts texts = picturesTexts(picture);
    const QString serverId = m_serverId;
    setBusy(picture == Picture::Icon ? Busy::RemovingIcon : Busy::RemovingBackground);
    QCoro::Task<bool> request = awaitWrite(
        picture == Picture::Icon ? m_api.deleteIcon(serverId) : m_api.deleteBackground(serverId),
        {m_toasts, m_localizer, texts.what, QString::fromLatin1(texts.removeFailed)});
    const bool removed = co_await std::move(request);
    if (!self)
        co_return removed;
    if (removed) {
        co_await m_structure.reload(serverId);
        if (!self)
            co_return true;
        m_toasts.success(m_localizer.translate(QString::fromLatin1(texts.removed)));
    }
    setBusy(Busy::None);
    co_return removed;
}

QCoro::Task<bool> GeneralSettings::save() {
    const QPointer<GeneralSettings> self(this);
    if (!canSave())
        co_return false;
    const QString serverId = m_serverId;
    setBusy(Busy::Saving);
    QCoro::Task<std::optional<Server>> request = awaitAnswer(
        m_api.update(serverId, m_name.trimmed()),
        {m_toasts, m_localizer, "server rename", QStringLiteral("serverSettings.updateFailed")});
    const std::optional<Server> updated = co_await std::move(request);
    if (!self)
        co_return updated.has_value();
    if (!updated) {
        setBusy(Busy::None);
        co_return false;
    }
    m_servers.updateServer(*updated);
    if (serverId == m_serverId) {
        m_name = updated->name;
        emit nameChanged();
    }
    m_toasts.success(m_localizer.translate(QStringLiteral("serverSettings.general.updateSuccess")));
    co_await m_structure.reload(serverId);
    if (!self)
        co_return true;
    setBusy(Busy::None);
    emit saved();
    co_return true;
}

} // namespace parlevo::chat
