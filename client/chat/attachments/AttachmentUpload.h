#pragma once

#include "client/core/records/MessageRecords.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace parlevo::desktop {
class DesktopBridge;
} // namespace parlevo::desktop

namespace parlevo::chat {

// How far a file's transfer got: bytes of the request sent, of its total.
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

// Asks the service where a file goes (a message attachment, an icon, an
// emoji, an avatar: each has its own session request).
using UploadSessionOpener =
    std::function<QCoro::Task<core::AttachmentUploadSession>(core::UploadSessionRequest file)>;

// Posts the file to the storage form a session describes.
using StorageFormPost =
    std::function<QCoro::Task<>(core::AttachmentUploadSession session, QString fileName,
                                QByteArray bytes, UploadProgress progress)>;

// One file on its way to storage.
struct UploadSource {
    QString fileName;
    // Sent as it is: the caller has chosen it (mediaTypeOf).
    QString mediaType;
    QByteArray bytes;
};

// The one upload routine: a session for the file, then the file to the
// storage form it names; the session tells where the stored object is.
// Failures are ApiErrors: the session's carry the service's code, the
// form's none, so that every caller shows its own text for them.
QCoro::Task<core::AttachmentUploadSession> uploadFile(UploadSessionOpener openSession,
                                                      StorageFormPost post, UploadSource file,
                                                      UploadProgress progress = {});

// The whole file, read off the event thread (a staged file may be 25 MiB);
// an ApiError when it cannot be read any more.
QCoro::Task<QByteArray> readWholeFile(QString path);

// Storage uploads through the desktop host (the bytes handed over as they
// are, the host measuring the transfer); outside the host the form is
// posted from here. A failed post is an ApiError without a service code.
StorageFormPost storageFormPost(desktop::DesktopBridge* bridge);

} // namespace parlevo::chat
