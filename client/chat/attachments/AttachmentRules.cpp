/*
 * Decides which offered files may join a message and supplies the wording around them. Staging
 * filters a batch against the size and count limits, and its rejected count is what the toast text
 * is built from. The media type and size helpers work on their arguments alone, so no state is
 * kept between calls.
 */
#include "client/chat/attachments/AttachmentRules.h"

#include <QHash>

#include <algorithm>

namespace parlevo::chat {

StagingResult stageFiles(const QList<OfferedFile>& offered, int alreadyStaged) {
    StagingResult result;
    int free = std::max(0, kMaxStagedFiles - alreadyStaged);
    for (const OfferedFile& file : offered) {
        // A file that fails takes no place, so a later one can still fit. With 3 already staged, 2
        // places are free: four valid files give 2 staged and 2 rejected.
        const bool fits = !file.name.trimmed().isEmpty() && file.sizeBytes > 0 &&
                          file.sizeBytes <= kMaxFileBytes && free > 0;
        if (!fits) {
            ++result.rejected;
            continue;
        }
        result.staged.append(file);
        --free;
    }
    return result;
}

std::optional<QString> rejectionText(int rejected) {
    if (rejected <= 0)
        return std::nullopt;
    if (rejected == 1)
        return QStringLiteral("Bir dosya eklenemedi. Dosya başına sınır 25 MB.");
    return QString::number(rejected) +
           QStringLiteral(" dosya eklenemedi. Dosya başına sınır 25 MB.");
}

QString mediaTypeOf(const QString& fileName, const QString& reportedType) {
    if (!reportedType.isEmpty())
        return reportedType;
    static const QHash<QString, QString> byExtension{
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
    };
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Only the last dot counts: "scan.v2.PDF" gives "pdf". A name without a dot gives an empty
    // extension, which misses the table and falls to the default.
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    return byExtension.value(extension, QStringLiteral("application/octet-stream"));
}

QString sizeText(qint64 bytes) {
    constexpr qint64 kKilo = 1024;
    if (bytes < kKilo)
        return QString::number(bytes) + QStringLiteral(" B");
    // 1536 bytes give 1536 / 1024, shown as "1.5 KB"; exactly 1024 already shows as "1.0 KB".
    if (bytes < kKilo * kKilo)
        return QString::number(double(bytes) / kKilo, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (kKilo * kKilo), 'f', 1) + QStringLiteral(" MB");
}

} // namespace parlevo::chat
