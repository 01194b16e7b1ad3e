/*
 * Carries out three client commands: opening a link, downloading to a chosen path and posting a
 * file to a form. Each one first checks its input and returns a failure outcome before any dialog,
 * worker or request is started. The rest runs as a coroutine that waits for the dialog, the
 * network reply or a pool thread without blocking its caller. registerWith ties the commands to
 * their names and unpacks the JSON arguments for them.
 */
#include "host/NativeCommands.h"

#include "host/CommandRouter.h"
#include "host/FileNames.h"
#include "host/MultipartForm.h"
#include "host/UrlRules.h"
#include "host/platform/SaveDialog.h"
#include "host/platform/UrlOpener.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>
#include <qcoronetworkreply.h>

#include <memory>

namespace parlevo::host {

namespace msg = native_messages;

QString native_messages::uploadFailedWithStatus(int status) {
    return QStringLiteral("Dosya yüklenemedi (%1).").arg(status);
}

namespace {

bool isSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

// Zero stands for "no HTTP answer at all", for example when the host could not be reached. Callers
// test for it before they read the number as a status.
int httpStatus(const QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // A short write counts as failure. The flush is part of the result because write() may only
    // fill QFile's buffer, and a full disk would then show up after success was reported.
    return file.write(bytes) == bytes.size() && file.flush();
}

// One client per transfer: the platform defaults (system proxy, redirects,
// certificate and host-name checks) and no overall time limit.
std::unique_ptr<QNetworkAccessManager> makeTransferClient() {
    auto client = std::make_unique<QNetworkAccessManager>();
    // Redirects may go from http to https but not from https down to http.
    client->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Zero turns the transfer timeout off, so a large file on a slow line is not cut short.
    client->setTransferTimeout(0);
    return client;
}

} // namespace

// Runs on a pool thread when called from openExternalUrl, so it reports through its return value
// and touches nothing but the opener.
std::optional<QString> openUrlInDefaultBrowser(UrlOpener& opener, const QString& url) {
    if (!opener.openDetached(url)) {
        return msg::kBrowserStart;
    }
    return std::nullopt;
}

NativeCommands::NativeCommands(UrlOpener& opener, SaveDialog& dialog)
    : m_opener(opener)
    , m_dialog(dialog) {}

// Parameters are taken by value here and in the other commands: the coroutine frame keeps its own
// copies, while a reference could dangle once the caller has gone on after the first suspension.
QCoro::Task<CommandOutcome> NativeCommands::openExternalUrl(QString url) {
    const auto parsed = parseAbsoluteUrl(url);
    if (!parsed) {
        co_return CommandOutcome::failure(msg::kInvalidLink);
    }
    if (!isHttpUrl(*parsed)) {
        co_return CommandOutcome::failure(msg::kLinkScheme);
    }
    std::optional<QString> error;
    try {
        // What is opened is the parsed URL written out again, not the text the client sent.
        // std::ref is needed because run() copies its arguments; the opener must therefore outlive
        // the worker's call.
        error = co_await QtConcurrent::run(openUrlInDefaultBrowser, std::ref(m_opener),
                                           serializeUrl(*parsed));
    } catch (...) {
        co_return CommandOutcome::failure(msg::kLinkTask);
    }
    if (error) {
        co_return CommandOutcome::failure(*error);
    }
    co_return CommandOutcome::success();
}

QCoro::Task<CommandOutcome> NativeCommands::downloadAttachmentToPath(QString url,
                                                                     QString fileName) {
    const auto parsed = parseAbsoluteUrl(url);
    if (!parsed) {
        co_return CommandOutcome::failure(msg::kInvalidFileLink);
    }
    if (!isHttpUrl(*parsed)) {
        co_return CommandOutcome::failure(msg::kFileScheme);
    }

    std::optional<QString> path;
    try {
        // The client's file name is only a suggestion and passes through sanitizeFileName before
        // the dialog sees it.
        path = co_await m_dialog.askSavePath(sanitizeFileName(fileName));
    } catch (...) {
        co_return CommandOutcome::failure(msg::kSaveDialog);
    }
    // A cancelled dialog never touches the network.
    if (!path) {
        // Cancelling is no error: the outcome is a success without a path, which is how a caller
        // can tell it from a saved file.
        co_return CommandOutcome::success();
    }

    // The client is declared before the reply so that the reply is destroyed first. Qt makes the
    // reply a child of its manager, and in the other order the manager would delete it and the
    // unique_ptr would delete it again.
    auto client = makeTransferClient();
    std::unique_ptr<QNetworkReply> reply(client->get(QNetworkRequest(*parsed)));
    co_await reply.get();

    const int status = httpStatus(*reply);
    // An error status such as 403 ends here. Status 0 goes on to the error check below, where it
    // gives kDownloadFailed, while a 200 whose connection then broke gives kDownloadBody.
    if (status != 0 && !isSuccessStatus(status)) {
        co_return CommandOutcome::failure(msg::kDownloadFailed);
    }
    if (reply->error() != QNetworkReply::NoError) {
        // A success status followed by an error means the body broke off.
        co_return CommandOutcome::failure(status != 0 ? msg::kDownloadBody : msg::kDownloadFailed);
    }
    const QByteArray body = reply->readAll();
    // The whole body is in memory by now, so the reply can go before the disk write starts.
    reply.reset();

    bool written = false;
    try {
        // Path and bytes are copied into the task, so the worker shares no mutable state with this
        // coroutine. An exception from it is treated like a failed write.
        written = co_await QtConcurrent::run(writeWholeFile, *path, body);
    } catch (...) {
        written = false;
    }
    if (!written) {
        co_return CommandOutcome::failure(msg::kDiskWrite);
    }
    co_return CommandOutcome::success(targetPathToString(QFile::encodeName(*path)));
}

QCoro::Task<CommandOutcome>
NativeCommands::uploadPresignedPost(QString url, QList<QPair<QString, QString>> fields,
                                    QString fileName, QByteArray fileBytes,
                                    UploadProgress progress) {
    const auto parsed = parseAbsoluteUrl(url);
    if (!parsed) {
        co_return CommandOutcome::failure(msg::kInvalidUploadLink);
    }
    if (!isHttpUrl(*parsed)) {
        co_return CommandOutcome::failure(msg::kUploadScheme);
    }
    // Checked before a client exists, since the value becomes a header of the file part. It is not
    // removed from the fields, so it is also sent as a text part.
    const auto contentType = uploadContentType(fields);
    if (contentType && !isValidMediaType(*contentType)) {
        co_return CommandOutcome::failure(msg::kUploadContentType);
    }

    auto client = makeTransferClient();
    auto* form = buildUploadForm(fields, fileName, fileBytes, contentType, nullptr);
    std::unique_ptr<QNetworkReply> reply(client->post(QNetworkRequest(*parsed), form));
    // The form has to live as long as the request reads from it. The reply does not exist until
    // post() returns, so the form starts without a parent and is handed over here, to be deleted
    // along with the reply.
    form->setParent(reply.get());
    if (progress) {
        // Qt closes a transfer with a (0, 0) report, which says nothing.
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [progress](qint64 sent, qint64 total) {
                             if (total > 0) {
                                 progress(sent, total);
                             }
                         });
    }
    co_await reply.get();

    const int status = httpStatus(*reply);
    // From here the status alone picks the outcome: 0 means no answer came, 204 is a success, 413
    // and 404 have sentences of their own, and another status such as 403 is put into the general
    // sentence as its number.
    if (status == 0) {
        co_return CommandOutcome::failure(msg::kUploadConnection);
    }
    if (isSuccessStatus(status)) {
        co_return CommandOutcome::success();
    }
    if (status == 413) {
        co_return CommandOutcome::failure(msg::kUploadTooLarge);
    }
    if (status == 404) {
        co_return CommandOutcome::failure(msg::kUploadNotReady);
    }
    co_return CommandOutcome::failure(msg::uploadFailedWithStatus(status));
}

// The handlers capture this, so the object must outlive the router's use of them. The argument
// names declared here must match the keys read in the lambdas: a missing key would read as an
// empty string.
void NativeCommands::registerWith(CommandRouter& router) {
    router.add(QStringLiteral("open_external_url"), {{QStringLiteral("url"), ArgumentType::String}},
               [this](QJsonObject args) { return openExternalUrl(args[u"url"].toString()); });
    router.add(QStringLiteral("download_attachment_to_path"),
               {{QStringLiteral("url"), ArgumentType::String},
                {QStringLiteral("fileName"), ArgumentType::String}},
               [this](QJsonObject args) {
                   return downloadAttachmentToPath(args[u"url"].toString(),
                                                   args[u"fileName"].toString());
               });
    router.add(QStringLiteral("upload_presigned_post"),
               {{QStringLiteral("url"), ArgumentType::String},
                {QStringLiteral("fields"), ArgumentType::StringMap},
                {QStringLiteral("fileName"), ArgumentType::String},
                {QStringLiteral("fileBytes"), ArgumentType::ByteArray}},
               [this](QJsonObject args) {
                   QList<QPair<QString, QString>> fields;
                   const QJsonObject object = args[u"fields"].toObject();
                   // A JSON object holds a key once, so fields that arrive this way have no
                   // duplicates. No progress callback is passed on this route.
                   for (auto it = object.begin(); it != object.end(); ++it) {
                       fields.append({it.key(), it.value().toString()});
                   }
                   return uploadPresignedPost(args[u"url"].toString(), std::move(fields),
                                              args[u"fileName"].toString(),
                                              bytesFromJson(args[u"fileBytes"]));
               });
}

} // namespace parlevo::host
