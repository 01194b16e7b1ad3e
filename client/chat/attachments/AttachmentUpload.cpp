/*
 * Carries a file's bytes from disk to storage in two steps: an upload session is opened for its
 * name, type and size, then the bytes are posted as a form to the address that session names. The
 * post goes through the desktop host when there is one and straight over the network otherwise,
 * chosen once by the factory at the end. Both ways report failure as the same local error, so the
 * upload coroutine need not know which one it was given. Reading from disk is a separate coroutine
 * that runs before the upload, since the upload takes bytes, not a path.
 */
#include "client/chat/attachments/AttachmentUpload.h"

#include "client/chat/ChatLogging.h"
#include "client/core/api/ApiError.h"
#include "client/desktop/DesktopBridge.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <memory>
#include <optional>

namespace parlevo::chat {

namespace {

// The form's failures carry no service code: callers show their own text.
const QString kFormFailed = QStringLiteral("client.storage_upload_failed");
const QString kUnreadable = QStringLiteral("client.file_unreadable");

// Runs on a worker thread, so it touches nothing but its argument and reports failure by an empty
// optional. An empty file is a success with zero bytes.
std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll cannot signal an error itself; without this check a read that broke off midway would
    // pass as a complete, shorter file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Quotes and line breaks in a part's name would end its header early.
QByteArray formName(const QString& name) {
    QByteArray escaped = name.toUtf8();
    escaped.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return escaped;
}

QHttpPart textPart(const QString& name, const QString& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + formName(name) + '"');
    part.setBody(value.toUtf8());
    return part;
}

// Outside the host: the same form the host posts, every field first and the
// file last, its type the one the session asked for.
QCoro::Task<> postFormDirectly(core::AttachmentUploadSession session, QString fileName,
                               QByteArray bytes, UploadProgress progress) {
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (auto it = session.fields.cbegin(); it != session.fields.cend(); ++it)
        form->append(textPart(it.key(), it.value()));
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"file\"; filename=\"") + formName(fileName) + '"');
    // The field's name may come in either spelling; when neither is there, the part goes without a
    // type header.
    const QString type = session.fields.value(QStringLiteral("Content-Type"),
                                              session.fields.value(QStringLiteral("content-type")));
    if (!type.isEmpty())
        file.setHeader(QNetworkRequest::ContentTypeHeader, type);
    file.setBody(bytes);
    form->append(file);

    // Declared before the reply so that it is destroyed after it.
    QNetworkAccessManager network;
    network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(
        network.post(QNetworkRequest(QUrl(session.uploadUrl)), form.get()));
    // The form must live as long as the reply that reads from it. As the reply's child it is
    // deleted with it, also when the coroutine ends by an exception.
    form.release()->setParent(reply.get());
    if (progress) {
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [progress](qint64 sent, qint64 total) {
                             // Qt reports a total of -1 when the size is unknown and can end with
                             // 0 of 0; neither can be turned into a share.
                             if (total > 0)
                                 progress(sent, total);
                         });
    }
    co_await reply.get();
    // Without any HTTP answer the attribute is empty and converts to 0, so a failed connection
    // lands in the same branch as a refused upload.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        qCInfo(lcChat) << "[app] storage upload answered" << status;
        throw core::ApiError::local(kFormFailed);
    }
}

// Only the host's command error is translated into the form failure; other exceptions pass through
// unchanged.
QCoro::Task<> postThroughHost(desktop::DesktopBridge* bridge, core::AttachmentUploadSession session,
                              QString fileName, QByteArray bytes, UploadProgress progress) {
    try {
        QCoro::Task<> upload =
            bridge->uploadPresignedPost(session.uploadUrl, session.fields, std::move(fileName),
                                        std::move(bytes), std::move(progress));
        co_await std::move(upload);
    } catch (const desktop::HostCommandError&) {
        // The caller shows its own text; the host's sentence only explains.
        qCInfo(lcChat) << "[app] the host's storage upload failed";
        throw core::ApiError::local(kFormFailed);
    }
}

} // namespace

// An exception from either step ends the upload and reaches the caller; when opening fails,
// nothing is posted.
QCoro::Task<core::AttachmentUploadSession> uploadFile(UploadSessionOpener openSession,
                                                      StorageFormPost post, UploadSource file,
                                                      UploadProgress progress) {
    // The size is taken here, while the bytes are still in place; they are moved out for the post
    // below.
    const core::UploadSessionRequest request{file.fileName, file.mediaType, file.bytes.size()};
    QCoro::Task<core::AttachmentUploadSession> opening = openSession(request);
    core::AttachmentUploadSession session = co_await std::move(opening);
    // The session is not moved, because it is returned once the post has succeeded.
    QCoro::Task<> posting =
        post(session, std::move(file.fileName), std::move(file.bytes), std::move(progress));
    co_await std::move(posting);
    co_return session;
}

// The read goes to the thread pool so that a slow disk does not block the awaiting thread; an
// absent result becomes an exception here.
QCoro::Task<QByteArray> readWholeFile(QString path) {
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(readFile, path);
    std::optional<QByteArray> bytes = co_await reading;
    if (!bytes)
        throw core::ApiError::local(kUnreadable);
    co_return std::move(*bytes);
}

// The returned function keeps the bare bridge pointer, so the bridge must outlive it and the
// uploads it starts. A null bridge selects the direct post.
StorageFormPost storageFormPost(desktop::DesktopBridge* bridge) {
    if (bridge && bridge->isDesktopRuntime())
        return [bridge](core::AttachmentUploadSession session, QString fileName, QByteArray bytes,
                        UploadProgress progress) {
            return postThroughHost(bridge, std::move(session), std::move(fileName),
                                   std::move(bytes), std::move(progress));
        };
    return postFormDirectly;
}

} // namespace parlevo::chat
