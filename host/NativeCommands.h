#pragma once

#include "host/CommandOutcome.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <qcorotask.h>

#include <functional>

namespace parlevo::host {

class CommandRouter;
class SaveDialog;
class UrlOpener;

// The failure sentences the client shows (or maps) as they are.
namespace native_messages {
inline const QString kInvalidLink = QStringLiteral("Geçersiz bağlantı.");
inline const QString kLinkScheme =
    QStringLiteral("Yalnızca http veya https bağlantıları açılabilir.");
inline const QString kBrowserStart = QStringLiteral("Varsayılan tarayıcı başlatılamadı.");
inline const QString kLinkTask = QStringLiteral("Bağlantı açılamadı.");
inline const QString kInvalidFileLink = QStringLiteral("Geçersiz dosya bağlantısı.");
inline const QString kFileScheme =
    QStringLiteral("Yalnızca http veya https dosyaları indirilebilir.");
inline const QString kSaveDialog = QStringLiteral("Kaydetme penceresi açılamadı.");
inline const QString kTransferClient = QStringLiteral("Yükleme istemcisi hazırlanamadı.");
inline const QString kDownloadFailed = QStringLiteral("Dosya indirilemedi.");
inline const QString kDownloadBody = QStringLiteral("Dosya verisi okunamadı.");
inline const QString kDiskWrite = QStringLiteral("Dosya diske yazılamadı.");
inline const QString kInvalidUploadLink = QStringLiteral("Geçersiz yükleme bağlantısı.");
inline const QString kUploadScheme =
    QStringLiteral("Yalnızca http veya https yükleme bağlantıları desteklenir.");
inline const QString kUploadContentType = QStringLiteral("Dosya türü yükleme isteğine eklenemedi.");
inline const QString kUploadConnection =
    QStringLiteral("Dosya depolama servisine güvenli bağlantı kurulamadı.");
inline const QString kUploadTooLarge = QStringLiteral("Dosya boyutu izin verilen sınırı aşıyor.");
inline const QString kUploadNotReady = QStringLiteral("Dosya depolama alanı hazır değil.");
QString uploadFailedWithStatus(int status);
} // namespace native_messages

// Starts the opener with the URL; nothing on success, else the failure text.
std::optional<QString> openUrlInDefaultBrowser(UrlOpener& opener, const QString& url);

// Opening links in the default browser, saving attachments where the user
// chooses and posting files to pre-signed storage forms. Commands share
// nothing, so any number may run at once; blocking steps run off the UI
// thread.
class NativeCommands {
public:
    // Bytes of the request sent so far and its total, as they go out.
    using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

    NativeCommands(UrlOpener& opener, SaveDialog& dialog);

    QCoro::Task<CommandOutcome> openExternalUrl(QString url);
    QCoro::Task<CommandOutcome> downloadAttachmentToPath(QString url, QString fileName);
    QCoro::Task<CommandOutcome> uploadPresignedPost(QString url,
                                                    QList<QPair<QString, QString>> fields,
                                                    QString fileName, QByteArray fileBytes,
                                                    UploadProgress progress = {});

    void registerWith(CommandRouter& router);

private:
    UrlOpener& m_opener;
    SaveDialog& m_dialog;
};

} // namespace parlevo::host
