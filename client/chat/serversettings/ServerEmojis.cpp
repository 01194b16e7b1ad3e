#include "client/chat/serversettings/ServerEmojis.h"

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

namespace parlevo::chat {

namespace {

// The picture to storage, then the emoji that names it.
QCoro::Task<core::ServerEmoji> uploadEmoji(core::ServerApi* api, StorageFormPost post,
                                           QString serverId, QString name, PickedFile file) {
    const bool animated = isAnimatedEmoji(file.name, file.mediaType);
    QCoro::Task<QString> uploading = uploadPicture(
        [api, serverId](core::UploadSessionRequest request) {
            return api->createEmojiUploadSession(serverId, std::move(request));
        },
        std::move(post), std::move(file), PictureUse::Emoji);
    QString objectKey = co_await std::move(uploading);
    QCoro::Task<core::ServerEmoji> creating = api->createEmoji(
        serverId, core::EmojiDraft{std::move(name), std::move(objectKey), animated});
    co_return co_await std::move(creating);
}

} // namespace

ServerEmojis::ServerEmojis(Services services, QObject* parent)
    : QObject(parent)
    , m_api(services.api)
    , m_session(services.session)
    , m_localizer(services.localizer)
    , m_toasts(services.toasts)
    , m_servers(services.servers)
    , m_structure(services.structure)
    , m_desktop(services.desktop) {
    connect(&m_servers, &ServerStore::serversChanged, this, &ServerEmojis::accessChanged);
    connect(&m_session, &core::SessionStore::userChanged, this, &ServerEmojis::accessChanged);
    connect(&m_localizer, &core::Localizer::localeChanged, this, [this] {
        refreshRows();
        emit stateChanged();
        emit formChanged();
    });
}

void ServerEmojis::setServerId(const QString& serverId) {
    if (serverId == m_serverId)
        return;
    m_serverId = serverId;
    ++m_generation;
    m_loading = false;
    m_creating = false;
    m_busyId.clear();
    m_emojis.clear();
    refreshRows();
    clearForm();
    emit accessChanged();
    emit stateChanged();
}

QString ServerEmojis::myUserId() const {
    const std::optional<core::SessionUser>& user = m_session.user();
    return user ? user->id : QString();
}

bool ServerEmojis::canEdit() const {
    return core::hasServerPermission(m_servers.server(m_serverId),
                                     core::Permission::ManageCustomEmoji, myUserId());
}

QString ServerEmojis::createButtonText() const {
    return m_localizer.translate(m_creating ? QStringLiteral("serverSettings.emojis.createBusy")
                                            : QStringLiteral("serverSettings.emojis.create"));
}

QString ServerEmojis::fileText() const {
    return m_file ? m_file->name
                  : m_localizer.translate(QStringLiteral("serverSettings.emojis.noFile"));
}

QString ServerEmojis::fileButtonText() const {
    return m_localizer.translate(m_file ? QStringLiteral("serverSettings.emojis.changeFile")
                                        : QStringLiteral("serverSettings.emojis.selectFile"));
}

int ServerEmojis::nameLimit() const {
    return kEmojiNameLimit;
}

QStringList ServerEmojis::nameFilters() const {
    return pictureNameFilters(PictureUse::Emoji);
}

void ServerEmojis::refreshRows() {
    QList<EmojiCatalogueModel::Row> local;
    QList<EmojiCatalogueModel::Row> external;
    for (const core::ServerEmoji& emoji : std::as_const(m_emojis)) {
        EmojiCatalogueModel::Row row{
            emoji.id,
            emoji.name,
            emoji.imageUrl,
            m_localizer.translate(emoji.isAnimated
                                      ? QStringLiteral("serverSettings.emojis.animated")
                                      : QStringLiteral("serverSettings.emojis.static")),
            emoji.isExternal ? emoji.sourceServerName.value_or(QString()).trimmed() : QString(),
            emoji.id == m_busyId};
        (emoji.isExternal ? external : local).append(std::move(row));
    }
    m_local.setRows(std::move(local));
    m_external.setRows(std::move(external));
}

void ServerEmojis::setBusyId(const QString& emojiId) {
    m_busyId = emojiId;
    refreshRows();
    emit stateChanged();
}

void ServerEmojis::setDraftName(const QString& name) {
    const QString limited = name.left(kEmojiNameLimit);
    if (limited == m_draftName)
        return;
    m_draftName = limited;
    emit formChanged();
}

void ServerEmojis::chooseFile(const QUrl& file) {
    m_file = pickedFile(file);
    emit formChanged();
}

void ServerEmojis::clearForm() {
    m_draftName.clear();
    m_file.reset();
    emit formChanged();
}

QString ServerEmojis::deleteQuestion(const QString& name) const {
    return m_localizer.translate(QStringLiteral("serverSettings.emojis.deleteConfirm"),
                                 {{QStringLiteral("name"), name}});
}

void ServerEmojis::load() {
    core::fireAndForget(loadCatalogue(), lcChat, "[app] loading the emoji catalogue");
}

void ServerEmojis::submitCreate() {
    core::fireAndForget(create(), lcChat, "[app] emoji creation");
}

void ServerEmojis::submitRename(const QString& emojiId, const QString& name) {
    core::fireAndForget(rename(emojiId, name), lcChat, "[app] emoji rename");
}

void ServerEmojis::submitDelete(const QString& emojiId) {
    core::fireAndForget(deleteEmoji(emojiId), lcChat, "[app] emoji deletion");
}

QCoro::Task<bool> ServerEmojis::loadCatalogue() {
    const QPointer<ServerEmojis> self(this);
    if (m_serverId.isEmpty() || !canEdit())
        co_return false;
    const quint64 generation = m_generation;
    m_loading = true;
    emit stateChanged();
    QCoro::Task<std::optional<QList<core::ServerEmoji>>> request = awaitAnswer(
        m_api.getEmojis(m_serverId), {m_toasts, m_localizer, "emoji catalogue",
                                      QStringLiteral("serverSettings.emojisLoadFailed")});
    std::optional<QList<core::ServerEmoji>> emojis = co_await std::move(request);
    if (!self || generation != m_generation)
        co_return emojis.has_value();
    m_loading = false;
    if (emojis) {
        m_emojis = std::move(*emojis);
        refreshRows();
    }
    emit stateChanged();
    co_return emojis.has_value();
}

QCoro::Task<> ServerEmojis::reloadAll(QString serverId) {
    const QPointer<ServerEmojis> self(this);
    co_await loadCatalogue();
    if (self)
        co_await m_structure.reload(serverId);
}

QCoro::Task<bool> ServerEmojis::create() {
    const QPointer<ServerEmojis> self(this);
    if (isBusy() || !canEdit())
        co_return false;
    if (!m_file) {
        m_toasts.error(m_localizer.translate(QStringLiteral("serverSettings.emojis.fileRequired")));
        co_return false;
    }
    const QString name = m_draftName.trimmed();
    if (name.isEmpty()) {
        m_toasts.error(m_localizer.translate(QStringLiteral("serverSettings.emojis.nameRequired")));
        co_return false;
    }
    const QString serverId = m_serverId;
    const quint64 generation = m_generation;
    m_creating = true;
    emit stateChanged();
    QCoro::Task<std::optional<core::ServerEmoji>> request =
        awaitAnswer(uploadEmoji(&m_api, storageFormPost(m_desktop), serverId, name, *m_file),
                    {m_toasts, m_localizer, "emoji creation",
                     QStringLiteral("serverSettings.emojiCreateFailed")});
    const std::optional<core::ServerEmoji> created = co_await std::move(request);
    if (!self || generation != m_generation)
        co_return created.has_value();
    m_creating = false;
    emit stateChanged();
    if (!created)
        co_return false;
    m_toasts.success(m_localizer.translate(QStringLiteral("serverSettings.emojis.createSuccess")));
    clearForm();
    co_await reloadAll(serverId);
    co_return true;
}

QCoro::Task<bool> ServerEmojis::rename(QString emojiId, QString name) {
    const QPointer<ServerEmojis> self(this);
    if (isBusy() || !canEdit())
        co_return false;
    const QString trimmed = name.trimmed().left(kEmojiNameLimit);
    if (trimmed.isEmpty()) {
        m_toasts.error(m_localizer.translate(QStringLiteral("serverSettings.emojis.nameEmpty")));
        co_return false;
    }
    const QString serverId = m_serverId;
    const quint64 generation = m_generation;
    setBusyId(emojiId);
    QCoro::Task<std::optional<core::ServerEmoji>> request =
        awaitAnswer(m_api.updateEmoji(serverId, emojiId, trimmed),
                    {m_toasts, m_localizer, "emoji rename",
                     QStringLiteral("serverSettings.emojiUpdateFailed")});
    const std::optional<core::ServerEmoji> renamed = co_await std::move(request);
    if (!self || generation != m_generation)
        co_return renamed.has_value();
    setBusyId({});
    if (!renamed)
        co_return false;
    m_toasts.success(m_localizer.translate(QStringLiteral("serverSettings.emojis.updateSuccess")));
    co_await reloadAll(serverId);
    co_return true;
}

QCoro::Task<bool> ServerEmojis::deleteEmoji(QString emojiId) {
    const QPointer<ServerEmojis> self(this);
    if (isBusy() || !canEdit())
        co_return false;
    const QString serverId = m_serverId;
    const quint64 generation = m_generation;
    setBusyId(emojiId);
    QCoro::Task<bool> request = awaitWrite(m_api.deleteEmoji(serverId, emojiId),
                                           {m_toasts, m_localizer, "emoji deletion",
                                            QStringLiteral("serverSettings.emojiDeleteFailed")});
    const bool deleted = co_await std::move(request);
    if (!self || generation != m_generation)
        co_return deleted;
    setBusyId({});
    if (!deleted)
        co_return false;
    m_toasts.success(m_localizer.translate(QStringLiteral("serverSettings.emojis.deleteSuccess")));
    co_await reloadAll(serverId);
    co_return true;
}

} // namespace parlevo::chat
