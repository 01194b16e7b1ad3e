#include "client/chat/ServerStore.h"
#include "client/chat/attachments/MessageFiles.h"
#include "client/chat/attachments/StagedFiles.h"
#include "client/chat/messageactions/PanelTexts.h"
#include "client/chat/messageactions/PinsPanel.h"
#include "client/chat/messageactions/ReportDialog.h"
#include "client/chat/messageactions/SearchPanel.h"
#include "client/chat/reactions/CustomEmojiModel.h"
#include "client/chat/reactions/ReactionController.h"
#include "client/chat/reactions/ReactionDetails.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/settings/SettingsFile.h"
#include "client/core/settings/SettingsStore.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <vector>

using namespace parlevo;
using chat::StagedFiles;

namespace {

// Opens once: a fake's answer waits for it.
class Gate : public QObject {
    Q_OBJECT
signals:
    // The signal is not remembered: one emitted before waitFor listens is lost, so a gate may be
    // opened only once the request holding it has been made.
    void opened();
};

// The gates of the answers held back, in call order.
struct Holds {
    // Off by default, so fakes that ask for a gate answer without waiting until a test switches
    // this on. It is read when the request is made; switching it off later does not release gates
    // handed out before.
    bool holding = false;
    // Gate is a QObject and cannot be moved, so the vector holds pointers, and a gate keeps its
    // address while the vector grows. Opened gates stay in the list, which keeps each index equal
    // to the number of the held call.
    std::vector<std::unique_ptr<Gate>> gates;

    // Returns null when nothing is to be held, which waitFor takes as "do not wait". Otherwise
    // each call adds a gate: the first held request gets index 0, the second index 1.
    QPointer<Gate> next() {
        if (!holding)
            return nullptr;
        gates.push_back(std::make_unique<Gate>());
        return gates.back().get();
    }
    // With at, an index without a gate throws instead of being undefined behaviour, so opening a
    // gate for a request that was never made shows up in the test.
    void open(std::size_t index) { emit gates.at(index)->opened(); }
};

// Takes the pointer by value, so the coroutine keeps its own copy after the caller's is gone. A
// null gate ends it at once without suspending on a signal.
QCoro::Task<> waitFor(QPointer<Gate> gate) {
    if (gate) {
        auto opening = qCoro(gate.data(), &Gate::opened);
        co_await std::move(opening);
    }
}

// A fake request's answer: after its gate (if any), the failure or the value.
template <typename T>
QCoro::Task<T> later(QPointer<Gate> gate, std::optional<core::ApiError> failure, T value) {
    // The gate, the failure and the value are parameters taken by value and so live in the
    // coroutine frame; the fake's own locals are gone long before a held gate opens.
    QCoro::Task<> waiting = waitFor(gate);
    co_await std::move(waiting);
    // The failure was chosen when the request was made, so flipping a test's fails flag while the
    // gate is shut does not change this answer. Thrown here, it reaches whoever awaits the task,
    // not the code that called the fake.
    if (failure)
        throw *failure;
    co_return value;
}

// The counterpart of later for requests whose success carries no value; later cannot serve them
// because a parameter cannot have type void.
QCoro::Task<> laterDone(QPointer<Gate> gate, std::optional<core::ApiError> failure) {
    QCoro::Task<> waiting = waitFor(gate);
    co_await std::move(waiting);
    if (failure)
        throw *failure;
}

// Goes through the same response parsing as a JSON error body would. The message "service text"
// differs from the texts the tests expect, so a result that showed it instead of the catalogue
// text would be noticed.
core::ApiError serviceError(int status, const QString& code) {
    return core::ApiError::fromResponse(
        status, QJsonDocument(QJsonObject{{"code", code}, {"message", "service text"}}).toJson());
}

// Texts in English and toasts that stay until read.
struct Texts {
    // Members are built in declaration order and destroyed in reverse: the folder must exist
    // before settings takes a path in it, and settings must exist before the localizer takes it.
    QTemporaryDir folder;
    core::SettingsStore settings{
        std::make_shared<core::SettingsFile>(folder.filePath(QStringLiteral("s.json")))};
    // The language callback answers "en" whatever the machine is set to, so the texts do not
    // depend on where the tests run.
    core::Localizer localizer{core::MessageCatalogue::fromAssets(), settings,
                              [] { return std::optional<QString>(QStringLiteral("en")); },
                              [] {
                                  return QDateTime::currentDateTimeUtc();
                              }};
    // The scheduler drops the callback it is given, so no timer runs to take a toast away and a
    // test can still read it after waiting for other things.
    core::ToastStore toasts{[](std::chrono::milliseconds, QObject*, std::function<void()>) {
    }};

    // Expected texts are looked up with the same localizer the tested object uses, so such a
    // comparison checks which key and parameters were chosen, not the wording in the catalogue.
    QString t(const char* key, const QVariantMap& parameters = {}) const {
        return localizer.translate(QString::fromLatin1(key), parameters);
    }
    // "type: text" of the newest toast; empty without one.
    QString lastToast() const {
        const auto& all = toasts.toasts();
        return all.isEmpty() ? QString()
                             : all.last().type + QStringLiteral(": ") + all.last().message;
    }
};

// The message belongs to channel c1, so a store has to be filled under that id. Author u1 is shown
// as Ada and any other id as Grace; the creation time is fixed so that formatted times can be
// compared.
core::Message message(const QString& id, const QString& author = QStringLiteral("u2"),
                      const QString& content = QStringLiteral("hello")) {
    core::Message m;
    m.id = id;
    m.channelId = QStringLiteral("c1");
    m.authorId = author;
    m.authorDisplayName = author == u"u1" ? QStringLiteral("Ada") : QStringLiteral("Grace");
    m.content = content;
    m.createdAt = QStringLiteral("2024-03-13T12:05:00Z");
    return m;
}

// The emoji text serves as key and as unicodeEmoji, so a test can name a pill by the emoji itself.
core::MessageReaction group(const QString& key, int count, bool mine) {
    core::MessageReaction reaction;
    reaction.key = key;
    reaction.unicodeEmoji = key;
    reaction.count = count;
    reaction.reactedByCurrentUser = mine;
    return reaction;
}

// Reactions as "key:count" with a "*" for the user's own, in order.
QString shown(const QList<core::MessageReaction>& reactions) {
    // A group of 2 with the user's own and a group of 1 without it give "key:2* key:1". No
    // reactions give an empty text, which is how tests recognise that the last pill has gone.
    QStringList out;
    for (const core::MessageReaction& r : reactions)
        out.append(r.key + u':' + QString::number(r.count) + (r.reactedByCurrentUser ? "*" : ""));
    return out.join(u' ');
}

// Reads column 0 and turns the value into text. Roles with another type, such as flags, addresses
// and statuses, are read through data directly where the type matters.
QString role(const QAbstractItemModel& model, int row, int role) {
    return model.data(model.index(row, 0), role).toString();
}

// The tester watches the model's signals and turns broken model rules, such as row changes without
// the matching signals, into test failures. The model is its parent, so it lives as long as the
// model and needs no delete.
void attachTester(QAbstractItemModel* model) {
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 model);
}

} // namespace

class TestExtras : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;

    // Opening with WriteOnly empties an existing file, so a name can be written again for the next
    // data row. The file is closed and flushed when the local object goes, before the caller uses
    // the address. If it cannot be opened, an empty address comes back.
    QUrl writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

private slots:
    // Files come from the chooser or a drop as local addresses; what does
    // not fit is turned away with one toast, and nothing changes while a
    // send runs.
    void stagesLocalFiles() {
        Texts texts;
        StagedFiles files({texts.toasts, texts.localizer}, m_files.filePath("pasted"));
        attachTester(&files);
        // The bytes are no real PNG and the suffix is in upper case, yet the file must count as an
        // image below: the name decides, not the content, and its case does not matter.
        const QUrl photo = writeFile("photo.PNG", "png bytes");
        // 1536 bytes are 1.5 times 1024, which gives the "1.5 KB" expected below.
        const QUrl notes = writeFile("notes.txt", QByteArray(1536, 'x'));
        const QUrl empty = writeFile("empty.txt", {});
        // Two of the four are refused, the empty file and the web address; the good ones in the
        // same call are still staged, so the count is 2.
        files.addUrls({photo, notes, empty, QUrl("https://example.com/x.png")});
        QCOMPARE(files.count(), 2);
        QCOMPARE(texts.lastToast(), "error: Bir dosya eklenemedi. Dosya başına sınır 25 MB.");
        QCOMPARE(role(files, 0, StagedFiles::FileNameRole), "photo.PNG");
        QVERIFY(files.data(files.index(0), StagedFiles::IsImageRole).toBool());
        QCOMPARE(files.data(files.index(0), StagedFiles::PreviewUrlRole).toUrl(), photo);
        QCOMPARE(role(files, 1, StagedFiles::SizeTextRole), "1.5 KB");
        // Only images have a preview address; other files answer with an empty one.
        QVERIFY(files.data(files.index(1), StagedFiles::PreviewUrlRole).toUrl().isEmpty());
        QCOMPARE(role(files, 1, StagedFiles::StatusTextRole), QString());

        // Two files are staged and four more offered, which would make six; the list stops at 5
        // and turns the last away with the same toast. The same photo three times gives three
        // chips, as repeated files are not merged.
        files.addUrls({photo, photo, photo, notes});
        QCOMPARE(files.count(), 5);
        QVERIFY(!files.canAttach());
        QCOMPARE(texts.lastToast(), "error: Bir dosya eklenemedi. Dosya başına sınır 25 MB.");

        // A locked list ignores remove, so the count stays at 5. The lock stands for a running
        // send, which must not lose a file under it.
        files.setLocked(true);
        const QString first = role(files, 0, StagedFiles::IdRole);
        files.remove(first);
        QCOMPARE(files.count(), 5);
        files.setLocked(false);
        // The same id works once the lock is off: 5 becomes 4, and with a place free canAttach is
        // true again.
        files.remove(first);
        QCOMPARE(files.count(), 4);
        QVERIFY(files.canAttach());
    }

    // A pasted image becomes a PNG file of its own, gone with its chip.
    void pastedImagesAreTemporaryFiles() {
        Texts texts;
        StagedFiles files({texts.toasts, texts.localizer}, m_files.filePath("pasted"));
        // A null image is refused with false and leaves no chip behind.
        QVERIFY(!files.addImage(QImage()));
        // Width and height differ, so reading the size back would reveal swapped sides as well as
        // a file that was not fully written.
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(files.addImage(image));
        QCOMPARE(files.count(), 1);
        // The path is read while the chip exists; after remove there is no row left to ask, but
        // the test still has to look for the file.
        const QString path =
            files.data(files.index(0), StagedFiles::PreviewUrlRole).toUrl().toLocalFile();
        QVERIFY(role(files, 0, StagedFiles::FileNameRole).endsWith(".png"));
        QCOMPARE(QImage(path).size(), QSize(4, 3));
        // Removing the chip must delete the file it was saved to, since that file was made for the
        // chip alone.
        files.remove(role(files, 0, StagedFiles::IdRole));
        QVERIFY(!QFile::exists(path));
    }

    // The overlay follows a count of file drags rather than a flag, because a second enter can
    // come before the leave that belongs to the first.
    void dropOverlayCountsFileDrags() {
        Texts texts;
        StagedFiles files({texts.toasts, texts.localizer}, m_files.filePath("pasted"));
        // The argument tells whether the drag carries files; a drag without them does not count.
        files.dragEnter(false);
        QVERIFY(!files.isDropActive());
        // Two enters make 2 and one leave makes 1, so the overlay stays; a plain flag would
        // already have hidden it. The second leave brings the count to 0.
        files.dragEnter(true);
        files.dragEnter(true);
        files.dragLeave();
        QVERIFY(files.isDropActive());
        files.dragLeave();
        // One leave more than there were enters must still leave the overlay inactive.
        files.dragLeave();
        QVERIFY(!files.isDropActive());
        files.dragEnter(true);
        // A drop ends the drag without a dragLeave, so drop itself has to clear the overlay
        // besides staging the files.
        files.drop({writeFile("dropped.bin", "x")});
        QVERIFY(!files.isDropActive());
        QCOMPARE(files.count(), 1);
    }

    // Uploads run in order and stop at the first failure, which its chip
    // shows; the next attempt reuses what is stored already.
    void uploadsInOrderAndReusesStoredFiles_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("failureStatus"); // 0: the storage form fails
        QTest::addColumn<QString>("failureCode");
        QTest::addColumn<QString>("chipError"); // a catalogue key, or the text
        QTest::newRow("storage form") << "b.pdf" << 0 << ""
                                      << "chat.uploadFailed";
        // A failure whose code has its own catalogue text shows that text instead of the general
        // upload failure.
        QTest::newRow("service code text wins")
            << "b.pdf" << 429 << "messages.attachment_rate_limited"
            << "errors.api.messages.attachment_rate_limited";
        // The code has no catalogue text, so the general one is expected, not the message sent by
        // the service.
        QTest::newRow("unknown code") << "b.pdf" << 400 << "no.such_code"
                                      << "chat.uploadFailed";
    }
    void uploadsInOrderAndReusesStoredFiles() {
        QFETCH(QString, failing);
        QFETCH(int, failureStatus);
        QFETCH(QString, failureCode);
        QFETCH(QString, chipError);
        Texts texts;
        StagedFiles files({texts.toasts, texts.localizer}, m_files.filePath("pasted"));
        attachTester(&files);
        files.addUrls(
            {writeFile("a.png", "AAA"), writeFile("b.pdf", "BB"), writeFile("c.bin", "C")});
        QStringList sessions;
        QStringList posted;
        // Both fakes capture this by reference, so the same lambdas fail in the first attempt and
        // succeed in the second.
        bool fail = true;
        Holds holds;
        // Fails for rows with a status, which means before anything is posted for that file; rows
        // with status 0 get their session and fail in the post instead.
        const chat::UploadSessionOpener open = [&](core::UploadSessionRequest file) {
            // Logs name, content type and size. For "a.png" with the bytes AAA that is
            // "a.png|image/png|3".
            sessions << file.fileName + u'|' + file.contentType + u'|' + QString::number(file.size);
            std::optional<core::ApiError> failure;
            if (fail && file.fileName == failing && failureStatus != 0)
                failure = serviceError(failureStatus, failureCode);
            // The key is built from the file name, so the posted form and the final attachments
            // show whether each file was paired with its own session.
            return later(nullptr, failure,
                         core::AttachmentUploadSession{"https://storage.test/up",
                                                       {{"key", "k-" + file.fileName}},
                                                       "k-" + file.fileName,
                                                       {}});
        };
        const chat::StorageFormPost post = [&](core::AttachmentUploadSession session, QString name,
                                               QByteArray bytes, chat::UploadProgress progress) {
            posted << name + u'=' + QString::fromLatin1(bytes) + u'@' + session.fields["key"];
            // 50 of 200 bytes are a quarter, hence the 25 read from ProgressRole. It is reported
            // before the gate, so the value is there to be read while the post is held.
            if (progress)
                progress(50, 200);
            std::optional<core::ApiError> failure;
            if (fail && name == failing && failureStatus == 0)
                failure = core::ApiError::local("client.storage_upload_failed");
            return laterDone(holds.next(), failure);
        };

        // Holds the post of the first file, so that its chip can be looked at in the middle of the
        // upload.
        holds.holding = true;
        QCoro::Task<StagedFiles::UploadOutcome> first = files.upload(open, post);
        // One gate means one post under way: the second file waits until the first is stored.
        QTRY_COMPARE(holds.gates.size(), std::size_t(1));
        QCOMPARE(files.data(files.index(0), StagedFiles::StatusRole).value<StagedFiles::Status>(),
                 StagedFiles::Status::Uploading);
        QCOMPARE(role(files, 0, StagedFiles::StatusTextRole),
                 " - " + texts.t("chat.attachment.uploading"));
        QCOMPARE(files.data(files.index(0), StagedFiles::ProgressRole).toInt(), 25);
        // Switched off before the gate opens, because the posts that follow run as soon as the
        // first ends. If they were held too, nobody would open their gates and the wait below
        // would not end.
        holds.holding = false;
        holds.open(0);
        const StagedFiles::UploadOutcome failed = QCoro::waitFor(std::move(first));
        // A value with a dot is a catalogue key and is translated; one without is compared as it
        // stands.
        const QString error = chipError.contains(u'.') ? texts.t(qPrintable(chipError)) : chipError;
        QCOMPARE(failed.failure, std::optional<QString>(error));
        QCOMPARE(role(files, 0, StagedFiles::StatusTextRole),
                 " - " + texts.t("chat.attachment.ready"));
        // The second file carries the error while the first stays ready. The third has no status
        // text at all, which shows that the run ended before reaching it.
        QCOMPARE(role(files, 1, StagedFiles::StatusTextRole), " - " + error);
        QCOMPARE(role(files, 1, StagedFiles::ErrorRole), error);
        QCOMPARE(role(files, 2, StagedFiles::StatusTextRole), QString());
        QCOMPARE(sessions.first(), "a.png|image/png|3");

        // On the second attempt a.png must open no session and make no post; only the failed file
        // and the one never tried go through, in chip order.
        fail = false;
        sessions.clear();
        posted.clear();
        const StagedFiles::UploadOutcome sent = QCoro::waitFor(files.upload(open, post));
        QCOMPARE(sent.failure, std::nullopt);
        QCOMPARE(sessions,
                 (QStringList{"b.pdf|application/pdf|2", "c.bin|application/octet-stream|1"}));
        QCOMPARE(posted, (QStringList{"b.pdf=BB@k-b.pdf", "c.bin=C@k-c.bin"}));
        // The key of a.png comes from the first attempt, the other two from the second, and the
        // order is that of the chips, not of the uploads.
        QList<core::DraftAttachment> expected{
            {"k-a.png", "a.png"}, {"k-b.pdf", "b.pdf"}, {"k-c.bin", "c.bin"}};
        QCOMPARE(sent.attachments, expected);
    }

    // Saving: a fresh address, then the host; each ending has its toast,
    // a cancelled dialog none.
    void savingAttachments_data() {
        QTest::addColumn<int>("accessStatus"); // 0: the address comes
        QTest::addColumn<int>("kind");         // SaveOutcome::Kind, or -1: the host fails
        QTest::addColumn<QString>("toast");
        using Kind = desktop::DesktopBridge::SaveOutcome::Kind;
        QTest::newRow("saved") << 0 << int(Kind::Saved) << "success: chat.fileSaved";
        // An empty toast column means that no toast may appear.
        QTest::newRow("cancelled") << 0 << int(Kind::Cancelled) << "";
        QTest::newRow("browser download")
            << 0 << int(Kind::DownloadStarted) << "success: chat.downloadStarted";
        QTest::newRow("host failure") << 0 << -1 << "error: chat.fileSaveFailed";
        // The kind in this row is never used: without an address the host is not asked to save.
        QTest::newRow("address failure")
            << 404 << int(Kind::Saved) << "error: errors.api.messages.message_not_found";
    }
    void savingAttachments() {
        QFETCH(int, accessStatus);
        QFETCH(int, kind);
        QFETCH(QString, toast);
        Texts texts;
        QStringList saved;
        Holds holds;
        chat::MessageFiles files(
            {[&](QString channelId, QString messageId, QString attachmentId) {
                 std::optional<core::ApiError> failure;
                 if (accessStatus)
                     failure = serviceError(accessStatus, "messages.message_not_found");
                 return later(holds.next(), failure,
                              core::AttachmentAccess{"https://cdn.test/" + channelId + u'/' +
                                                         messageId + u'/' + attachmentId,
                                                     {}});
             },
             [&](QString url, QString name) {
                 // Logged only when the host is reached, so an address failure must leave the list
                 // empty.
                 saved << url + u'>' + name;
                 using Outcome = desktop::DesktopBridge::SaveOutcome;
                 if (kind < 0)
                     return []() -> QCoro::Task<Outcome> {
                         throw desktop::HostCommandError("Dosya indirilemedi.");
                         // Never reached, but it makes the lambda a coroutine. Without it the
                         // exception would leave the call itself instead of the awaited task,
                         // which is where a host failure is to be met.
                         co_return {};
                     }();
                 return later<Outcome>(nullptr, std::nullopt,
                                       Outcome{Outcome::Kind(kind), "/home/ada/r.pdf"});
             },
             true, texts.toasts, texts.localizer});
        files.setChannel(QStringLiteral("c1"));
        QSignalSpy saving(&files, &chat::MessageFiles::savingChanged);
        holds.holding = true;
        QCoro::Task<bool> save = files.saveFile("m1", "a1", "r.pdf");
        // While the address request is held, the attachment is listed as being saved.
        QCOMPARE(files.savingIds(), QStringList{"a1"});
        // A second save of the same attachment during the first is refused with false. It must not
        // ask for an address either: that request would be held at a second gate which is never
        // opened, and this wait would not end.
        QVERIFY(!QCoro::waitFor(files.saveFile("m1", "a1", "r.pdf")));
        holds.open(0);
        QCoro::waitFor(std::move(save));
        QVERIFY(files.savingIds().isEmpty());
        // One change when the id is added and one when it is removed; the refused second save adds
        // none. The count is the same for success, cancel and failure, so every ending has to
        // release the id.
        QCOMPARE(saving.count(), 2);
        QCOMPARE(saved,
                 accessStatus ? QStringList() : QStringList{"https://cdn.test/c1/m1/a1>r.pdf"});
        // Splits the row's text into type and key. In "success: chat.fileSaved" the colon is at 7,
        // so left(9) keeps "success: " and mid(9) is the key to translate.
        const qsizetype colon = toast.indexOf(u':');
        QCOMPARE(texts.lastToast(),
                 toast.isEmpty()
                     ? QString()
                     : toast.left(colon + 2) + texts.t(qPrintable(toast.mid(colon + 2))));
    }

    // A tile's address: the stored one until the access address comes,
    // kept when the request fails; a tile gone first takes no answer.
    void tileAddresses() {
        Texts texts;
        Holds holds;
        bool fails = false;
        chat::MessageFiles files(
            {[&](QString, QString, QString attachmentId) {
                 std::optional<core::ApiError> failure;
                 if (fails)
                     failure = core::ApiError::network();
                 return later(
                     holds.next(), failure,
                     core::AttachmentAccess{"https://cdn.test/signed/" + attachmentId, {}});
             },
             {},
             false,
             texts.toasts,
             texts.localizer});
        // The flag passed as false here decides the label: saving is then offered as a download.
        QCOMPARE(files.saveLabelKey(), "common.download");
        files.setChannel(QStringLiteral("c1"));
        holds.holding = true;
        // The caller owns the returned address object. It is usable at once: it shows the stored
        // address and reports that it is resolving until the answer comes.
        std::unique_ptr<chat::AttachmentAddress> tile(files.address("m1", "a1", "https://s/a1"));
        QCOMPARE(tile->url(), "https://s/a1");
        QVERIFY(tile->isResolving());
        holds.open(0);
        QTRY_VERIFY(!tile->isResolving());
        QCOMPARE(tile->url(), "https://cdn.test/signed/a1");

        // Set before the next call, since the fake reads it when the request is made, not when the
        // gate opens.
        fails = true;
        tile.reset(files.address("m1", "a2", "https://s/a2"));
        holds.open(1);
        // A failed request also ends the resolving state; otherwise the tile would stay in it
        // while showing its stored address.
        QTRY_VERIFY(!tile->isResolving());
        QCOMPARE(tile->url(), "https://s/a2");

        tile.reset(files.address("m1", "a3", "https://s/a3"));
        // Destroys the tile while its request is still held, so the answer arrives for an object
        // that no longer exists.
        tile.reset();
        holds.open(2);
        // Lets work queued by the late answer run, so that a use of the destroyed tile would
        // happen inside this test.
        QCoreApplication::processEvents();
        // fails is still set, so the answers for a2 and a3 were both failures; neither may raise a
        // toast, since a tile can simply keep its stored address.
        QVERIFY(texts.toasts.toasts().isEmpty());
    }

    // Own reactions: a pill the user used is taken back, another joined;
    // the answer's list wins, else the list is worked out here.
    void togglesOwnReactions_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("after");
        // Start: 👍 2 (mine), 🔥 1 (mine).
        QTest::newRow("take back, no answer") << "👍" << false << "remove 👍"
                                              << "👍:1 🔥:1*";
        // Taking back the last reaction brings 1 to 0, and a group of 0 is dropped instead of
        // being shown.
        QTest::newRow("last one, no answer: the pill goes") << "🔥" << false << "remove 🔥"
                                                            << "👍:2*";
        // A new emoji goes to the end with count 1 and the user's mark; the other pills keep their
        // places.
        QTest::newRow("join, no answer") << "🎉" << false << "add 🎉"
                                         << "👍:2* 🔥:1* 🎉:1*";
        // The answer holds one group with count 7, which no local sum would give. The whole list
        // is replaced, so the two pills from the start are gone.
        QTest::newRow("answer wins") << "🎉" << true << "add 🎉"
                                     << "🎉:7*";
    }
    void togglesOwnReactions() {
        QFETCH(QString, key);
        QFETCH(bool, answered);
        QFETCH(QString, request);
        QFETCH(QString, after);
        Texts texts;
        chat::MessageStore store;
        core::Message m = message("m1");
        m.reactions = {group("👍", 2, true), group("🔥", 1, true)};
        store.setMessages("c1", {m}, false, std::nullopt);
        QStringList requests;
        // An answer without a list is a success too; it leaves the controller to work out the new
        // counts from the message in the store.
        const core::ReactionsAnswer answer =
            answered ? core::ReactionsAnswer(QList{group("🎉", 7, true)}) : std::nullopt;
        chat::ReactionEndpoints endpoints;
        // The fake reads unicodeEmoji without a check, so it serves Unicode keys only.
        endpoints.add = [&](QString, QString, core::ReactionKey k) {
            requests << "add " + *k.unicodeEmoji;
            return later(nullptr, std::nullopt, answer);
        };
        endpoints.remove = [&](QString, QString, core::ReactionKey k) {
            requests << "remove " + *k.unicodeEmoji;
            return later(nullptr, std::nullopt, answer);
        };
        chat::ReactionController reactions(endpoints, {store, texts.toasts, texts.localizer});
        reactions.setTimeline(QStringLiteral("c1"), QStringLiteral("s1"));
        // Before any rights are set, toggle answers false and sends nothing; the single logged
        // request further down comes from the second call.
        QVERIFY(!QCoro::waitFor(reactions.toggle("m1", core::ReactionKey::unicode(key))));
        // The first right allows reacting, the second managing the reactions of others; toggling
        // one's own needs only the first.
        reactions.setRights(true, false);
        QVERIFY(QCoro::waitFor(reactions.toggle("m1", core::ReactionKey::unicode(key))));
        QCOMPARE(requests, QStringList{request});
        QCOMPARE(shown(store.message("c1", "m1")->reactions), after);
    }

    // While one emoji's request runs its pill waits; a failure is told once
    // and leaves the reactions as they were.
    void busyPillsAndFailures() {
        Texts texts;
        chat::MessageStore store;
        core::Message m = message("m1");
        m.reactions = {group("👍", 1, false)};
        store.setMessages("c1", {m}, false, std::nullopt);
        Holds holds;
        // The code has no catalogue text, so the toast falls back to the general text for a
        // reaction that could not be applied.
        std::optional<core::ApiError> failure = serviceError(500, "no.such_code");
        chat::ReactionEndpoints endpoints;
        endpoints.add = [&](QString, QString, core::ReactionKey) {
            return later<core::ReactionsAnswer>(holds.next(), failure, std::nullopt);
        };
        chat::ReactionController reactions(endpoints, {store, texts.toasts, texts.localizer});
        reactions.setTimeline(QStringLiteral("c1"), QStringLiteral("s1"));
        reactions.setRights(true, false);
        holds.holding = true;
        reactions.togglePill("m1", "👍");
        QCOMPARE(reactions.busyPills(), QStringList{reactions.pillId("m1", "👍")});
        // A second click on a busy pill is ignored, so there is still one gate and one request.
        reactions.togglePill("m1", "👍");
        QCOMPARE(holds.gates.size(), std::size_t(1));
        holds.open(0);
        // The pill has to be released after a failure as well, or it could not be clicked again.
        QTRY_VERIFY(reactions.busyPills().isEmpty());
        QCOMPARE(texts.lastToast(), "error: " + texts.t("chat.reactionApplyFailed"));
        QCOMPARE(texts.toasts.toasts().size(), 1);
        // The count is still 1 without the user's mark: a failed request leaves no trace in the
        // store.
        QCOMPARE(shown(store.message("c1", "m1")->reactions), "👍:1");
    }

    // The picker's custom emoji load once per source; a failure shows none
    // and is tried again at the next opening.
    void pickerCustomEmoji() {
        QStringList loads;
        bool fails = true;
        chat::CustomEmojiModel emoji([&](QString source) {
            loads << source;
            std::optional<core::ApiError> failure;
            // Read on each load, so the same model sees a failure first and a list later.
            if (fails)
                failure = core::ApiError::network();
            core::ServerEmoji parrot{"e1", "parrot", "https://cdn/p.gif", true, false, {}};
            core::ServerEmoji wave{"e2", "wave", "https://cdn/w.gif", false, true, "Studio"};
            return later(nullptr, failure, QList{parrot, wave});
        });
        attachTester(&emoji);
        // Without a source there is nothing to ask for, so load must not call the fake.
        emoji.load();
        QVERIFY(loads.isEmpty());
        emoji.setSource(QStringLiteral("s1"));
        QCoro::waitFor(emoji.loadOnce());
        QVERIFY(emoji.isEmpty());
        fails = false;
        // The failed load does not count as done, so this call asks again and succeeds; the next
        // finds the list loaded and asks nothing. Three calls therefore make two requests.
        QCoro::waitFor(emoji.loadOnce());
        QCoro::waitFor(emoji.loadOnce());
        QCOMPARE(loads, (QStringList{"s1", "s1"}));
        QCOMPARE(emoji.count(), 2);
        QCOMPARE(role(emoji, 0, chat::CustomEmojiModel::TitleRole), "parrot");
        // An emoji that names a source server gets that name after its own; the parrot has none
        // and shows only its own.
        QCOMPARE(role(emoji, 1, chat::CustomEmojiModel::TitleRole), "wave • Studio");
        QCOMPARE(role(emoji, 1, chat::CustomEmojiModel::SourceServerNameRole), "Studio");
        // A new source empties the list at once, so emoji of the old one are not offered while the
        // new ones load, and loadOnce asks again.
        emoji.setSource(QStringLiteral("s2"));
        QCOMPARE(emoji.count(), 0);
        QCoro::waitFor(emoji.loadOnce());
        QCOMPARE(loads.last(), "s2");
    }

    // The details dialog: channels remove one's own row always, others'
    // with the manage right, and clear everything with it; conversations
    // offer neither.
    void reactionDetails_data() {
        QTest::addColumn<bool>("channel");
        QTest::addColumn<bool>("manage");
        // The first digit is for the user's own row, the second for Grace's: "10" means that only
        // the own reaction can be removed.
        QTest::addColumn<QString>("removable"); // per row: 1 or 0
        QTest::addColumn<bool>("clears");
        QTest::newRow("channel member") << true << false << "10" << false;
        QTest::newRow("channel moderator") << true << true << "11" << true;
        QTest::newRow("conversation") << false << false << "00" << false;
    }
    void reactionDetails() {
        QFETCH(bool, channel);
        QFETCH(bool, manage);
        QFETCH(QString, removable);
        QFETCH(bool, clears);
        Texts texts;
        chat::MessageStore store;
        core::Message m = message("m1");
        m.reactions = {group("👍", 2, true)};
        store.setMessages("c1", {m}, false, std::nullopt);
        QStringList requests;
        bool detailsFail = true;
        chat::ReactionEndpoints endpoints;
        endpoints.details = [&](QString, QString messageId, core::ReactionKey key) {
            requests << "details " + messageId + u' ' + *key.unicodeEmoji;
            std::optional<core::ApiError> failure;
            if (detailsFail)
                failure = core::ApiError::network();
            // The first user is marked as the current one. The second has an empty display name,
            // so the row is expected to show the user name "grace".
            core::ReactionDetail detail{"👍", core::ReactionKind::Unicode, "👍", {}, {}};
            detail.users = {{"u1", "ada", "Ada", {}, true}, {"u2", "grace", "", {}, false}};
            return later(nullptr, failure, QList{detail});
        };
        // Answers without a list, so the new count has to be worked out from the message in the
        // store.
        endpoints.remove = [&](QString, QString, core::ReactionKey) {
            requests << "remove own";
            return later<core::ReactionsAnswer>(nullptr, std::nullopt, std::nullopt);
        };
        // A conversation leaves both endpoints unset, and the dialog must then offer neither row
        // removal nor clearing.
        if (channel) {
            endpoints.removeUser = [&](QString, QString, QString userId, core::ReactionKey) {
                requests << "remove " + userId;
                // The answer leaves one reaction, the user's own; the count checked after the own
                // removal builds on it.
                return later(nullptr, std::nullopt,
                             core::ReactionsAnswer(QList{group("👍", 1, true)}));
            };
            endpoints.clearAll = [&](QString, QString) {
                requests << "clear";
                return laterDone(nullptr, std::nullopt);
            };
        }
        chat::ReactionController reactions(endpoints, {store, texts.toasts, texts.localizer});
        // The dialog model belongs to the controller, so the reference is good only as long as the
        // controller lives.
        chat::ReactionDetails& details = *reactions.details();
        attachTester(&details);
        reactions.setTimeline(QStringLiteral("c1"), std::nullopt);
        reactions.setRights(true, manage);

        reactions.showDetails("m1", "👍");
        QTRY_VERIFY(!details.isLoading());
        // A failed load is shown inside the dialog. Title and subtitle are there all the same,
        // because the emoji and its count of 2 are known from the message.
        QCOMPARE(details.error(), texts.t("errors.common.network"));
        QCOMPARE(details.title(), "👍");
        QCOMPARE(details.subtitle(), "2 tepki");
        detailsFail = false;
        // Loading again clears the error and fills the rows; the dialog need not be closed and
        // reopened.
        QCoro::waitFor(details.load());
        QCOMPARE(details.error(), QString());
        QCOMPARE(details.count(), 2);
        QCOMPARE(role(details, 1, chat::ReactionDetails::DisplayNameRole), "grace");
        QString rows;
        for (int row = 0; row < details.count(); ++row)
            rows += details.data(details.index(row), chat::ReactionDetails::RemovableRole).toBool()
                        ? u'1'
                        : u'0';
        QCOMPARE(rows, removable);
        QCOMPARE(details.canClearAll(), clears);
        // Only a moderator's call succeeds and reaches the store, which then holds 👍 1 with the
        // user's mark; in the other rows the store keeps its 2.
        QCOMPARE(QCoro::waitFor(details.removeUserReaction("u2")), manage);

        requests.clear();
        QVERIFY(details.canRemoveOwn());
        QVERIFY(QCoro::waitFor(details.removeOwnReaction()));
        // Removing one's own reaction is followed by a fresh load of the details, so the rows do
        // not go on showing the old state.
        QCOMPARE(requests, (QStringList{"remove own", "details m1 👍"}));
        // A moderator's removal answered 👍 1 (the user's own), taken back now.
        QCOMPARE(shown(store.message("c1", "m1")->reactions), manage ? "" : "👍:1");
        // The fake still lists u1 among the users, so the rows alone would not give this answer;
        // the own mark is already gone from the message.
        QVERIFY(!details.canRemoveOwn());
        QCOMPARE(QCoro::waitFor(details.clearAllReactions()), clears);
        // A successful clear closes the dialog, while a refused one leaves it open.
        QCOMPARE(details.isOpen(), !clears);
    }

    void clearingReactions() {
        Texts texts;
        chat::MessageStore store;
        core::Message m = message("m1");
        m.reactions = {group("👍", 2, false)};
        store.setMessages("c1", {m}, false, std::nullopt);
        bool fails = true;
        chat::ReactionEndpoints endpoints;
        endpoints.details = [](QString, QString, core::ReactionKey) {
            return later(nullptr, std::nullopt, QList<core::ReactionDetail>());
        };
        endpoints.removeUser = [](QString, QString, QString, core::ReactionKey) {
            return later<core::ReactionsAnswer>(nullptr, std::nullopt, std::nullopt);
        };
        endpoints.clearAll = [&](QString, QString) {
            std::optional<core::ApiError> failure;
            if (fails)
                failure = serviceError(403, "messages.operation_forbidden");
            return laterDone(nullptr, failure);
        };
        chat::ReactionController reactions(endpoints, {store, texts.toasts, texts.localizer});
        reactions.setTimeline(QStringLiteral("c1"), std::nullopt);
        reactions.setRights(true, true);
        reactions.showDetails("m1", "👍");
        // A refused clear answers false, tells the service's reason in a toast and keeps the
        // dialog open for another try.
        QVERIFY(!QCoro::waitFor(reactions.details()->clearAllReactions()));
        QCOMPARE(texts.lastToast(), "error: " + texts.t("errors.api.messages.operation_forbidden"));
        QVERIFY(reactions.details()->isOpen());
        fails = false;
        QVERIFY(QCoro::waitFor(reactions.details()->clearAllReactions()));
        // clearAll returns nothing, so the controller has to empty the message's reactions in the
        // store itself.
        QVERIFY(store.message("c1", "m1")->reactions.isEmpty());
        QVERIFY(!reactions.details()->isOpen());
    }

    // Pins: the answer's message, else the change marked here; the panel
    // reloads after a pin and lists author, time and excerpt.
    void pinning_data() {
        QTest::addColumn<bool>("pin");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("pinnedAt");
        QTest::addColumn<QString>("toastKey");
        QTest::newRow("pin with the message") << true << true << "2024-01-01T00:00:00Z"
                                              << "chat.pinned";
        // The expected time is that of the clock handed to the panel below, fixed at 12:00 UTC:
        // without a message in the answer the pin is dated locally.
        QTest::newRow("pin without a body") << true << false << "2024-03-13T12:00:00.000Z"
                                            << "chat.pinned";
        QTest::newRow("unpin without a body") << false << false << ""
                                              << "chat.unpinned";
    }
    void pinning() {
        QFETCH(bool, pin);
        QFETCH(bool, answered);
        QFETCH(QString, pinnedAt);
        QFETCH(QString, toastKey);
        Texts texts;
        chat::MessageStore store;
        core::Message m = message("m1");
        // The unpin row starts from a pinned message; otherwise the empty pinnedAt at the end
        // would prove nothing.
        if (!pin)
            m.pinnedAt = QStringLiteral("2024-01-01T00:00:00Z");
        store.setMessages("c1", {m}, false, std::nullopt);
        QStringList requests;
        chat::PinsPanel::Endpoints endpoints;
        endpoints.pins = [&](QString channelId) {
            requests << "pins " + channelId;
            return later(nullptr, std::nullopt, QList<core::Message>());
        };
        // Serves both pin and unpin. The answered body carries a date in January while the panel's
        // clock stands in March, so the stored value shows which of the two was used.
        const auto change = [&](const QString& what) {
            requests << what;
            std::optional<core::Message> body;
            if (answered) {
                body = message("m1");
                body->pinnedAt = QStringLiteral("2024-01-01T00:00:00Z");
            }
            return later(nullptr, std::nullopt, body);
        };
        endpoints.pin = [&](QString, QString id) {
            return change("pin " + id);
        };
        endpoints.unpin = [&](QString, QString id) {
            return change("unpin " + id);
        };
        chat::PinsPanel pins(endpoints, {store, texts.toasts, texts.localizer, [] {
                                             return QDateTime(QDate(2024, 3, 13), QTime(12, 0),
                                                              Qt::UTC);
                                         }});
        pins.setChannel(QStringLiteral("c1"));
        // Without the right to pin, the call answers false and sends no request; the list compared
        // after toggle would otherwise hold one entry more.
        QVERIFY(!QCoro::waitFor(pins.setPinned("m1", pin)));
        pins.setCanPin(true);
        pins.toggle();
        // Waits for the load started by opening the panel, so that the requests counted below come
        // in a fixed order.
        QTRY_COMPARE(requests, QStringList{"pins c1"});
        QVERIFY(QCoro::waitFor(pins.setPinned("m1", pin)));
        QCOMPARE(store.message("c1", "m1")->pinnedAt.value_or(QString()), pinnedAt);
        QCOMPARE(texts.lastToast(), "success: " + texts.t(qPrintable(toastKey)));
        // The three are the load on opening, the pin or unpin, and the reload of the open panel
        // after it.
        QTRY_COMPARE(requests.size(), 3);
        QCOMPARE(requests.last(), "pins c1");
    }

    void pinsPanel() {
        Texts texts;
        chat::MessageStore store;
        store.setMessages("c1", {message("m1")}, false, std::nullopt);
        bool fails = true;
        core::Message long160 = message("p1", "u1", QString(160, u'x') + "  ");
        long160.pinnedAt = QStringLiteral("2024-03-13T12:05:00Z");
        core::Message long161 = message("p2", "u2", QString(161, u'y'));
        core::Message files = message("p3", "u2", "  ");
        files.attachments = {{"a1", "x.png", "u", 1, "image/png", true},
                             {"a2", "y.png", "u", 1, "image/png", true}};
        core::Message nothing = message("p4", "u2", "");
        nothing.createdAt.clear();
        core::Message mentioning =
            message("p5", "u2", "ping <@0123456789abcdef0123456789abcdef0123>");
        chat::PinsPanel::Endpoints endpoints;
        endpoints.pins = [&](QString) {
            std::optional<core::ApiError> failure;
            if (fails)
                failure = core::ApiError::network();
            return later(nullptr, failure, QList{long160, long161, files, nothing, mentioning});
        };
        chat::PinsPanel pins(endpoints, {store, texts.toasts, texts.localizer});
        pins.setMentionLabels(chat::MentionLabels({}, {}, "someone", "a role"));
        attachTester(&pins);
        pins.setChannel(QStringLiteral("c1"));
        pins.toggle();
        QTRY_VERIFY(!pins.isLoading());
        QCOMPARE(pins.error(), texts.t("errors.common.network"));
        fails = false;
        QCoro::waitFor(pins.load());
        QCOMPARE(pins.error(), QString());
        QCOMPARE(pins.count(), 5);
        QCOMPARE(role(pins, 0, chat::PinsPanel::ExcerptRole), QString(160, u'x'));
        // Mentions read as the timeline shows them, never as tokens.
        QCOMPARE(role(pins, 4, chat::PinsPanel::ExcerptRole), "ping @someone");
        QCOMPARE(role(pins, 1, chat::PinsPanel::ExcerptRole), QString(157, u'y') + "...");
        QCOMPARE(role(pins, 2, chat::PinsPanel::ExcerptRole),
                 texts.t("chat.attachmentCount", {{"count", 2}}));
        QCOMPARE(role(pins, 3, chat::PinsPanel::ExcerptRole), texts.t("chat.contentUnavailable"));
        QCOMPARE(role(pins, 0, chat::PinsPanel::AuthorNameRole), "Ada");
        QCOMPARE(role(pins, 0, chat::PinsPanel::TimeTextRole),
                 texts.localizer.formatDate(QDateTime(QDate(2024, 3, 13), QTime(12, 5), Qt::UTC),
                                            core::DateOptions{"ddMMMjjmm"}));
        QCOMPARE(role(pins, 3, chat::PinsPanel::TimeTextRole),
                 texts.t("notifications.time.justNow"));

        pins.choose("p2");
        QVERIFY(!pins.isOpen());
        QCOMPARE(store.pendingJumpTarget(),
                 std::optional(
                     chat::JumpTarget{std::nullopt, "c1", "p2", chat::JumpTarget::Source::Reply}));
        pins.toggle();
        pins.setChannel(QStringLiteral("c2"));
        QVERIFY(!pins.isOpen());
    }

    // Reports: the reason trimmed, or none; a report already held counts as
    // sent; other failures keep the dialog.
    void reports_data() {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("status"); // 0: sent
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("spaces only") << "   " << 0 << "(none)"
                                     << "success: chat.reportSent" << false;
        QTest::newRow("trimmed") << "  spam \n"
                                 << 0 << "spam"
                                 << "success: chat.reportSent" << false;
        // The fake sends this status with a code that has no catalogue text, so the status 409
        // itself marks the report as already held.
        QTest::newRow("already sent") << "" << 409 << "(none)"
                                      << "info: chat.reportAlreadySent" << false;
        QTest::newRow("refused") << "x" << 400 << "x"
                                 << "error: errors.api.messages.self_report_forbidden" << true;
        QTest::newRow("unknown failure") << "x" << 500 << "x"
                                         << "error: chat.reportFailed" << true;
    }
    void reports() {
        QFETCH(QString, reason);
        QFETCH(int, status);
        QFETCH(QString, sent);
        QFETCH(QString, toast);
        QFETCH(bool, staysOpen);
        Texts texts;
        QStringList reasons;
        chat::ReportDialog dialog(
            {[&](QString, QString messageId, std::optional<QString> why) {
                 // Writes "(none)" for a missing reason, so that it cannot be mistaken for an
                 // empty text that was sent.
                 reasons << messageId + u':' + why.value_or("(none)");
                 std::optional<core::ApiError> failure;
                 if (status == 400)
                     failure = serviceError(400, "messages.self_report_forbidden");
                 else if (status)
                     failure = serviceError(status, "no.such_code");
                 return laterDone(nullptr, failure);
             },
             [](const QString&, const QString& messageId) { return messageId != u"own"; },
             texts.toasts, texts.localizer});
        dialog.setTimeline(QStringLiteral("c1"));
        // The predicate given to the dialog rejects this id, so the dialog does not open for it.
        dialog.openFor("own");
        QVERIFY(!dialog.isOpen());
        dialog.openFor("m1");
        QVERIFY(dialog.isOpen());
        // A reason longer than 500 characters is cut when it is set, not when it is sent.
        dialog.setReason(QString(600, u'r'));
        QCOMPARE(dialog.reason().size(), 500);
        dialog.setReason(reason);
        // The result says whether the matter is settled, so it is true for a report already held
        // as well and is always the opposite of staysOpen.
        QCOMPARE(QCoro::waitFor(dialog.send()), !staysOpen);
        QCOMPARE(reasons, QStringList{"m1:" + sent});
        QCOMPARE(dialog.isOpen(), staysOpen);
        // The same split as for saved attachments: in "info: chat.reportAlreadySent" the colon is
        // at 4, so the first 6 characters are the type.
        const qsizetype colon = toast.indexOf(u':');
        QCOMPARE(texts.lastToast(),
                 toast.left(colon + 2) + texts.t(qPrintable(toast.mid(colon + 2))));
    }

    // Search asks at once for every change of at least 3 characters, shows
    // only the latest question's answer and appends further pages without
    // repeats.
    void searching() {
        Texts texts;
        chat::MessageStore store;
        chat::ServerStore servers;
        core::ServerMember zoe{"u3", "zoe", "Zoë"};
        // The fourth value is a name that takes precedence over the display name, so this member
        // is listed as "Countess".
        core::ServerMember ada{"u1", "ada", "ada", "Countess"};
        core::ServerMember bob{"u2", "bob", "Bob"};
        servers.setMembers("s1", {zoe, ada, bob});
        QStringList asked;
        Holds holds;
        QHash<QString, QJsonValue> answers;
        // Builds an entry in one of two shapes, the bare message or an object with the message and
        // an excerpt, since the parser has to accept both.
        const auto result = [](const QString& id, const QString& content,
                               const QString& excerpt = {}) {
            QJsonObject m{{"id", id},           {"channelId", "c1"},
                          {"authorId", "u1"},   {"authorDisplayName", "Ada"},
                          {"content", content}, {"createdAt", "2024-03-13T12:05:00Z"}};
            return excerpt.isEmpty()
                       ? QJsonValue(m)
                       : QJsonValue(QJsonObject{{"message", m}, {"excerpt", excerpt}});
        };
        // A bare list has no cursor, so nothing further can be loaded after it.
        answers["old"] = QJsonArray{result("o1", "old")};
        // The blank excerpt of h1 makes the panel fall back to the message content, and the entry
        // without a message is skipped: three entries give two results. The cursor h2 is what the
        // next page is asked with.
        answers["hello"] = QJsonObject{
            {"results", QJsonArray{result("h1", "say <b>hello</b>", " "), result("h2", "x"),
                                   QJsonObject{{"excerpt", "no message"}}}},
            {"nextCursor", "h2"}};
        // The second page uses other names for the list and the cursor. It repeats h2, which must
        // not appear twice, and its null cursor marks the end.
        answers["hello<h2"] = QJsonObject{
            {"messages", QJsonArray{result("h2", "again"), result("h3", QString(181, u'z'))}},
            {"beforeMessageId", QJsonValue::Null}};
        answers["hello@u2"] = QJsonArray{};
        chat::SearchPanel search({[&](QString channelId, QString q, std::optional<QString> author,
                                      std::optional<QString> before) {
                                      // The key joins the question, "@" with the author and "<"
                                      // with the cursor, so "hello<h2" is the second page for
                                      // hello. The page is looked up and parsed when the question
                                      // is asked, so each question in this test needs an entry in
                                      // answers.
                                      const QString key = q + (author ? "@" + *author : "") +
                                                          (before ? "<" + *before : "");
                                      asked << channelId + u':' + key;
                                      return later(holds.next(), std::nullopt,
                                                   *core::SearchPage::fromJson(answers.value(key)));
                                  },
                                  store, servers, texts.toasts, texts.localizer});
        attachTester(&search);
        search.setChannel(QStringLiteral("c1"), QStringLiteral("s1"));
        QStringList labels;
        for (const QVariant& author : search.authors())
            labels << author.toMap().value("label").toString();
        // After the entry for all users, the order follows ada, bob, zoe and not the labels, by
        // which Bob would come before Countess.
        QCOMPARE(labels, (QStringList{texts.t("chat.search.allUsers"), "Countess", "Bob", "Zoë"}));

        // Two characters open the panel and mark the question as too short, but ask nothing.
        search.setQuery("ol");
        QVERIFY(search.isOpen());
        QVERIFY(search.isTooShort());
        QVERIFY(asked.isEmpty());
        holds.holding = true;
        // Spaces around the question are trimmed before it is compared, so " old" after " old " is
        // no change and asks nothing. Three settings make two requests: gate 0 for old and gate 1
        // for hello.
        search.setQuery(" old ");
        search.setQuery(" old");
        search.setQuery("hello");
        QCOMPARE(asked, (QStringList{"c1:old", "c1:hello"}));
        QVERIFY(search.isLoading());
        // The newer question is answered first. The answer to old arrives after it and must be
        // dropped, or the count would be 1 instead of 2.
        holds.open(1);
        QTRY_VERIFY(!search.isLoading());
        holds.open(0);
        QCoreApplication::processEvents();
        QCOMPARE(search.count(), 2);
        QCOMPARE(role(search, 0, chat::SearchPanel::MessageIdRole), "h1");
        QCOMPARE(role(search, 0, chat::SearchPanel::ExcerptRole), "say <b>hello</b>");
        // The tags inside the message are escaped and shown as text; only the bold around the
        // found word is real markup.
        QCOMPARE(role(search, 0, chat::SearchPanel::ExcerptMarkupRole),
                 "say &lt;b&gt;<b>hello</b>&lt;/b&gt;");
        QVERIFY(search.canLoadMore());

        // The next questions answer at once, since the test no longer opens gates for them.
        holds.holding = false;
        QCoro::waitFor(search.loadMorePage());
        QCOMPARE(asked.last(), "c1:hello<h2");
        // The second page brings h2 and h3; h2 is known already, so 2 results become 3.
        QCOMPARE(search.count(), 3);
        // The limit is 180 here: 181 characters are cut to 177 plus three dots.
        QCOMPARE(role(search, 2, chat::SearchPanel::ExcerptRole), QString(177, u'z') + "...");
        QVERIFY(!search.canLoadMore());

        // A change of author repeats the current question at once, starting again from the first
        // page; the empty answer replaces the earlier results.
        search.setAuthorId("u2");
        QTRY_COMPARE(asked.last(), "c1:hello@u2");
        QTRY_VERIFY(!search.isLoading());
        QCOMPARE(search.count(), 0);

        // Dropping the author may ask for hello once more, but the question set right after it is
        // the latest, so its single result is the one that stays.
        search.setAuthorId({});
        search.setQuery("old");
        QTRY_COMPARE(search.count(), 1);
        QVERIFY(!search.canLoadMore());
        // Choosing a result clears the question, closes the panel and leaves the jump target in
        // the store, as choosing a pin does.
        search.choose("o1");
        QCOMPARE(search.query(), QString());
        QVERIFY(!search.isOpen());
        QCOMPARE(store.pendingJumpTarget()->messageId, "o1");
    }

    void queryHighlights_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("markup");
        // The question is split into words that are matched separately, so neither their order nor
        // their case matters, and the text keeps its own case.
        QTest::newRow("words in any case") << "Hello big World"
                                           << "world hello"
                                           << "<b>Hello</b> big <b>World</b>";
        // The first word covers positions 0 to 2 and the second 1 to 3; they are joined into one
        // range, as nested or broken bold tags would result otherwise.
        QTest::newRow("overlaps joined") << "abcd"
                                         << "abc bcd"
                                         << "<b>abcd</b>";
        // Matches are found in the raw text and escaped afterwards. Searching the escaped text
        // would also hit the ampersands that escaping adds.
        QTest::newRow("markup escaped") << "a<i>&b"
                                        << "&"
                                        << "a&lt;i&gt;<b>&amp;</b>b";
        QTest::newRow("no match") << "abc"
                                  << "zzz"
                                  << "abc";
    }
    void queryHighlights() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, markup);
        QCOMPARE(chat::highlightedMarkup(text, chat::queryMatches(text, query)), markup);
    }
};

// Creates the application object whose event loop the coroutines, signals and QTRY macros depend
// on. The moc output is included after it because Gate and TestExtras declare Q_OBJECT in a source
// file rather than a header.
QTEST_MAIN(TestExtras)
#include "tst_chat_extras.moc"
