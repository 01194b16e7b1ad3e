#pragma once

#include "client/core/records/MessageRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace parlevo::chat {

// At most this many files go with one message, each at most 25 MiB.
inline constexpr int kMaxStagedFiles = 5;
inline constexpr qint64 kMaxFileBytes = 26'214'400;

// A file offered to the composer (from the chooser, a drop or a paste).
struct OfferedFile {
    QString path;
    QString name;
    qint64 sizeBytes = 0;
    // As the platform reports it; may be empty.
    QString mediaType;
    bool operator==(const OfferedFile&) const = default;
};

// Which offered files are staged, in order, and how many were turned away:
// a blank name, an empty or too large file, or no free place left.
struct StagingResult {
    QList<OfferedFile> staged;
    int rejected = 0;
};
StagingResult stageFiles(const QList<OfferedFile>& offered, int alreadyStaged);

// The one toast for turned-away files: fixed Turkish text, as the service's
// other clients show it; none when nothing was turned away.
std::optional<QString> rejectionText(int rejected);

// The media type sent for a file: the reported one, else from the name's
// extension (any case), else application/octet-stream.
QString mediaTypeOf(const QString& fileName, const QString& reportedType);

// "1023 B", "1.5 KB", "5.0 MB".
QString sizeText(qint64 bytes);

} // namespace parlevo::chat
