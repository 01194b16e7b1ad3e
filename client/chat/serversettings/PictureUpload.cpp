#include "client/chat/serversettings/PictureUpload.h"

#include "client/core/api/ApiError.h"

namespace parlevo::chat {

QCoro::Task<QString> uploadPicture(UploadSessionOpener openSession, StorageFormPost post,
                                   PickedFile file, PictureUse use) {
    if (!acceptsPictureType(use, file.mediaType))
        throw core::ApiError::local(QStringLiteral("client.picture_type_invalid"));
    QCoro::Task<QByteArray> reading = readWholeFile(file.path);
    QByteArray bytes = co_await std::move(reading);
    QCoro::Task<core::AttachmentUploadSession> uploading =
        uploadFile(std::move(openSession), std::move(post),
                   UploadSource{file.name, file.mediaType, std::move(bytes)});
    const core::AttachmentUploadSession session = co_await std::move(uploading);
    co_return session.objectKey;
}

} // namespace parlevo::chat
