#include "client/chat/attachments/AttachmentUpload.h"
#include "client/chat/attachments/MessageFiles.h"
#include "client/chat/attachments/StagedFiles.h"
#include "client/chat/chatview/ChannelChat.h"
#include "client/chat/linkpreview/LinkPreviewResolver.h"
#include "client/chat/messageactions/PinsPanel.h"
#include "client/chat/messageactions/ReportDialog.h"
#include "client/chat/messageactions/SearchPanel.h"
#include "client/chat/reactions/CustomEmojiModel.h"
#include "client/chat/reactions/ReactionController.h"
#include "client/chat/reactions/ReactionDetails.h"
#include "client/chat/servers/ReadStateStore.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/ServerApi.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/desktop/DesktopBridge.h"
#include "client/desktop/ExternalLinkStore.h"
#include "tests/client/chat/ChatSession.h"

#include <QBuffer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

using namespace parlevo;

namespace {

const QString kStudio = QStringLiteral("Parlevo Studio");
const QString kChannel = QStringLiteral("releases");

// Dereferences the workspace and its chat unchecked, so the session must have come through sign-in
// and still own its workspace.
chat::ChannelChat& chatOf(const test::ChatSession& session) {
    return *session.workspace->chat();
}

chat::MessageStore& storeOf(const test::ChatSession& session) {
    return session.client->chat->messages();
}

// The loaded message with this content, or null.
const core::Message* find(const test::ChatSession& session, const QString& content) {
    // Looks only in the channel the session's chat has open. Rows are scanned from 0 and the first
    // exact match wins, so each test needs a text that no earlier message in the channel carries.
    // The pointer leads into the store itself, so look the message up again after a wait rather
    // than keeping it.
    const chat::MessageStore& store = storeOf(session);
    const QString channelId = chatOf(session).channelIdText();
    for (int row = 0; row < store.count(channelId); ++row) {
        if (store.at(channelId, row).content == content)
            return &store.at(channelId, row);
    }
    return nullptr;
}

// Reactions as "key:count" with a "*" for the user's own.
QString reactionsOf(const core::Message* message) {
    // A null message gives an empty string, the same as a message without reactions. One thumbs-up
    // by the session's own user reads "👍:1*", and the same reaction seen by the other person reads
    // "👍:1".
    QStringList out;
    for (const core::MessageReaction& r :
         message ? message->reactions : QList<core::MessageReaction>())
        out.append(r.key + u':' + QString::number(r.count) + (r.reactedByCurrentUser ? "*" : ""));
    return out.join(u' ');
}

struct Download {
    int status = 0;
    QByteArray body;
};

// Fetches the address with a fresh network manager and no authorization header, so a success
// proves that the address alone grants access. The local event loop blocks until the reply has
// finished. The reply is declared after its manager and so is destroyed before it. Without an HTTP
// response the status stays 0.
Download download(const QString& url) {
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

} // namespace

// Two people in one channel of the real service: ada owns the studio,
// katherine is a member without moderation rights.
class TestExtrasService : public QObject {
    Q_OBJECT

    // Link previews of pages this test serves on loopback.
    test::DevServiceProcess service{true, {"--allow-private-previews"}};
    // Members are destroyed in reverse order, so both sessions go before this directory and the
    // service process they talk to. Keep them declared after the service.
    QTemporaryDir files;
    std::unique_ptr<test::ChatSession> ada;
    std::unique_ptr<test::ChatSession> katherine;
    QString channelId;

    // Signs the user in and returns once the channel is open, loaded and joined on the hub. Both
    // calls store the id in the shared channelId member, which later tests use; it stays valid for
    // either person because both open the same channel.
    std::unique_ptr<test::ChatSession> openChannel(const QString& username) {
        auto session = test::signInSession(service, username);
        const QString serverId = session->open(kStudio);
        channelId = session->channelId(serverId, kChannel);
        session->workspace->openChannel(channelId);
        chat::ChannelChat& chat = chatOf(*session);
        // The QTest macros leave the enclosing function with a plain return, which a function with
        // a return value cannot have. The lambda takes that return, so a failure is recorded but
        // the code after it still runs.
        [&] {
            QTRY_COMPARE(chat.channelIdText(), channelId);
        }();
        [&] {
            QTRY_VERIFY(!chat.isLoading());
        }();
        // Loading the messages and joining the hub are separate states, and the live tests need
        // both. With no channel joined yet the optional falls back to an empty string, which keeps
        // the comparison polling.
        [&] {
            QTRY_COMPARE(session->client->context->hub().joinedChannelId().value_or(QString()),
                         channelId);
        }();
        return session;
    }

    // Sent by ada and seen by katherine.
    QString postByAda(const QString& content) {
        [&] {
            QVERIFY(QCoro::waitFor(chatOf(*ada).sendMessage(content, content, {})));
        }();
        // Assigned inside the polled condition, so it ends up pointing at the message found by the
        // last successful look.
        const core::Message* seen = nullptr;
        [&] {
            QTRY_VERIFY((seen = find(*katherine, content)));
        }();
        return seen ? seen->id : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(service.start());
        ada = openChannel("ada");
        katherine = openChannel("katherine");
        QVERIFY(ada && katherine);
    }

    // The files go to storage before the message; the other person sees
    // them and reads them through a fresh access address, never through
    // the stored one.
    void uploadSendAndRead() {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString png = files.filePath("shot.png");
        QVERIFY(image.save(png, "PNG"));
        const QString text = files.filePath("notes.txt");
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("release notes");
        // Closing flushes the text to disk, so the upload reads all 13 bytes that the size check
        // below expects.
        notes.close();

        chat::StagedFiles& staged = *chatOf(*ada).stagedFiles();
        staged.addUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(text)});
        QCOMPARE(staged.count(), 2);
        // The text is only blanks, so the two staged files alone must make the message worth
        // sending. A successful send also empties the staging list.
        QVERIFY(QCoro::waitFor(chatOf(*ada).sendMessage("  ", "", {})));
        QCOMPARE(staged.count(), 0);

        const core::Message* seen = nullptr;
        // There is no text to search for, so the newest row is taken instead and accepted only
        // when it has exactly two attachments. An empty channel gives last = -1 and keeps the poll
        // going.
        QTRY_VERIFY((seen = [&]() -> const core::Message* {
            const chat::MessageStore& store = storeOf(*katherine);
            const int last = store.count(channelId) - 1;
            return last >= 0 && store.at(channelId, last).attachments.size() == 2
                       ? &store.at(channelId, last)
                       : nullptr;
        }()));
        const core::MessageAttachment shot = seen->attachments.at(0);
        QCOMPARE(shot.fileName, "shot.png");
        QVERIFY(shot.isImage);
        QCOMPARE(seen->attachments.at(1).fileName, "notes.txt");
        QCOMPARE(seen->attachments.at(1).sizeBytes, qint64(13));

        // The caller owns the returned address object. It resolves asynchronously, so its url is
        // read only after isResolving has turned false.
        std::unique_ptr<chat::AttachmentAddress> address(
            chatOf(*katherine).files()->address(seen->id, shot.id, shot.url));
        QTRY_VERIFY(!address->isResolving());
        QVERIFY(address->url() != shot.url);
        QFile original(png);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const Download read = download(address->url());
        QCOMPARE(read.status, 200);
        QCOMPARE(read.body, original.readAll());
        // The same plain download on the stored address is refused, which shows that the 200 above
        // came from the resolved address.
        QCOMPARE(download(shot.url).status, 403);
    }

    // A file that vanished before the send fails the upload: the text comes
    // back and the file stays with its error.
    void aFailedUploadKeepsEverything() {
        const QString path = files.filePath("gone.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        chat::ChannelChat& chat = chatOf(*ada);
        chat.stagedFiles()->addUrls({QUrl::fromLocalFile(path)});
        // Removed after staging and before sending, so the file is accepted into the list and the
        // failure happens during the upload.
        QFile::remove(path);
        // The spy has to exist before the send, since it records only signals emitted after its
        // creation.
        QSignalSpy restored(&chat, &chat::ChannelChat::restoreText);
        QVERIFY(!QCoro::waitFor(chat.sendMessage("with a file", "with a file", {})));
        QCOMPARE(restored.size(), 1);
        QCOMPARE(ada->lastToast(), ada->text("chat.uploadFailed"));
        QCOMPARE(chat.stagedFiles()->count(), 1);
        QCOMPARE(chat.stagedFiles()
                     ->data(chat.stagedFiles()->index(0), chat::StagedFiles::ErrorRole)
                     .toString(),
                 ada->text("chat.uploadFailed"));
        // Ada's chat is shared with the tests that follow. A file left staged here would go into
        // their next send.
        chat.stagedFiles()->clear();
    }

    // Katherine's reaction reaches ada live, marked as someone else's; ada
    // may remove it, katherine may not remove others'.
    void reactionsLive() {
        const QString id = postByAda("react to me");
        chat::ReactionController& mine = *chatOf(*katherine).reactions();
        QVERIFY(mine.canReact());
        QVERIFY(!mine.canManage());
        QVERIFY(QCoro::waitFor(mine.toggle(id, core::ReactionKey::unicode("👍"))));
        // Katherine's own store is compared without polling, as the awaited toggle must already
        // have updated it. Ada's copy changes through the service, hence the retry on the next
        // line.
        QCOMPARE(reactionsOf(find(*katherine, "react to me")), "👍:1*");
        QTRY_COMPARE(reactionsOf(find(*ada, "react to me")), "👍:1");

        chat::ReactionController& owners = *chatOf(*ada).reactions();
        QVERIFY(owners.canManage());
        // The details cover one message and one reaction key. Ada sees katherine as the single
        // entry, removable because ada can manage reactions, while canRemoveOwn is false because
        // ada has not reacted herself.
        owners.showDetails(id, "👍");
        chat::ReactionDetails& details = *owners.details();
        QTRY_COMPARE(details.count(), 1);
        QVERIFY(!details.isLoading());
        QCOMPARE(details.data(details.index(0), chat::ReactionDetails::UserIdRole).toString(),
                 katherine->client->context->session().user()->id);
        QVERIFY(details.data(details.index(0), chat::ReactionDetails::RemovableRole).toBool());
        QVERIFY(!details.canRemoveOwn());
        QVERIFY(QCoro::waitFor(
            details.removeUserReaction(katherine->client->context->session().user()->id)));
        QCOMPARE(details.count(), 0);
        // The count went from 1 to 0 by ada's removal, so katherine's list must become empty as
        // well. A reaction with no users left disappears instead of staying as "👍:0".
        QTRY_COMPARE(reactionsOf(find(*katherine, "react to me")), QString());
        details.close();
    }

    // A custom emoji the owner uploads is in the other member's picker, and a
    // reaction with it reaches the owner as a custom group.
    void customEmojiReactionsLive() {
        const QString serverId = ada->servers().activeServerIdText();
        core::ServerApi& owners = ada->client->context->api().serverApi;
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::magenta);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const auto opener = [&owners, serverId](core::UploadSessionRequest file) {
            return owners.createEmojiUploadSession(serverId, std::move(file));
        };
        const core::AttachmentUploadSession session =
            QCoro::waitFor(chat::uploadFile(opener, chat::storageFormPost(nullptr),
                                            chat::UploadSource{"party.png", "image/png", png}));
        const core::ServerEmoji emoji =
            QCoro::waitFor(owners.createEmoji(serverId, {"party_blob", session.objectKey, false}));

        chat::ReactionController& mine = *chatOf(*katherine).reactions();
        chat::CustomEmojiModel& picker = *mine.customEmoji();
        picker.load();
        QTRY_VERIFY(picker.emoji(emoji.id).has_value());
        const QString id = postByAda("custom for me");
        QTRY_VERIFY(find(*katherine, "custom for me"));
        mine.pickCustom(id, emoji.id);
        QTRY_COMPARE(reactionsOf(find(*katherine, "custom for me")), emoji.id + ":1*");
        QTRY_COMPARE(reactionsOf(find(*ada, "custom for me")), emoji.id + ":1");
        const core::MessageReaction& group = find(*ada, "custom for me")->reactions.first();
        QCOMPARE(group.kind, core::ReactionKind::Custom);
        QVERIFY(group.customEmoji);
        QCOMPARE(group.customEmoji->name, "party_blob");
    }

    // Pins need the manage-messages right; the other person sees them come
    // and go, and the panel lists them.
    void pinAndUnpin() {
        const QString id = postByAda("pin me");
        QVERIFY(!chatOf(*katherine).pins()->canPin());
        // Checks the refusal of the call itself, not just the canPin flag that describes the
        // right.
        QVERIFY(!QCoro::waitFor(chatOf(*katherine).pins()->setPinned(id, true)));
        chat::PinsPanel& pins = *chatOf(*ada).pins();
        QVERIFY(pins.canPin());
        pins.toggle();
        QTRY_VERIFY(pins.isOpen() && !pins.isLoading());
        // Taken only after the panel has opened and finished loading; a count read earlier could
        // miss pins that are already there. The later checks are relative to it, so existing pins
        // do no harm.
        const int before = pins.count();
        QVERIFY(QCoro::waitFor(pins.setPinned(id, true)));
        QCOMPARE(ada->lastToast(), ada->text("chat.pinned"));
        QTRY_VERIFY(find(*katherine, "pin me")->pinnedAt.has_value());
        QTRY_COMPARE(pins.count(), before + 1);
        QVERIFY(!pins.isLoading());
        // The latest pin is listed first, so row 0 must be the message just pinned.
        QCOMPARE(pins.data(pins.index(0), chat::PinsPanel::ExcerptRole).toString(), "pin me");
        QVERIFY(QCoro::waitFor(pins.setPinned(id, false)));
        QCOMPARE(ada->lastToast(), ada->text("chat.unpinned"));
        QTRY_VERIFY(!find(*katherine, "pin me")->pinnedAt.has_value());
        QTRY_COMPARE(pins.count(), before);
        pins.close();
    }

    // A second report of the same message counts as sent already.
    void reportTwice() {
        const QString id = postByAda("report me");
        chat::ReportDialog& dialog = *chatOf(*katherine).report();
        dialog.openFor(id);
        QVERIFY(dialog.isOpen());
        // A reason of blanks only does not stop the report from being sent.
        dialog.setReason("   ");
        QVERIFY(QCoro::waitFor(dialog.send()));
        QCOMPARE(katherine->lastToast(), katherine->text("chat.reportSent"));
        dialog.openFor(id);
        dialog.setReason("again");
        // The repeated report still resolves to true and closes the dialog. Only the toast tells
        // it apart from the first one.
        QVERIFY(QCoro::waitFor(dialog.send()));
        QVERIFY(!dialog.isOpen());
        QCOMPARE(katherine->lastToast(), katherine->text("chat.reportAlreadySent"));
        // For a message of one's own, openFor leaves the dialog closed.
        chatOf(*ada).report()->openFor(id);
        QVERIFY(!chatOf(*ada).report()->isOpen());
    }

    // The draft's address resolves through the service and goes with the
    // message; a dismissed preview stays away while its address stays.
    void linkPreviewsGoWithTheMessage() {
        QHttpServer pages;
        int fetched = 0;
        // Counts the requests for the page. They are answered on this thread, so the page is
        // served only while one of the waits below runs the event loop.
        pages.route("/plan", [&fetched] {
            ++fetched;
            return QHttpServerResponse(
                "text/html; charset=utf-8",
                QByteArray("<html><head><meta property=\"og:title\" content=\"Release plan\">"
                           "<meta property=\"og:site_name\" content=\"Plans\"></head></html>"));
        });
        // No port is given, so the system picks a free one; 0 means that listening failed. The
        // chosen port goes into the address the draft uses.
        const quint16 port = pages.listen(QHostAddress::LocalHost);
        QVERIFY(port != 0);
        const QString url = QStringLiteral("http://127.0.0.1:%1/plan").arg(port);
        core::AppContext& context = *ada->client->context;
        // A second chat over ada's client, apart from the one in her workspace. It has its own
        // draft and preview but works on the same message store, hub and session. It starts
        // without a channel, so setChannel must come before the first edit.
        chat::ChannelChat chat({context.api().messageApi, context.hub(), context.realtime(),
                                context.session(), context.localizer(), context.toasts(),
                                ada->servers(), ada->client->chat->readStates(), storeOf(*ada),
                                context.externalLinks(), &context.api().linkPreviewApi,
                                &context.api().serverApi, &context.desktop()},
                               chat::ChannelChat::Options{2600, 10, files.filePath("pasted")});
        chat.setChannel(channelId);
        chat::LinkPreviewResolver& preview = *chat.linkPreview();

        const QString first = "see " + url;
        chat.textEdited(first);
        // The edit only starts the lookup, so the card is awaited. Its title comes from the page's
        // og:title and its site line from og:site_name.
        QTRY_VERIFY(preview.hasCard() && !preview.isLoading());
        QCOMPARE(preview.title(), "Release plan");
        QCOMPARE(preview.siteLine(), "Plans");
        QVERIFY(QCoro::waitFor(chat.sendMessage(first, first, {})));
        // Sending ends the draft, so the resolver lets go of its address.
        QVERIFY(preview.url().isEmpty());
        // Both conditions are polled together, because the message may be in katherine's store
        // before its preview is.
        QTRY_VERIFY(find(*katherine, first) && find(*katherine, first)->linkPreview);
        QCOMPARE(find(*katherine, first)->linkPreview->title,
                 std::optional<QString>("Release plan"));

        const QString second = "again " + url + " and more";
        chat.textEdited("again " + url);
        // The card has to be there before it can be dismissed, hence the wait. The longer text set
        // afterwards keeps the same address, so the dismissal must hold through further typing.
        QTRY_VERIFY(preview.hasCard() && !preview.isLoading());
        preview.dismiss();
        chat.textEdited(second);
        QVERIFY(preview.isSuppressed());
        QVERIFY(!preview.hasCard());
        QVERIFY(QCoro::waitFor(chat.sendMessage(second, second, {})));
        QTRY_VERIFY(find(*katherine, second));
        QVERIFY(!find(*katherine, second)->linkPreview);
        // Two requests in all, across two drafts, two sends and the edit made after the dismissal.
        QCOMPARE(fetched, 2);

        // Commands carry none.
        chat.textEdited("/roll " + url);
        QVERIFY(!preview.hasCard());
        chat.setChannel(std::nullopt);
    }

    // Results come a page at a time; the author filter narrows them.
    void searchWithPaging() {
        const QString token = ada->accessToken;
        // Posted straight to the service with ada's token, past the chat's own send path. The
        // texts run from "needle 0" to "needle 29", and each post must answer 201.
        for (int i = 0; i < 30; ++i)
            QCOMPARE(service
                         .call("POST", "/api/channels/" + channelId + "/messages",
                               QJsonObject{{"content", QStringLiteral("needle %1").arg(i)},
                                           {"attachments", QJsonArray()}},
                               token)
                         .status,
                     201);
        chat::SearchPanel& search = *chatOf(*ada).search();
        search.setQuery("needle");
        QTRY_VERIFY(search.count() > 0 && !search.isLoading());
        // Fewer than 30 results on the first page proves that paging takes place; otherwise the
        // loop below would test nothing.
        QVERIFY(search.count() < 30);
        QVERIFY(search.canLoadMore());
        // Each page is awaited before the next is requested, and the loop ends when the panel
        // reports no more.
        while (search.canLoadMore())
            QCoro::waitFor(search.loadMorePage());
        QCOMPARE(search.count(), 30);
        QStringList ids;
        for (int row = 0; row < search.count(); ++row)
            ids << search.data(search.index(row), chat::SearchPanel::MessageIdRole).toString();
        // The row count alone would not notice a message repeated across pages. If the pages
        // overlapped, fewer than 30 distinct ids would remain.
        ids.removeDuplicates();
        QCOMPARE(ids.size(), 30);
        QVERIFY(search.data(search.index(0), chat::SearchPanel::ExcerptMarkupRole)
                    .toString()
                    .contains("<b>needle</b>", Qt::CaseInsensitive));

        // All the needle messages were posted by ada, so filtering by katherine must bring the 30
        // results down to none.
        search.setAuthorId(katherine->client->context->session().user()->id);
        QTRY_VERIFY(!search.isLoading());
        QCOMPARE(search.count(), 0);
        search.close();
        QVERIFY(!search.isOpen());
    }
};

// Generates the main function, which runs initTestCase first and then the private slots in the
// order they are declared.
QTEST_MAIN(TestExtrasService)
#include "tst_chat_extras_service.moc"
