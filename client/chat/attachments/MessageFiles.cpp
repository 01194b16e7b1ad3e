/*
 * Gives each tile an object that starts at an attachment's stored address and takes over a fetched
 * access address, and saves attachments to disk with a toast for the result. Both paths ask
 * m_services.access for the channel that setChannel() last stored, so without a channel neither
 * sends a request. The requests are coroutines that can outlast a tile or this object, so they
 * work on copies of their arguments and check a QPointer before they touch either again.
 */
#include "client/chat/attachments/MessageFiles.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/attachments/AttachmentRules.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"

#include <QJSEngine>

#include <utility>

namespace parlevo::chat {

AttachmentAddress::AttachmentAddress(QString storedUrl, QObject* parent)
    : QObject(parent)
    , m_url(std::move(storedUrl)) {}

// A missing or empty address leaves the stored one in place. The signal goes out even then,
// because it also announces that resolving has ended.
void AttachmentAddress::resolved(std::optional<QString> accessUrl) {
    if (accessUrl && !accessUrl->isEmpty())
        m_url = *accessUrl;
    m_resolving = false;
    emit changed();
}

MessageFiles::MessageFiles(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services)) {}

void MessageFiles::setChannel(const std::optional<QString>& channelId) {
    m_channelId = channelId;
}

QString MessageFiles::saveLabelKey() const {
    return m_services.desktop ? QStringLiteral("common.save") : QStringLiteral("common.download");
}

QString MessageFiles::sizeText(qint64 bytes) const {
    return chat::sizeText(bytes);
}

AttachmentAddress* MessageFiles::address(const QString& messageId, const QString& attachmentId,
                                         const QString& storedUrl) {
    auto* address = new AttachmentAddress(storedUrl);
    // The object has no parent, so QML's collector may delete it as soon as the tile lets go of
    // it, even while resolve() still waits. That is why resolve() takes a QPointer.
    QJSEngine::setObjectOwnership(address, QJSEngine::JavaScriptOwnership);
    // Without a channel there is nothing to ask, so the address is settled before the caller gets
    // it and the tile does not wait.
    if (!m_channelId) {
        address->resolved(std::nullopt);
        return address;
    }
    core::fireAndForget(resolve(address, *m_channelId, messageId, attachmentId), lcChat,
                        "[app] asking for an attachment's address");
    return address;
}

QCoro::Task<> MessageFiles::resolve(QPointer<AttachmentAddress> address, QString channelId,
                                    QString messageId, QString attachmentId) {
    std::optional<QString> url;
    try {
        QCoro::Task<core::AttachmentAccess> request =
            m_services.access(channelId, messageId, attachmentId);
        url = (co_await std::move(request)).url;
    } catch (const core::ApiError& error) {
        qCInfo(lcChat) << "[app] an attachment keeps its stored address:" << error.code;
    }
    if (address)
        address->resolved(url);
}

void MessageFiles::setSaving(const QString& attachmentId, bool saving) {
    // Asking for the state an id already has does nothing, so an id is never listed twice.
    if (saving == m_saving.contains(attachmentId))
        return;
    if (saving)
        m_saving.append(attachmentId);
    else
        m_saving.removeAll(attachmentId);
    emit savingChanged();
}

void MessageFiles::save(const QString& messageId, const QString& attachmentId,
                        const QString& fileName) {
    // Drops the bool, which nobody waits for here. The task is a parameter, not a capture, so it
    // lives in the coroutine's own frame after save() has returned.
    const auto quietly = [](QCoro::Task<bool> saving) -> QCoro::Task<> {
        co_await std::move(saving);
    };
    core::fireAndForget(quietly(saveFile(messageId, attachmentId, fileName)), lcChat,
                        "[app] saving an attachment");
}

QCoro::Task<bool> MessageFiles::saveFile(QString messageId, QString attachmentId,
                                         QString fileName) {
    // A second save of the same attachment is turned away without a toast; other attachments can
    // be saved alongside it.
    if (!m_channelId || m_saving.contains(attachmentId))
        co_return false;
    const QPointer<MessageFiles> self(this);
    // The toasts and the localizer outlive every view.
    core::ToastStore& toasts = m_services.toasts;
    const core::Localizer& localizer = m_services.localizer;
    const QString failureKey = QStringLiteral("chat.fileSaveFailed");
    // Copied together with the references above, because this object may be gone after the first
    // co_await.
    const SaveRequest save = m_services.save;
    setSaving(attachmentId, true);
    std::optional<desktop::DesktopBridge::SaveOutcome> outcome;
    try {
        QCoro::Task<core::AttachmentAccess> access =
            m_services.access(*m_channelId, messageId, attachmentId);
        const core::AttachmentAccess address = co_await std::move(access);
        QCoro::Task<desktop::DesktopBridge::SaveOutcome> saving = save(address.url, fileName);
        outcome = co_await std::move(saving);
    } catch (const core::ApiError& error) {
        qCWarning(lcChat) << "[app] an attachment's address for saving failed:" << error.code;
        toasts.error(localizer.getErrorMessage(error, failureKey));
    } catch (const desktop::HostCommandError&) {
        qCWarning(lcChat) << "[app] saving an attachment failed in the host";
        toasts.error(localizer.translate(failureKey));
    } catch (const core::SessionEnded&) {
    }
    // Runs after failures as well, so the save button comes back.
    if (self)
        setSaving(attachmentId, false);
    // Still empty when one of the two steps threw; where a toast was due, the catch has shown it.
    if (!outcome)
        co_return false;
    switch (outcome->kind) {
    case desktop::DesktopBridge::SaveOutcome::Kind::Saved:
        toasts.success(localizer.translate(QStringLiteral("chat.fileSaved")));
        co_return true;
    case desktop::DesktopBridge::SaveOutcome::Kind::DownloadStarted:
        toasts.success(localizer.translate(QStringLiteral("chat.downloadStarted")));
        co_return true;
    case desktop::DesktopBridge::SaveOutcome::Kind::Cancelled:
        break;
    }
    co_return false;
}

} // namespace parlevo::chat
