#include "client/desktop/DesktopHost.h"
#include "host/CommandRouter.h"
#include "host/HostDesktop.h"
#include "host/NativeCommands.h"
#include "host/platform/SaveDialog.h"
#include "host/platform/UrlOpener.h"
#include "host/platform/linux/ProcessUrlOpener.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

#include <stdexcept>

using namespace parlevo::host;
namespace msg = parlevo::host::native_messages;

namespace {

// Records the URL even when told to fail, so a test can see the exact text that reached the
// opener.
class FakeOpener : public UrlOpener {
public:
    bool openDetached(const QString& url) override {
        opened.append(url);
        return starts;
    }
    QStringList opened;
    bool starts = true;
};

class FakeSaveDialog : public SaveDialog {
public:
    // The name is recorded before the failure, so a crashing dialog still counts as asked. Thrown
    // inside a coroutine, the exception is kept in the task and surfaces where the caller awaits
    // it.
    QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName) override {
        suggested.append(suggestedName);
        if (fails) {
            throw std::runtime_error("dialog crashed");
        }
        co_return answer;
    }
    QStringList suggested;
    // Empty means the user cancelled, which is also the state init restores.
    std::optional<QString> answer;
    bool fails = false;
};

// Holds copies, because the request object is valid only while its handler runs.
struct RecordedUpload {
    QByteArray contentType;
    QByteArray body;
};

// One multipart part: its header lines and its content.
struct Part {
    QList<QByteArray> headers;
    QByteArray content;
};

// Cuts a recorded body into parts by the boundary named in its content type. With boundary B, the
// body "--B", CRLF, "H", two CRLFs, "hi", CRLF, "--B--" gives one part with header "H" and content
// "hi". The closing delimiter must be present, since it is what ends the loop.
QList<Part> splitMultipart(const RecordedUpload& upload) {
    // The boundary may be written with or without quotes; the capture leaves them out.
    const auto match = QRegularExpression("boundary=\"?([^\";]+)\"?")
                           .match(QString::fromLatin1(upload.contentType));
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    QList<Part> parts;
    qsizetype pos = upload.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes straight after a delimiter mark the end of the whole body, not another part.
        if (upload.body.mid(pos, 2) == "--") {
            break;
        }
        pos += 2; // CRLF after the delimiter
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for together
        // with it and stays out of the content.
        const qsizetype next = upload.body.indexOf("\r\n" + delimiter, pos);
        const QByteArray raw = upload.body.mid(pos, next - pos);
        // The first blank line ends the headers. Later ones are content, so binary data holding
        // the same four bytes stays whole.
        const qsizetype split = raw.indexOf("\r\n\r\n");
        Part part;
        part.headers = raw.left(split).split('\n');
        // Splitting at the line feed leaves a carriage return on the header lines; trimming
        // removes it so they can be compared exactly.
        for (auto& h : part.headers) {
            h = h.trimmed();
        }
        part.content = raw.mid(split + 4);
        parts.append(part);
        // Skips just the CRLF, so the position rests on the next delimiter, as the top of the loop
        // expects.
        pos = next + 2;
    }
    return parts;
}

// The host's failure text for an upload, or nothing when it succeeded.
QCoro::Task<std::optional<QString>> uploadFailure(QCoro::Task<> upload) {
    // HostDesktop reports a refused upload by throwing, while NativeCommands returns an outcome;
    // this brings the thrown form back to a comparable value.
    try {
        co_await std::move(upload);
    } catch (const parlevo::desktop::HostCommandError& error) {
        co_return error.message;
    }
    co_return std::nullopt;
}

} // namespace

class TestNativeCommands : public QObject {
    Q_OBJECT

    QHttpServer server;
    QString origin;
    // Counts requests that reach the file route, whatever the reply, so zero proves that no
    // download was tried there.
    int downloads = 0;
    QList<RecordedUpload> uploads;
    FakeOpener opener;
    FakeSaveDialog dialog;
    // Declared after the opener and the dialog it is built with, so it is destroyed before them.
    std::unique_ptr<NativeCommands> commands;
    QTemporaryDir dir;

    // Waiting runs the event loop, which the server needs as well: it lives in this thread and
    // could not answer during a plain blocking call.
    CommandOutcome download(const QString& url, const QString& name = "report.pdf") {
        return QCoro::waitFor(commands->downloadAttachmentToPath(url, name));
    }
    CommandOutcome upload(const QString& url, QList<QPair<QString, QString>> fields,
                          const QString& name = "photo.png", const QByteArray& bytes = "PNG") {
        return QCoro::waitFor(commands->uploadPresignedPost(url, std::move(fields), name, bytes));
    }

private slots:
    void initTestCase() {
        // The last path segment picks the reply: report.pdf gives a document, broken gives 500 and
        // other names give 404.
        server.route("/files/<arg>", [this](const QString& name) {
            ++downloads;
            if (name == "report.pdf") {
                return QHttpServerResponse("application/pdf", QByteArray("%PDF-1.7 bytes"));
            }
            if (name == "broken") {
                return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
            }
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        });
        // The path names the status to reply with, so /upload/413 answers 413. The request is
        // stored first, which makes refused uploads visible too.
        server.route("/upload/<arg>", [this](int status, const QHttpServerRequest& request) {
            uploads.append({request.value("Content-Type"), request.body()});
            return QHttpServerResponse(QHttpServerResponder::StatusCode(status));
        });
        // Without a port argument the system picks a free one, so parallel runs do not collide;
        // zero means that listening failed.
        const quint16 port = server.listen(QHostAddress::LocalHost);
        QVERIFY(port != 0);
        origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
        commands = std::make_unique<NativeCommands>(opener, dialog);
        QVERIFY(dir.isValid());
    }

    // Runs before every test function and every data row. Without it, checks such as "exactly one
    // upload" would also count earlier rows, since the server and the fakes are shared.
    void init() {
        downloads = 0;
        uploads.clear();
        opener.opened.clear();
        opener.starts = true;
        dialog.suggested.clear();
        dialog.answer.reset();
        dialog.fails = false;
    }

    void opensOnlyWebLinks_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("failure");
        // Scheme and host are lowered and the space is encoded as %20, so the opener receives the
        // normalised form, not the text as typed.
        QTest::newRow("normalised") << "HTTPS://Example.COM/a b"
                                    << "https://example.com/a%20b"
                                    << "";
        QTest::newRow("mail") << "mailto:a@b.c"
                              << "" << msg::kLinkScheme;
        QTest::newRow("script") << "javascript:alert(1)"
                                << "" << msg::kLinkScheme;
        // Without a scheme the text is not a full link, so it gets the invalid-link message rather
        // than the one about schemes.
        QTest::newRow("relative") << "/x"
                                  << "" << msg::kInvalidLink;
    }
    void opensOnlyWebLinks() {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        QFETCH(QString, failure);
        const auto outcome = QCoro::waitFor(commands->openExternalUrl(url));
        // A successful outcome has an empty message, so one column serves both results. The
        // opener's list is checked as well, to show that a refused link never reached it.
        QCOMPARE(outcome.message(), failure);
        QCOMPARE(opener.opened, opened.isEmpty() ? QStringList{} : QStringList{opened});
        if (outcome.ok()) {
            QVERIFY(outcome.value().isNull());
        }
    }

    void reportsAnOpenerThatCannotStart() {
        // The link is valid, so the failure can come only from the opener's answer.
        opener.starts = false;
        QCOMPARE(QCoro::waitFor(commands->openExternalUrl("https://x.org")).message(),
                 msg::kBrowserStart);
    }

    void processOpenerPassesTheUrlAsOneArgument() {
        const QString script = dir.filePath("opener.sh");
        const QString record = dir.filePath("opened.txt");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script writes its argument count and its first argument. The '%s' markers are left
        // alone by arg(), which replaces only numbered places such as %1.
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1'\n")
                       .arg(record)
                       .toUtf8());
        // Closing flushes the script and gives up the write handle; Linux refuses to run a file
        // that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        ProcessUrlOpener real(script);
        // The semicolon, ampersand and $(id) would each mean something to a shell. The record "1|"
        // followed by the unchanged URL shows that none of them was interpreted.
        QVERIFY(real.openDetached("https://x.org/a;b&c=$(id)"));
        // The detached process runs on its own time. The shell creates the file before printf
        // fills it, so existence alone is not enough.
        QTRY_VERIFY(QFile::exists(record) && QFile(record).size() > 0);
        QFile out(record);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("1|https://x.org/a;b&c=$(id)"));

        // A program that does not exist must give false rather than a silent success.
        QVERIFY(!ProcessUrlOpener(dir.filePath("no-such-opener")).openDetached("https://x.org"));
    }

    void downloadsToTheChosenPath() {
        const QString path = dir.filePath("saved.pdf");
        dialog.answer = path;
        // The name is cleaned before the dialog sees it: the outer spaces go, and the colon and
        // question mark become underscores. The result carries the path the dialog chose, not the
        // suggestion.
        const auto outcome = download(origin + "/files/report.pdf", " q3: plan?.pdf ");
        QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
        QCOMPARE(outcome.value().toString(), path);
        QCOMPARE(dialog.suggested, QStringList{"q3_ plan_.pdf"});
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("%PDF-1.7 bytes"));
    }

    void refusedOrCancelledDownloadsNeverTouchTheNetwork_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("relative url") << "/files/report.pdf" << msg::kInvalidFileLink << 0;
        QTest::newRow("ftp") << "ftp://example.com/f" << msg::kFileScheme << 0;
        // The "@" is replaced by the server's origin in the test. The fake dialog has no answer
        // here, so it acts as a cancel: a success with a null value, not a failure.
        QTest::newRow("cancelled") << "@/files/report.pdf"
                                   << "" << 1;
    }
    void refusedOrCancelledDownloadsNeverTouchTheNetwork() {
        QFETCH(QString, url);
        QFETCH(QString, failure);
        QFETCH(int, dialogs);
        const auto outcome = download(url.replace('@', origin));
        QCOMPARE(outcome.message(), failure);
        if (outcome.ok()) {
            QVERIFY(outcome.value().isNull());
        }
        // The dialog count fixes the order of the checks: a bad link is refused before the user is
        // asked, while a cancel comes after one question.
        QCOMPARE(dialog.suggested.size(), dialogs);
        QCOMPARE(downloads, 0);
    }

    void failedDownloadsWriteNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("failure");
        QTest::newRow("404") << "/files/gone"
                             << "a.bin" << msg::kDownloadFailed;
        QTest::newRow("500") << "/files/broken"
                             << "b.bin" << msg::kDownloadFailed;
        // The server answers this one properly; it is the missing folder that makes writing fail,
        // hence a different message from the rows above.
        QTest::newRow("unwritable") << "/files/report.pdf"
                                    << "no-such-dir/c.bin" << msg::kDiskWrite;
    }
    void failedDownloadsWriteNothing() {
        QFETCH(QString, path);
        QFETCH(QString, chosen);
        QFETCH(QString, failure);
        dialog.answer = dir.filePath(chosen);
        QCOMPARE(download(origin + path).message(), failure);
        // An error reply must not leave an empty or partial file at the path the user chose.
        QVERIFY(!QFile::exists(*dialog.answer));
    }

    void aFailingDialogIsReported() {
        // The dialog's exception must come back as an ordinary failed outcome, and before any
        // request is made.
        dialog.fails = true;
        QCOMPARE(download(origin + "/files/report.pdf").message(), msg::kSaveDialog);
        QCOMPARE(downloads, 0);
    }

    void unreachableDownloadFails() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        // Listening and closing again yields a port that was free a moment ago, so connecting to
        // it should be refused at once.
        closed.close();
        // Without an answer the download would end as a cancel and never try to connect.
        dialog.answer = dir.filePath("never.bin");
        QCOMPARE(download(QStringLiteral("http://127.0.0.1:%1/x").arg(port)).message(),
                 msg::kDownloadFailed);
    }

    void uploadStatusesMapToMessages_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure");
        QTest::newRow("200") << 200 << "";
        QTest::newRow("201") << 201 << "";
        QTest::newRow("204") << 204 << "";
        // 413 and 404 have texts of their own; the other failing statuses share one text that
        // carries the number.
        QTest::newRow("413") << 413 << msg::kUploadTooLarge;
        QTest::newRow("404") << 404 << msg::kUploadNotReady;
        QTest::newRow("403") << 403 << "Dosya yüklenemedi (403).";
        QTest::newRow("500") << 500 << "Dosya yüklenemedi (500).";
    }
    void uploadStatusesMapToMessages() {
        QFETCH(int, status);
        QFETCH(QString, failure);
        const auto outcome = upload(origin + "/upload/" + QString::number(status), {});
        QCOMPARE(outcome.message(), failure);
        // One stored request shows that the outcome comes from the server's reply and that a
        // failing status is not retried.
        QCOMPARE(uploads.size(), 1);
    }

    void uploadSendsFieldsFirstAndTheFileLast() {
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end.
        const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\xff", 10);
        const auto outcome = upload(
            origin + "/upload/204",
            {{"key", "uploads/1/photo.png"}, {"policy", "eyJ4Ijp9"}, {"content-type", "image/png"}},
            "ekran \"görüntüsü\".png", bytes);
        QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads[0].contentType.startsWith("multipart/form-data; boundary="));
        const auto parts = splitMultipart(uploads[0]);
        // Three fields and the file make four parts.
        QCOMPARE(parts.size(), 4);
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            // A single header line means that a plain field carries no content type of its own.
            QCOMPARE(parts[i].headers.size(), 1);
            names.append(QString::fromUtf8(parts[i].headers[0]));
        }
        // The order among the fields is left open by sorting; what counts is that the file comes
        // after them.
        names.sort();
        QCOMPARE(names, (QStringList{"Content-Disposition: form-data; name=\"content-type\"",
                                     "Content-Disposition: form-data; name=\"key\"",
                                     "Content-Disposition: form-data; name=\"policy\""}));
        const Part& file = parts.last();
        // Quotes in the name become %22, since a bare one would end the quoted value, while other
        // letters travel as plain UTF-8.
        QVERIFY(file.headers.contains(
            QString::fromUtf8("Content-Disposition: form-data; name=\"file\"; filename=\"ekran "
                              "%22görüntüsü%22.png\"")
                .toUtf8()));
        // The type is taken from the "content-type" field, which is itself still sent as a field.
        QVERIFY(file.headers.contains("Content-Type: image/png"));
        QCOMPARE(file.content, bytes);
    }

    void uploadContentTypeChoice_data() {
        // Names and values alternate in one flat list, which the test joins into pairs again.
        QTest::addColumn<QStringList>("fieldPairs");
        QTest::addColumn<QByteArray>("typeHeader"); // empty: no type on the file part
        QTest::newRow("lower-case key")
            << QStringList{"content-type", "text/plain"} << QByteArray("Content-Type: text/plain");
        QTest::newRow("both spellings: Content-Type wins")
            << QStringList{"content-type", "text/plain", "Content-Type", "image/jpeg"}
            << QByteArray("Content-Type: image/jpeg");
        QTest::newRow("none") << QStringList{"key", "k"} << QByteArray();
    }
    void uploadContentTypeChoice() {
        QFETCH(QStringList, fieldPairs);
        QFETCH(QByteArray, typeHeader);
        QList<QPair<QString, QString>> fields;
        for (qsizetype i = 0; i + 1 < fieldPairs.size(); i += 2) {
            fields.append({fieldPairs[i], fieldPairs[i + 1]});
        }
        QVERIFY(upload(origin + "/upload/201", fields).ok());
        // Copied by value, because the list returned by splitMultipart is gone after this
        // statement.
        const Part file = splitMultipart(uploads.last()).last();
        const auto typeLines =
            std::count_if(file.headers.begin(), file.headers.end(),
                          [](const QByteArray& h) { return h.startsWith("Content-Type:"); });
        // Counting catches a doubled header, which a mere search for the expected line would miss
        // when both spellings are given.
        QCOMPARE(typeLines, typeHeader.isEmpty() ? 0 : 1);
        if (!typeHeader.isEmpty()) {
            QVERIFY(file.headers.contains(typeHeader));
        }
    }

    void refusedUploadsSendNothing_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("failure");
        QTest::newRow("relative") << "/upload/204"
                                  << "" << msg::kInvalidUploadLink;
        QTest::newRow("scheme") << "file:///tmp/x"
                                << "" << msg::kUploadScheme;
        QTest::newRow("bad type") << "@/upload/204"
                                  << "not a type" << msg::kUploadContentType;
        // Put into a header as it stands, the line break would start a second header line, so the
        // value is refused as a content type.
        QTest::newRow("injected type") << "@/upload/204"
                                       << "image/png\r\nX-A: b" << msg::kUploadContentType;
    }
    void refusedUploadsSendNothing() {
        QFETCH(QString, url);
        QFETCH(QString, contentType);
        QFETCH(QString, failure);
        QList<QPair<QString, QString>> fields;
        if (!contentType.isEmpty()) {
            fields.append({"Content-Type", contentType});
        }
        QCOMPARE(upload(url.replace('@', origin), fields).message(), failure);
        // The rows with a bad type point at a working route that would answer 204, so an empty
        // list proves the check comes before sending.
        QCOMPARE(uploads.size(), 0);
    }

    void unreachableUploadReportsTheConnection() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // No status exists when the connection itself fails, so this has its own message instead
        // of the text with a number.
        QCOMPARE(upload(QStringLiteral("http://127.0.0.1:%1/u").arg(port), {}).message(),
                 msg::kUploadConnection);
    }

    // The client's upload path hands the bytes over as they are: straight to
    // the native routine, which reports the transfer's progress, or, for a
    // host built without it, through the command with its JSON arguments.
    void hostUploadsWithoutJsonArguments_data() {
        QTest::addColumn<bool>("direct");
        QTest::newRow("direct") << true;
        QTest::newRow("through the command") << false;
    }
    void hostUploadsWithoutJsonArguments() {
        QFETCH(bool, direct);
        CommandRouter router;
        commands->registerWith(router);
        HostDesktop desktop(router, {}, {.native = direct ? commands.get() : nullptr});
        QByteArray bytes(300 * 1024, 'x');
        bytes[0] = '\xff';
        QList<QPair<qint64, qint64>> progress;
        const auto record = [&progress](qint64 sent, qint64 total) {
            progress.append({sent, total});
        };
        QCOMPARE(QCoro::waitFor(uploadFailure(desktop.uploadPresignedPost(
                     origin + "/upload/201", {{"key", "k"}}, "big.bin", bytes, record))),
                 std::nullopt);
        QCOMPARE(splitMultipart(uploads.last()).last().content, bytes);
        if (direct) {
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.last().first, progress.last().second);
            QVERIFY(progress.last().second > bytes.size());
        } else {
            QVERIFY(progress.isEmpty());
        }
        QCOMPARE(QCoro::waitFor(uploadFailure(desktop.uploadPresignedPost(
                     origin + "/upload/413", {}, "a.txt", "x", record))),
                 std::optional<QString>(msg::kUploadTooLarge));
    }

    void routerRunsTheCommandsWithCheckedArguments() {
        CommandRouter router;
        commands->registerWith(router);
        const QJsonObject args{{"url", origin + "/upload/201"},
                               {"fields", QJsonObject{{"key", "k"}}},
                               {"fileName", "a.txt"},
                               {"fileBytes", QJsonArray{104, 105}}};
        const auto outcome = QCoro::waitFor(router.invoke("upload_presigned_post", args));
        QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
        QCOMPARE(splitMultipart(uploads.last()).last().content, QByteArray("hi"));

        QJsonObject missing = args;
        missing.remove("fileBytes");
        const auto refused = QCoro::waitFor(router.invoke("upload_presigned_post", missing));
        QCOMPARE(int(refused.failure()->kind), int(CommandFailure::Kind::InvalidArguments));
        // Still one: the call with the missing argument was stopped before the upload began.
        QCOMPARE(uploads.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNativeCommands)
#include "tst_host_nativecommands.moc"
