#include "client/chat/chatview/ChannelChat.h"
#include "client/chat/notifications/NotificationCenter.h"
#include "client/chat/notifications/NotificationStore.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/chat/servers/ReadStateStore.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/chat/timeline/TimelineModel.h"
#include "client/core/api/ApiCatalogue.h"
#include "client/core/api/MessageApi.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/desktop/ExternalLinkStore.h"
#include "tests/client/chat/ChatSession.h"

#include <QSignalSpy>
#include <QTest>

using namespace parlevo;
using chat::ChannelChat;

namespace {

// The server that openChannel() opens; the slots use its channels general, design and releases.
const QString kStudio = QStringLiteral("Parlevo Studio");

// Every message of the timeline as "author: content", oldest first.
QStringList lines(const chat::MessageStore& store, const QString& channelId) {
    QStringList out;
    for (int row = 0; row < store.count(channelId); ++row)
        out.append(store.at(channelId, row).authorUsername + QStringLiteral(": ") +
                   store.at(channelId, row).content);
    return out;
}

// The loaded message with this content, or null.
const core::Message* find(const chat::MessageStore& store, const QString& channelId,
                          const QString& content) {
    // The first match from the oldest row wins, so tests give their messages distinct texts. The
    // pointer leads into the store's own list and may dangle once that list changes; callers use
    // it at once or copy the message or its id.
    for (int row = 0; row < store.count(channelId); ++row) {
        if (store.at(channelId, row).content == content)
            return &store.at(channelId, row);
    }
    return nullptr;
}

// The id doubles as the bot's name, so two commands that share a name still differ in id and bot,
// which is what makes "/dup" ambiguous in sending().
core::ServerCommand command(const QString& id, const QString& name) {
    core::ServerCommand result;
    result.id = id;
    result.name = name;
    result.botDisplayName = id;
    return result;
}

} // namespace

class TestChannelChat : public QObject {
    Q_OBJECT

    test::DevServiceProcess service{true};

    // Signed in with the studio open on its channel `name`, the chat loaded
    // and the hub in the channel's group.
    std::unique_ptr<test::ChatSession> openChannel(const QString& username,
                                                   const QString& name = "general") {
        auto session = test::signInSession(service, username);
        const QString serverId = session->open(kStudio);
        session->workspace->openChannel(session->channelId(serverId, name));
        ChannelChat& chat = *session->workspace->chat();
        const QString channelId = session->channelId(serverId, name);
        // On failure the QTRY macros leave the enclosing function with a bare return, which a
        // function returning a pointer can't contain. The lambda takes that return: the test is
        // marked as failed, yet the session is still handed back.
        [&] {
            QTRY_COMPARE(chat.channelIdText(), channelId);
        }();
        [&] {
            QTRY_VERIFY(!chat.isLoading());
        }();
        // Loading the page and joining the hub group are separate steps. Without this wait, a
        // message sent by another account right after openChannel() could be missed. While no
        // channel is joined, value_or gives an empty text, which differs from the id, so the
        // polling goes on.
        [&] {
            QTRY_COMPARE(session->client->context->hub().joinedChannelId().value_or(QString()),
                         channelId);
        }();
        return session;
    }

    // The store belongs to the client, not to one chat: the workspace's controller and one made by
    // ownChat() work on the same rows.
    static chat::MessageStore& store(const test::ChatSession& session) {
        return session.client->chat->messages();
    }

    // A controller of the session's own, with a short highlight.
    static std::unique_ptr<ChannelChat> ownChat(const test::ChatSession& session) {
        // The controller works on the session's own services, so the session must outlive it.
        // Callers declare the session first, and locals are destroyed in reverse order.
        core::AppContext& context = *session.client->context;
        return std::make_unique<ChannelChat>(
            ChannelChat::Services{context.api().messageApi, context.hub(), context.realtime(),
                                  context.session(), context.localizer(), context.toasts(),
                                  session.servers(), session.client->chat->readStates(),
                                  store(session), context.externalLinks()},
            ChannelChat::Options{50});
    }

private slots:
    // Qt Test runs this before the other slots and skips them all when it fails, so each of them
    // can count on a running service.
    void initTestCase() { QVERIFY(service.start()); }

    // The rows fix the order of precedence: a deleted message shows the "gone" text even though it
    // has content, text comes next, and attachments are named only when no text is left.
    void replyExcerpts_data() {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("excerpt");
        // The id between the marks must equal the userId given to Ada in replyExcerpts(), or the
        // label lookup would not find her.
        const QString mention = "<@0123456789abcdef0123456789abcdef0123>";
        QTest::newRow("deleted") << true << "text" << QStringList() << "gone";
        // Spaces, line breaks and tabs in a row become one space, and both ends are trimmed: "  a
        // \n\n b\t c " gives "a b c".
        QTest::newRow("whitespace collapsed")
            << false << "  a \n\n b\t c " << QStringList() << "a b c";
        QTest::newRow("mention label") << false << "hi " + mention << QStringList() << "hi @Ada";
        // The cut is a plain one: of 100 characters the first 80 stay, with no ellipsis added.
        QTest::newRow("cut at 80")
            << false << QString(100, u'x') << QStringList() << QString(80, u'x');
        // Content of a single space counts as no text, so the file name takes its place.
        QTest::newRow("one file") << false << " " << QStringList{"a.png"} << "a.png";
        // From several files on, the names give way to the count, which the callback in
        // replyExcerpts() turns into "3 files".
        QTest::newRow("files") << false << "" << QStringList{"a", "b", "c"} << "3 files";
    }
    void replyExcerpts() {
        QFETCH(bool, deleted);
        QFETCH(QString, content);
        QFETCH(QStringList, files);
        QFETCH(QString, excerpt);
        core::Message message;
        message.isDeleted = deleted;
        message.content = content;
        for (const QString& file : files) {
            core::MessageAttachment attachment;
            attachment.fileName = file;
            message.attachments.append(attachment);
        }
        core::ServerMember ada;
        ada.userId = "0123456789abcdef0123456789abcdef0123";
        ada.displayName = "Ada";
        const chat::MentionLabels labels({ada}, {}, "?", "?");
        // The deleted text and the wording of the file count come in as arguments, which lets this
        // run without a localizer or a session.
        QCOMPARE(chat::replyBarExcerpt(message, labels, "gone",
                                       [](int n) { return QString::number(n) + " files"; }),
                 excerpt);
    }

    // Nobody typing gives no line at all. One or two people are named through parameters; with
    // three the line carries a count of everyone, 3 here, not of those beyond the first two.
    void typingLines() {
        QVERIFY(!chat::typingLine({}));
        QCOMPARE(chat::typingLine({"A"})->key, "typing.one");
        QCOMPARE(chat::typingLine({"A", "B"})->parameters.value("second").toString(), "B");
        QCOMPARE(chat::typingLine({"A", "B", "C"})->parameters.value("count").toInt(), 3);
    }

    // Grace's message, edit and deletion reach Ada's open timeline live, in
    // order; reloading the page that holds the message adds no second copy.
    void liveChangesFromAnotherAccount() {
        // Both sessions are open before the first send, so Ada can only get these messages as live
        // events, not with her first page.
        auto ada = openChannel("ada");
        auto grace = openChannel("grace");
        const QString channelId = ada->workspace->chat()->channelIdText();
        chat::MessageStore& adaStore = store(*ada);

        QVERIFY(
            QCoro::waitFor(grace->workspace->chat()->sendMessage("first live", "first live", {})));
        QVERIFY(QCoro::waitFor(
            grace->workspace->chat()->sendMessage("second live", "second live", {})));
        // Waiting for the second message is enough: had the first come later or not at all, the
        // comparison of the last two lines would fail. Only the tail is compared, as the channel
        // has older messages.
        QTRY_VERIFY(find(adaStore, channelId, "second live"));
        QStringList all = lines(adaStore, channelId);
        QCOMPARE(all.mid(all.size() - 2), (QStringList{"grace: first live", "grace: second live"}));

        // The page and the event overlap: one copy.
        QCoro::waitFor(ada->workspace->chat()->open());
        // A copy, since appendMessage() may change the list a pointer leads into. Its id also
        // stays usable below, after the edit has replaced the text that find() looks for.
        core::Message again = *find(adaStore, channelId, "first live");
        adaStore.appendMessage(again);
        QCOMPARE(lines(adaStore, channelId).count("grace: first live"), 1);

        // Only the author edits or deletes.
        QVERIFY(!QCoro::waitFor(ada->workspace->chat()->edit(again.id, "not mine")));
        QVERIFY(!QCoro::waitFor(ada->workspace->chat()->remove(again.id)));

        ChannelChat& graceChat = *grace->workspace->chat();
        // Grace's own message reaches her store through the hub too, so it has to be there before
        // her controller can edit it.
        QTRY_VERIFY(find(store(*grace), channelId, "first live"));
        // An edit that leaves the text as it was still reports success; the next one really
        // changes it.
        QVERIFY(QCoro::waitFor(graceChat.edit(again.id, "first live")));
        QVERIFY(QCoro::waitFor(graceChat.edit(again.id, "first edited")));
        QTRY_VERIFY(find(adaStore, channelId, "first edited"));
        // The edit time has to come along with the new text in Ada's copy.
        QVERIFY(find(adaStore, channelId, "first edited")->editedAt);
        QVERIFY(QCoro::waitFor(graceChat.remove(again.id)));
        // No polling here: once remove() has finished, the author's own store has dropped the
        // message. Ada's store learns of it from the hub, hence the wait on the next check.
        QVERIFY(!find(store(*grace), channelId, "first edited"));
        QTRY_VERIFY(!find(adaStore, channelId, "first edited"));
        QVERIFY(find(adaStore, channelId, "second live"));
    }

    // At the bottom the newest message is acknowledged once; a message that
    // arrives while Ada stays at the bottom is acknowledged again.
    void readAcknowledgement() {
        auto ada = openChannel("ada", "design");
        auto grace = openChannel("grace", "design");
        ChannelChat& chat = *ada->workspace->chat();
        const QString channelId = chat.channelIdText();
        QVERIFY(QCoro::waitFor(grace->workspace->chat()->sendMessage("read me", "read me", {})));
        QTRY_VERIFY(find(store(*ada), channelId, "read me"));
        const QString first = find(store(*ada), channelId, "read me")->id;
        core::MessageApi& api = ada->client->context->api().messageApi;
        // The message is loaded in Ada's store but no viewport was reported yet, so the service
        // must not have it as read.
        QVERIFY(QCoro::waitFor(api.getReadState(channelId)).lastReadMessageId != first);

        chat::ReadStateStore& reads = ada->client->chat->readStates();
        // The spy starts before the first report, so the marker change from that report is
        // counted.
        QSignalSpy markers(&reads, &chat::ReadStateStore::markersChanged);
        chat.reportViewport(true);
        chat.reportViewport(true);
        QCOMPARE(reads.viewportChannelId().value_or(QString()), channelId);
        // The local marker is awaited first, then the service is asked directly, which shows that
        // the acknowledgement was stored there and not just assumed by the client.
        QTRY_COMPARE(reads.lastReadMessageId(channelId).value_or(QString()), first);
        QCOMPARE(QCoro::waitFor(api.getReadState(channelId)).lastReadMessageId.value_or(QString()),
                 first);
        // One answer applied: the repeated report sent nothing more.
        const auto answers = markers.size();

        QVERIFY(QCoro::waitFor(
            grace->workspace->chat()->sendMessage("read me too", "read me too", {})));
        QTRY_VERIFY(find(store(*ada), channelId, "read me too"));
        const QString second = find(store(*ada), channelId, "read me too")->id;
        // No new viewport report is made: the earlier one still holds, so the arriving message
        // alone sets off the acknowledgement.
        QTRY_COMPARE(reads.lastReadMessageId(channelId).value_or(QString()), second);
        QCOMPARE(QCoro::waitFor(api.getReadState(channelId)).lastReadMessageId.value_or(QString()),
                 second);
        QVERIFY(markers.size() > answers);
        // Acknowledging the newest message leaves no unread count behind.
        QCOMPARE(reads.count(channelId), 0);

        // Away from the bottom nothing is acknowledged.
        chat.reportViewport(false);
        // The message has to be in Ada's store before the marker is read; otherwise an unchanged
        // marker would only mean that nothing had arrived.
        QVERIFY(QCoro::waitFor(grace->workspace->chat()->sendMessage("unseen", "unseen", {})));
        QTRY_VERIFY(find(store(*ada), channelId, "unseen"));
        QCOMPARE(QCoro::waitFor(api.getReadState(channelId)).lastReadMessageId.value_or(QString()),
                 second);

        // Leaving for the home view gives up the viewport, so no channel counts as being read any
        // longer.
        ada->workspace->showHome();
        QVERIFY(!reads.viewportChannelId());
    }

    void sending() {
        auto ada = openChannel("ada", "releases");
        ChannelChat& chat = *ada->workspace->chat();
        const QString channelId = chat.channelIdText();
        chat::MessageStore& adaStore = store(*ada);
        QSignalSpy sent(&chat, &ChannelChat::sent);

        // Not added from the answer: it comes back through the hub.
        QVERIFY(QCoro::waitFor(chat.sendMessage("  plain words ", "plain words", {})));
        // The signal goes with the accepted send, before the message need be in the store.
        QCOMPARE(sent.size(), 1);
        QTRY_VERIFY(find(adaStore, channelId, "plain words"));
        const QString plainId = find(adaStore, channelId, "plain words")->id;

        // The bar shows the display name "Ada Lovelace", whereas the rows compared by lines()
        // carry the username "ada".
        chat.reply(plainId);
        QVERIFY(chat.hasReplyTarget());
        QCOMPARE(chat.replyAuthorName(), "Ada Lovelace");
        QCOMPARE(chat.replyExcerpt(), "plain words");

        // No command goes as a reply.
        QVERIFY(!QCoro::waitFor(chat.sendMessage("/roll", "/roll", {})));
        QCOMPARE(ada->lastToast(), ada->text("chat.command.attachmentsUnsupported"));

        // The refused command above kept the reply target, so this send still goes out as the
        // reply without another call of reply(). Only a successful send clears the target.
        QVERIFY(QCoro::waitFor(chat.sendMessage("an answer", "an answer", {})));
        QVERIFY(!chat.hasReplyTarget());
        QTRY_VERIFY(find(adaStore, channelId, "an answer"));
        const core::Message* answer = find(adaStore, channelId, "an answer");
        // The stored answer carries the quoted message's content with it, so the quote needs no
        // lookup by id.
        QVERIFY(answer->replyTo);
        QCOMPARE(answer->replyTo->content, "plain words");

        // The bot's command runs and its answer arrives as a message.
        const int before = adaStore.count(channelId);
        QVERIFY(QCoro::waitFor(chat.sendMessage("/roll", "/roll", {})));
        QTRY_VERIFY(adaStore.count(channelId) > before);
        // The newest row is by someone other than Ada, so what arrived last is the bot's answer
        // and not her "/roll" as plain text.
        QVERIFY(adaStore.at(channelId, adaStore.count(channelId) - 1).authorUsername != "ada");

        // Two bots offering one name, none picked.
        const QString serverId = ada->servers().activeServerIdText();
        // The original list is kept so that it can be put back after the check; the two extra
        // commands exist in this client's store only.
        QList<core::ServerCommand> commands = ada->servers().commands(serverId);
        ada->servers().setCommands(serverId,
                                   commands + QList{command("one", "dup"), command("two", "dup")});
        QVERIFY(!QCoro::waitFor(chat.sendMessage("/dup x", "/dup x", {})));
        QCOMPARE(ada->lastToast(), ada->text("chat.command.ambiguous"));
        ada->servers().setCommands(serverId, commands);

        // A refused send gives the text back and shows why.
        QSignalSpy restored(&chat, &ChannelChat::restoreText);
        chat.setChannel(QStringLiteral("00000000-0000-0000-0000-000000000000"));
        QVERIFY(!QCoro::waitFor(chat.sendMessage("lost @Ada", " lost <@x> ", {})));
        QCOMPARE(restored.size(), 1);
        // The second argument, the one holding "<@x>", is what comes back, with its outer spaces
        // trimmed.
        QCOMPARE(restored.first().first().toString(), "lost <@x>");
        QVERIFY(!ada->lastToast().isEmpty());
        // The failure must end the sending state as well, or the composer would stay busy.
        QVERIFY(!chat.isSending());
    }

    void typing() {
        auto ada = openChannel("ada");
        auto grace = openChannel("grace");
        ChannelChat& graceChat = *grace->workspace->chat();
        ChannelChat& adaChat = *ada->workspace->chat();
        // The spy sits on the hub, before the chat interprets anything, so it counts what was
        // received rather than what the typing line shows.
        QSignalSpy events(&ada->client->context->hub(), &core::HubClient::eventReceived);
        const auto typingEvents = [&events] {
            int n = 0;
            for (const QList<QVariant>& event : events)
                n += event.first().toString() == "TypingStarted";
            return n;
        };

        graceChat.textEdited("h");
        // Ada's localizer builds the expected line, so the check holds in whatever language her
        // session uses.
        const QString typingLine = ada->client->context->localizer().translate(
            "typing.one", {{"name", QStringLiteral("Grace Hopper")}});
        QTRY_COMPARE(adaChat.typingText(), typingLine);
        // The person typing doesn't see a line about herself.
        QCOMPARE(graceChat.typingText(), QString());
        // Further edits soon after the first send no new event; the count of 1 below covers all
        // three edits.
        graceChat.textEdited("he");
        graceChat.textEdited("hel");
        // A message sent after the edits marks when they would have arrived.
        QVERIFY(QCoro::waitFor(graceChat.sendMessage("hello", "hello", {})));
        QTRY_VERIFY(find(store(*ada), adaChat.channelIdText(), "hello"));
        QCOMPARE(typingEvents(), 1);
        // The line has to disappear again. The ten seconds replace the QTRY default of five, which
        // might be too short for it.
        QTRY_COMPARE_WITH_TIMEOUT(adaChat.typingText(), QString(), 10000);
    }

    // A jump to an older message loads its context, highlights it and lets
    // the highlight go.
    void jump() {
        auto ada = openChannel("ada");
        auto chat = ownChat(*ada);
        const QString serverId = ada->servers().activeServerIdText();
        const QString channelId = ada->channelId(serverId, "design");
        // This controller goes to design while the workspace's own one stays on general; each
        // channel has its own rows in the shared store.
        chat->setChannel(channelId);
        QTRY_VERIFY(!chat->isLoading());
        QVERIFY(store(*ada).count(channelId) > 0);
        // Row 0 is the oldest loaded message, so the jump leads away from the newest ones.
        const QString target = store(*ada).at(channelId, 0).id;

        QSignalSpy highlights(chat.get(), &ChannelChat::highlightChanged);
        store(*ada).queueJumpTarget(
            {std::nullopt, channelId, target, chat::JumpTarget::Source::Reply});
        // Queuing in the store is enough to start the jump: the controller reacts within the call,
        // so loading is already on before the event loop runs.
        QVERIFY(chat->jumpLoading());
        QTRY_COMPARE(chat->highlightedMessageId(), target);
        QVERIFY(chat->timeline()->rowOf(target) >= 0);
        QVERIFY(!chat->jumpLoading());
        // The controller takes the target out of the store once it is handled, so the same jump
        // can't run twice.
        QVERIFY(!store(*ada).pendingJumpTarget());
        QTRY_COMPARE(chat->highlightedMessageId(), QString());
    }

    // Grace mentions Ada in a channel Ada is not looking at: the notification
    // arrives live with its badges; opening it from the centre lands on the
    // message and reads it on both sides.
    void aMentionNotifiesAndOpensAtTheMessage() {
        auto ada = openChannel("ada", "design");
        auto grace = openChannel("grace", "general");
        const QString serverId = ada->servers().activeServerIdText();
        const QString general = ada->channelId(serverId, "general");
        const QString adaId = ada->client->context->session().user()->id;
        chat::NotificationStore& notifications = ada->client->chat->notifications();
        chat::NotificationCenter& center = *ada->workspace->notificationCenter();
        const int before = notifications.unreadCount();
        const int tagsBefore = notifications.channelTagCount(general);

        QVERIFY(QCoro::waitFor(grace->workspace->chat()->sendMessage(
            "@ada look here", "<@" + adaId + "> look here", {})));
        QTRY_COMPARE(notifications.unreadCount(), before + 1);
        const core::NotificationEntry entry = notifications.entries().first();
        QCOMPARE(entry.kind, core::NotificationKind::ChannelTag);
        QCOMPARE(entry.channelId, general);
        QVERIFY(entry.messageId);
        QTRY_COMPARE(notifications.channelTagCount(general), tagsBefore + 1);
        const QModelIndex row = ada->client->chat->channelTree().indexOfChannel(general);
        QCOMPARE(row.data(chat::ChannelTreeModel::TagBadgeRole).toString(),
                 QString::number(tagsBefore + 1));
        QVERIFY(!center.launcherBadge().isEmpty());

        center.toggle();
        center.openEntry(entry.id);
        QVERIFY(!center.isOpen());
        ChannelChat& chat = *ada->workspace->chat();
        QTRY_COMPARE(chat.channelIdText(), general);
        QTRY_COMPARE(chat.highlightedMessageId(), *entry.messageId);
        // Opening the channel reads everything about it, the seeded mention
        // too, on the client and on the service alike.
        QVERIFY(notifications.find(entry.id)->isRead);
        QVERIFY(notifications.unreadCount() <= before - tagsBefore);
        QCOMPARE(notifications.channelTagCount(general), 0);
        QCOMPARE(row.data(chat::ChannelTreeModel::TagBadgeRole).toString(), "");
        const auto serviceCount = [&] {
            return service.call("GET", "/api/notifications/unread-count", {}, ada->accessToken)
                .json.toObject()
                .value("unreadCount")
                .toInt(-1);
        };
        QTRY_COMPARE(serviceCount(), notifications.unreadCount());
    }

    // A web address asks for the confirmation and a member pill for the
    // card; anything else leads nowhere.
    void links() {
        auto ada = test::signInSession(service, "ada");
        auto chat = ownChat(*ada);
        const desktop::ExternalLinkStore& links = ada->client->context->externalLinks();
        QSignalSpy cards(chat.get(), &ChannelChat::memberCardRequested);
        // Neither a script address nor a member link without a proper id may cause anything: no
        // pending link, no card.
        chat->activateLink("javascript:alert(1)");
        chat->activateLink("member:nobody");
        QVERIFY(!links.pendingLink());
        QCOMPARE(cards.count(), 0);
        chat->activateLink("https://parlevo.app/help?a=1&b=2");
        QVERIFY(links.pendingLink());
        // With no separate title, the address serves as one; the query with its "&" passes through
        // unchanged.
        QCOMPARE(links.pendingLink()->url, "https://parlevo.app/help?a=1&b=2");
        QCOMPARE(links.pendingLink()->title, "https://parlevo.app/help?a=1&b=2");
        const QString id = "0a1b2c3d-0000-4000-8000-00000000000a";
        chat->activateLink("member:" + id);
        QCOMPARE(cards.count(), 1);
        // The signal carries the bare id, without the "member:" prefix of the link.
        QCOMPARE(cards.at(0).at(0).toString(), id);
    }

    // Unread messages above the view: in the loaded rows the view scrolls
    // to them; before them the list jumps there, and "present" brings the
    // latest page back.
    void firstUnreadAndPresent() {
        {
            // Messages from before Ada joined never count as unread.
            auto grace = openChannel("grace");
            // The enclosing block ends Grace's session before Ada's begins, so both messages come
            // to Ada with her first page, as its two newest rows.
            QVERIFY(
                QCoro::waitFor(grace->workspace->chat()->sendMessage("unread 1", "unread 1", {})));
            QVERIFY(
                QCoro::waitFor(grace->workspace->chat()->sendMessage("unread 2", "unread 2", {})));
        }
        auto ada = openChannel("ada");
        ChannelChat& chat = *ada->workspace->chat();
        const QString channelId = chat.channelIdText();
        chat::MessageStore& messages = store(*ada);
        QVERIFY(chat.showsLatest());
        // Older messages must remain on the service, as the second half of the test needs a page
        // before the loaded one.
        QVERIFY(chat.hasMore());

        // Puts the first unread message wherever the test wants it, by handing the read-state
        // store a snapshot as if the service had sent it.
        const auto markFirstUnread = [&](const core::Message& message) {
            core::ReadStateSnapshot snapshot;
            snapshot.channelId = channelId;
            snapshot.unreadCount = 1;
            snapshot.firstUnreadMessageId = message.id;
            snapshot.firstUnreadAt = message.createdAt;
            ada->client->chat->readStates().applySnapshot(snapshot);
        };
        // A snapshot with nothing but the channel id stands for no unread messages and gives a
        // clean start.
        ada->client->chat->readStates().applySnapshot({channelId});
        QVERIFY(!chat.hasUnread());
        QVERIFY(!chat.unreadAbove(messages.count(channelId)));
        const int loadedRow = chat.timeline()->rowOf(find(messages, channelId, "unread 1")->id);
        // "unread 1" is the last row but one: with 50 rows loaded it is row 48.
        QCOMPARE(loadedRow, messages.count(channelId) - 2);
        markFirstUnread(messages.at(channelId, loadedRow));
        QVERIFY(chat.hasUnread());
        // The argument is the top visible row. An unread message in row 48 is above a view that
        // starts at 49, but not above one that starts at 48, where it is in sight.
        QVERIFY(chat.unreadAbove(loadedRow + 1));
        QVERIFY(!chat.unreadAbove(loadedRow));
        QCOMPARE(chat.revealFirstUnread(), loadedRow);

        core::MessageApi& api = ada->client->context->api().messageApi;
        // Fetched through the API directly, so these messages are known to the test but not loaded
        // into the timeline.
        const core::MessagePage older =
            QCoro::waitFor(api.getMessages(channelId, messages.oldestId(channelId)));
        QVERIFY(!older.messages.isEmpty());
        const core::Message marked = older.messages.first();
        markFirstUnread(marked);
        // Even with row 0 at the top the message counts as above, because it is older than
        // everything loaded.
        QVERIFY(chat.unreadAbove(0));
        // -1 means that there is no row to scroll to; the call has started a jump instead, and the
        // highlight shows when it is done.
        QCOMPARE(chat.revealFirstUnread(), -1);
        QTRY_COMPARE(chat.highlightedMessageId(), marked.id);
        QVERIFY(!chat.showsLatest());
        QVERIFY(chat.timeline()->rowOf(marked.id) >= 0);

        QSignalSpy latest(&chat, &ChannelChat::latestShown);
        chat.jumpToPresent();
        QTRY_COMPARE(latest.count(), 1);
        QVERIFY(chat.showsLatest());
        // The latest page replaced the rows around the old message instead of joining them, so it
        // has no row now.
        QCOMPARE(chat.timeline()->rowOf(marked.id), -1);
        // With the latest page already shown there is nothing to load, and the signal comes within
        // the call; hence no polling.
        chat.jumpToPresent();
        QCOMPARE(latest.count(), 2);
    }
};

// No window is needed, but the polling and the network answers need the event loop of the core
// application that this macro creates.
QTEST_GUILESS_MAIN(TestChannelChat)
#include "tst_chat_channelchat.moc"
