#pragma once

#include "client/chat/attachments/AttachmentRules.h"
#include "client/chat/attachments/AttachmentUpload.h"
#include "client/core/records/MessageRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <optional>

class QImage;

namespace parlevo::core {
class Localizer;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

// The files a composer holds for its next message, each with how its upload
// went. A failed send keeps them all with their state; the next attempt
// uploads only those not uploaded yet. Files dragged over the composer show
// an overlay until they are dropped or leave.
class StagedFiles : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A composer's staged files belong to its chat controller.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool canAttach READ canAttach NOTIFY stateChanged)
    Q_PROPERTY(bool locked READ isLocked NOTIFY stateChanged)
    Q_PROPERTY(bool dropActive READ isDropActive NOTIFY dropActiveChanged)

public:
    enum class Status { Pending, Uploading, Uploaded, Error };
    Q_ENUM(Status)

    enum Role {
        IdRole = Qt::UserRole + 1,
        FileNameRole,
        SizeTextRole,
        StatusRole,
        // " - " and the state's text; empty while pending.
        StatusTextRole,
        ErrorRole,
        IsImageRole,
        // A local address of an image's contents; empty for other files.
        PreviewUrlRole,
        // Per cent of the transfer while it is measured; -1 otherwise.
        ProgressRole,
    };
    Q_ENUM(Role)

    struct Services {
        core::ToastStore& toasts;
        const core::Localizer& localizer;
    };

    // What a send's uploads gave: every staged file as the message names
    // it, or the text of the first failure (empty when the send was
    // abandoned: the list was cleared or the session ended meanwhile).
    struct UploadOutcome {
        QList<core::DraftAttachment> attachments;
        std::optional<QString> failure;
    };

    // Pasted images are written under `pasteFolder` (by default the
    // application's cache folder) and removed with their chip.
    explicit StagedFiles(Services services, QString pasteFolder = {}, QObject* parent = nullptr);
    ~StagedFiles() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_entries.size()); }
    // Free places left and no send running.
    bool canAttach() const { return !m_locked && count() < kMaxStagedFiles; }
    bool isLocked() const { return m_locked; }
    bool isDropActive() const { return m_dragDepth > 0; }

    // Local files from the chooser or a drop; other addresses are skipped.
    Q_INVOKABLE void addUrls(const QList<QUrl>& urls);
    // Stages what fits and shows one toast for the rest.
    void addFiles(const QList<OfferedFile>& files);
    // The clipboard's image, as a PNG file; false when it holds none (the
    // text area then pastes as usual).
    Q_INVOKABLE bool pasteImage();
    bool addImage(const QImage& image);
    // Not while a send runs.
    Q_INVOKABLE void remove(const QString& id);
    void clear();
    // A send runs: nothing is added or removed meanwhile.
    void setLocked(bool locked);

    // Drags over the composer: only those that carry files count.
    Q_INVOKABLE void dragEnter(bool carriesFiles);
    Q_INVOKABLE void dragLeave();
    Q_INVOKABLE void drop(const QList<QUrl>& urls);
    void resetDrag();

    // Uploads the staged files in order, skipping those uploaded by an
    // earlier attempt, and stops at the first failure, which its chip shows
    // (the chat.uploadFailed text, or the service's own for its code).
    QCoro::Task<UploadOutcome> upload(UploadSessionOpener openSession, StorageFormPost post);

signals:
    void countChanged();
    void stateChanged();
    void dropActiveChanged();

private:
    struct Entry {
        QString id;
        OfferedFile file;
        // A pasted image written for this chip alone.
        bool temporary = false;
        std::optional<QString> objectKey;
        std::optional<QString> publicUrl;
        Status status = Status::Pending;
        QString error;
        int progress = -1;
    };

    int rowOf(const QString& id) const;
    void changed(int row, const QList<int>& roles);
    void setProgress(const QString& id, qint64 sent, qint64 total);
    static void release(const Entry& entry);
    QString statusText(const Entry& entry) const;

    Services m_services;
    QString m_pasteFolder;
    QList<Entry> m_entries;
    bool m_locked = false;
    int m_dragDepth = 0;
};

} // namespace parlevo::chat
