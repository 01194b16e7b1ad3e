/*
 * Holds a composer's staged files as a list model and uploads them one after another for a send.
 * Addresses, drops and pasted images all end in addFiles(), which appends the accepted ones as
 * pending rows. upload() takes each row to uploading and then to uploaded or error, and finds it
 * again by id after each wait. While the lock is set, adding and removing do nothing, but clear()
 * still works and makes a running upload give up.
 */
#include "client/chat/attachments/StagedFiles.h"

#include "client/chat/ChatLogging.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/i18n/Localizer.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace parlevo::chat {

namespace {

bool isImageType(const OfferedFile& file) {
    return mediaTypeOf(file.name, file.mediaType).startsWith(u"image/", Qt::CaseInsensitive);
}

} // namespace

StagedFiles::StagedFiles(Services services, QString pasteFolder, QObject* parent)
    : QAbstractListModel(parent)
    , m_services(services)
    , m_pasteFolder(pasteFolder.isEmpty()
                        ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                              QStringLiteral("/pasted")
                        : std::move(pasteFolder)) {}

// Deletes the pasted images still staged; files the user chose stay on disk, as release() touches
// temporary ones only.
StagedFiles::~StagedFiles() {
    for (const Entry& entry : std::as_const(m_entries))
        release(entry);
}

int StagedFiles::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> StagedFiles::roleNames() const {
    return {
        {IdRole, "attachmentId"}, {FileNameRole, "fileName"},     {SizeTextRole, "sizeText"},
        {StatusRole, "status"},   {StatusTextRole, "statusText"}, {ErrorRole, "error"},
        {IsImageRole, "isImage"}, {PreviewUrlRole, "previewUrl"}, {ProgressRole, "progress"},
    };
}

QString StagedFiles::statusText(const Entry& entry) const {
    const QString separator = QStringLiteral(" - ");
    switch (entry.status) {
    case Status::Pending:
        return {};
    case Status::Uploading:
        return separator +
               m_services.localizer.translate(QStringLiteral("chat.attachment.uploading"));
    case Status::Uploaded:
        return separator + m_services.localizer.translate(QStringLiteral("chat.attachment.ready"));
    case Status::Error:
        return separator + entry.error;
    }
    return {};
}

QVariant StagedFiles::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const Entry& entry = m_entries.at(index.row());
    switch (role) {
    case IdRole:
        return entry.id;
    case FileNameRole:
        return entry.file.name;
    case SizeTextRole:
        return sizeText(entry.file.sizeBytes);
    case StatusRole:
        return QVariant::fromValue(entry.status);
    case StatusTextRole:
        return statusText(entry);
    case ErrorRole:
        return entry.error;
    case IsImageRole:
        return isImageType(entry.file);
    case PreviewUrlRole:
        return isImageType(entry.file) ? QUrl::fromLocalFile(entry.file.path) : QUrl();
    case ProgressRole:
        return entry.progress;
    default:
        return {};
    }
}

// Rows shift when an earlier file is removed, so code that waits keeps the id and asks for the row
// again. -1 means the file is no longer staged.
int StagedFiles::rowOf(const QString& id) const {
    for (int row = 0; row < count(); ++row) {
        if (m_entries.at(row).id == id)
            return row;
    }
    return -1;
}

void StagedFiles::changed(int row, const QList<int>& roles) {
    emit dataChanged(index(row), index(row), roles);
}

void StagedFiles::release(const Entry& entry) {
    if (entry.temporary)
        QFile::remove(entry.file.path);
}

void StagedFiles::addUrls(const QList<QUrl>& urls) {
    QList<OfferedFile> files;
    const QMimeDatabase types;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        // A folder or a path that does not exist is offered with size 0.
        OfferedFile file{
            info.absoluteFilePath(), info.fileName(), info.isFile() ? info.size() : 0, {}};
        // Judged by the name alone, without opening the file. An unknown extension gives the
        // default type, and then the media type stays empty.
        const QMimeType type = types.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        if (!type.isDefault())
            file.mediaType = type.name();
        files.append(std::move(file));
    }
    addFiles(files);
}

void StagedFiles::addFiles(const QList<OfferedFile>& files) {
    if (files.isEmpty() || m_locked)
        return;
    const StagingResult result = stageFiles(files, count());
    if (!result.staged.isEmpty()) {
        // The last row is inclusive: with 2 files staged and 3 accepted, rows 2 to 4 are inserted.
        beginInsertRows({}, count(), count() + static_cast<int>(result.staged.size()) - 1);
        for (const OfferedFile& file : result.staged)
            m_entries.append(Entry{QUuid::createUuid().toString(QUuid::WithoutBraces), file});
        endInsertRows();
        emit countChanged();
        emit stateChanged();
    }
    // An offer can be taken in part, so this also runs after rows were added.
    if (const std::optional<QString> text = rejectionText(result.rejected))
        m_services.toasts.error(*text);
}

bool StagedFiles::pasteImage() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && addImage(clipboard->image());
}

// True means the paste was dealt with, even if the list was locked or the file could not be
// written; only a null image gives false, which leaves the paste to the text area.
bool StagedFiles::addImage(const QImage& image) {
    if (image.isNull())
        return false;
    if (m_locked)
        return true;
    QDir().mkpath(m_pasteFolder);
    QTemporaryFile file(m_pasteFolder + QStringLiteral("/pasted-XXXXXX.png"));
    // The file has to outlive this function, since the row's preview and upload read it later;
    // from here on it must be removed by hand.
    file.setAutoRemove(false);
    if (!file.open() || !image.save(&file, "PNG")) {
        qCWarning(lcChat) << "[app] a pasted image could not be written";
        file.remove();
        return true;
    }
    file.close();
    const QString name = QStringLiteral("image-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                         QStringLiteral(".png");
    // addFiles() reports nothing back, so the count tells whether the image was taken. If not, its
    // file is deleted at once; if so, the new last row is marked so that release() deletes it
    // later.
    const int before = count();
    addFiles({OfferedFile{file.fileName(), name, file.size(), QStringLiteral("image/png")}});
    if (count() == before)
        QFile::remove(file.fileName());
    else
        m_entries.last().temporary = true;
    return true;
}

void StagedFiles::remove(const QString& id) {
    const int row = rowOf(id);
    if (row < 0 || m_locked)
        return;
    beginRemoveRows({}, row, row);
    const Entry entry = m_entries.takeAt(row);
    endRemoveRows();
    release(entry);
    emit countChanged();
    emit stateChanged();
}

// Ignores the lock on purpose of its callers: a running upload() then no longer finds its ids and
// returns as abandoned.
void StagedFiles::clear() {
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    const QList<Entry> entries = std::exchange(m_entries, {});
    endResetModel();
    for (const Entry& entry : entries)
        release(entry);
    emit countChanged();
    emit stateChanged();
}

void StagedFiles::setLocked(bool locked) {
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit stateChanged();
}

void StagedFiles::dragEnter(bool carriesFiles) {
    if (!carriesFiles)
        return;
    // Counts nested enters so that the overlay does not flicker: enter, enter, leave, leave gives
    // 1, 2, 1, 0, and the signal goes out at the first 1 and at 0.
    if (++m_dragDepth == 1)
        emit dropActiveChanged();
}

void StagedFiles::dragLeave() {
    // A leave whose enter was not counted must not take the depth below 0.
    if (m_dragDepth == 0)
        return;
    if (--m_dragDepth == 0)
        emit dropActiveChanged();
}

void StagedFiles::drop(const QList<QUrl>& urls) {
    resetDrag();
    addUrls(urls);
}

void StagedFiles::resetDrag() {
    if (std::exchange(m_dragDepth, 0) > 0)
        emit dropActiveChanged();
}

void StagedFiles::setProgress(const QString& id, qint64 sent, qint64 total) {
    const int row = rowOf(id);
    // A total of 0 or less cannot be divided by, so such a report is dropped and the progress
    // stays as it was.
    if (row < 0 || total <= 0)
        return;
    // Whole per cent, rounded down: 3 of 8 bytes gives 300 / 8 = 37.
    const int percent = static_cast<int>(std::clamp<qint64>(sent * 100 / total, 0, 100));
    Entry& entry = m_entries[row];
    // Reports that come after the upload ended are ignored, and an unchanged percentage does not
    // repaint the row.
    if (entry.status != Status::Uploading || entry.progress == percent)
        return;
    entry.progress = percent;
    changed(row, {ProgressRole});
}

QCoro::Task<StagedFiles::UploadOutcome> StagedFiles::upload(UploadSessionOpener openSession,
                                                            StorageFormPost post) {
    const QPointer<StagedFiles> self(this);
    // The ids are fixed at the start, because the list may be cleared during a wait and iterating
    // over it would then break.
    QStringList ids;
    for (const Entry& entry : std::as_const(m_entries))
        ids.append(entry.id);
    UploadOutcome outcome;
    // The caller tells three results apart: no failure means all files are up, a text is to be
    // shown, and an empty text means the send was given up.
    const auto abandoned = [&outcome] {
        outcome.failure = QString();
        return outcome;
    };
    for (const QString& id : std::as_const(ids)) {
        int row = rowOf(id);
        if (row < 0)
            co_return abandoned();
        // Uploaded by an earlier attempt: if the third of three files failed, the next send reuses
        // the first two keys and transfers only the third.
        if (const Entry& entry = m_entries.at(row); entry.objectKey) {
            outcome.attachments.append({*entry.objectKey, entry.file.name});
            continue;
        }
        Entry& entry = m_entries[row];
        entry.status = Status::Uploading;
        entry.error.clear();
        entry.progress = -1;
        changed(row, {StatusRole, StatusTextRole, ErrorRole, ProgressRole});
        // A copy, because the reference to the entry may dangle once the coroutine has waited.
        const OfferedFile file = entry.file;
        // The transfer may report after the model is gone, hence the QPointer and the id in place
        // of a row.
        const UploadProgress progress = [self, id](qint64 sent, qint64 total) {
            if (self)
                self->setProgress(id, sent, total);
        };
        // Kept until after the try block, so that a failure also passes the checks that the model
        // and the row still exist.
        std::optional<core::ApiError> failure;
        std::optional<core::AttachmentUploadSession> session;
        try {
            QCoro::Task<QByteArray> reading = readWholeFile(file.path);
            QByteArray bytes = co_await std::move(reading);
            QCoro::Task<core::AttachmentUploadSession> uploading = uploadFile(
                openSession, post,
                UploadSource{file.name, mediaTypeOf(file.name, file.mediaType), std::move(bytes)},
                progress);
            session = co_await std::move(uploading);
        } catch (const core::ApiError& error) {
            failure = error;
        } catch (const core::SessionEnded&) {
            co_return abandoned();
        }
        if (!self)
            co_return abandoned();
        row = rowOf(id);
        if (row < 0)
            co_return abandoned();
        Entry& done = m_entries[row];
        done.progress = -1;
        if (failure) {
            qCInfo(lcChat) << "[app] uploading an attachment failed:" << failure->code;
            done.status = Status::Error;
            done.error =
                m_services.localizer.getErrorMessage(*failure, QStringLiteral("chat.uploadFailed"));
            changed(row, {StatusRole, StatusTextRole, ErrorRole, ProgressRole});
            outcome.failure = done.error;
            co_return outcome;
        }
        done.status = Status::Uploaded;
        // The stored key is what makes a later attempt skip this file.
        done.objectKey = session->objectKey;
        done.publicUrl = session->publicUrl;
        changed(row, {StatusRole, StatusTextRole, ProgressRole});
        outcome.attachments.append({session->objectKey, file.name});
    }
    co_return outcome;
}

} // namespace parlevo::chat
