#pragma once

#include "client/chat/attachments/AttachmentUpload.h"
#include "client/chat/serversettings/SettingsRules.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::chat {

// A chosen picture through the one upload routine (its own session, then the
// storage form); the stored object's key, for the request that completes it.
// A file of a type the use does not take fails before anything is sent.
// Failures are ApiErrors, so that each caller shows its own text.
QCoro::Task<QString> uploadPicture(UploadSessionOpener openSession, StorageFormPost post,
                                   PickedFile file, PictureUse use);

} // namespace parlevo::chat
