#include "client/chat/servers/AddServerDialog.h"
#include "client/chat/servers/ChannelSidebar.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/chat/servers/InviteDialog.h"
#include "client/chat/servers/ReadStateStore.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/UiLocale.h"
#include "tests/client/chat/ChatClient.h"
#include "tests/client/core/DevServiceProcess.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QTest>

using namespace parlevo;
using Status = core::RealtimeStore::HubConnectionStatus;

namespace {

// Whether the hub delivered a NewMessage with this id.
bool delivered(const QSignalSpy& events, const QString& messageId) {
    // Argument 0 of the signal is the event name and argument 1 the array of its values, the
    // message object first. Missing parts read as empty, so an empty messageId would match a
    // message without an id; pass a real one.
    for (const QList<QVariant>& event : events) {
        if (event.at(0).toString() == u"NewMessage" &&
            event.at(1).toJsonArray().at(0).toObject().value(u"id").toString() == messageId)
            return true;
    }
    return false;
}

} // namespace

// The signed-in workspace against the real development service with its
// demo data: ada signs in, grace writes.
class TestWorkspace : public QObject {
    Q_OBJECT

    test::DevServiceProcess service{true};
    // Shared by the cases and replaced after the restart, so later requests use the token held
    // here at the time of the call.
    test::DevServiceProcess::Account grace;

    // Gives the id of the new message, or an empty string when the reply carries none, so callers
    // can check for emptiness to see that the sending worked.
    QString sendAsGrace(const QString& channelId, const QString& content) {
        const auto reply = service.call("POST", "/api/channels/" + channelId + "/messages",
                                        QJsonObject{{"content", content}}, grace.accessToken);
        return reply.json.toObject().value("id").toString();
    }

private slots:
    void initTestCase() {
        QVERIFY(service.start());
        grace = service.signIn("grace");
        QVERIFY(!grace.accessToken.isEmpty());
    }

    void inviteCodes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("a code") << "  AbC123 "
                                << "AbC123";
        QTest::newRow("a deep link with a query") << "parlevo://invite/AbC123?x=1"
                                                  << "AbC123";
        QTest::newRow("a web link in capitals") << "https://parlevo.app/tr/INVITE/xyz#top"
                                                << "xyz";
        QTest::newRow("a path after it") << "https://x.example/en/invite/q1/more"
                                         << "q1";
        QTest::newRow("nothing after it") << "parlevo://invite/"
                                          << "parlevo://invite/";
        QTest::newRow("blank") << "   "
                               << "";
    }
    void inviteCodes() {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(chat::normalizeInviteCode(typed), code);
    }

    // A server made from the dialog is listed, opened on its first text
    // channel, and the dialog closes; a refused join keeps the dialog open
    // with its inline error.
    void theAddServerDialog() {
        test::ChatClient ada(service.origin());
        const auto account = service.signUp("maker");
        ada.signIn(account.user, account.accessToken, account.refreshToken);
        auto workspace = ada.workspace();
        QCoro::waitFor(workspace->start());
        chat::AddServerDialog& dialog = *workspace->addServer();
        dialog.show();
        QVERIFY(!dialog.canCreate());
        dialog.setName(QString(120, u'n'));
        QCOMPARE(dialog.name().size(), chat::AddServerDialog::kNameLimit);
        dialog.setName("  Night Owls  ");
        QVERIFY(QCoro::waitFor(dialog.create()));
        QVERIFY(!dialog.isOpen());
        const chat::ServerStore& servers = ada.chat->servers();
        QTRY_COMPARE(workspace->activeServerName(), "Night Owls");
        QTRY_VERIFY(servers.activeTextChannelId().has_value());
        QCOMPARE(workspace->region(), chat::Workspace::Region::Server);

        dialog.show(chat::AddServerDialog::Tab::Join);
        dialog.setCode("parlevo://invite/no-such-code");
        QVERIFY(!QCoro::waitFor(dialog.join()));
        QVERIFY(dialog.isOpen());
        QCOMPARE(dialog.error(),
                 ada.context->localizer().translate("errors.api.invites.not_found"));
        QVERIFY(!dialog.isBusy());
        dialog.setTab(chat::AddServerDialog::Tab::Create);
        QCOMPARE(dialog.error(), QString());

        // The owner's invite dialog: a 24-hour invite at once, a permanent
        // one (a second invite) when switched.
        chat::InviteDialog& invites = *workspace->invites();
        invites.show();
        QVERIFY(invites.canCreate());
        QVERIFY(invites.offersPermanent());
        QTRY_VERIFY(!invites.isPreparing() && !invites.code().isEmpty());
        const core::Localizer& texts = ada.context->localizer();
        QCOMPARE(invites.lifetimeChip(), texts.translate("inviteModal.chip24h"));
        const QString dayCode = invites.code();
        const QString language = core::localeCode(texts.currentLocale());
        QCOMPARE(invites.link(),
                 service.origin().toString() + "/" + language + "/invite/" + dayCode);
        invites.setPermanent(true);
        QTRY_VERIFY(!invites.isPreparing() && !invites.code().isEmpty());
        QVERIFY(invites.code() != dayCode);
        QCOMPARE(invites.expiryText(), texts.translate("inviteModal.expiryUnlimited"));
        QCOMPARE(invites.usesText(), texts.translate("inviteModal.unlimitedUses"));
        invites.close();
        QVERIFY(!invites.isOpen());
        const QString code = dayCode;

        // Someone else joins the new server through a pasted link.
        test::ChatClient guest(service.origin());
        const auto guestAccount = service.signUp("guest");
        guest.signIn(guestAccount.user, guestAccount.accessToken, guestAccount.refreshToken);
        auto guestWorkspace = guest.workspace();
        QCoro::waitFor(guestWorkspace->start());
        chat::AddServerDialog& join = *guestWorkspace->addServer();
        join.show(chat::AddServerDialog::Tab::Join);
        join.setCode(" parlevo://invite/" + code + "?x=1 ");
        QVERIFY(QCoro::waitFor(join.join()));
        QTRY_COMPARE(guestWorkspace->activeServerName(), "Night Owls");
        // A second time: already a member, told inline.
        join.show(chat::AddServerDialog::Tab::Join);
        join.setCode(code);
        QVERIFY(!QCoro::waitFor(join.join()));
        QCOMPARE(join.error(),
                 guest.context->localizer().translate("errors.api.invites.already_member"));
    }

    void startupOpensTheFirstServerLiveAndSurvivesAServiceRestart() {
        test::ChatClient ada(service.origin());
        const auto account = service.signIn("ada");
        ada.signIn(account.user, account.accessToken, account.refreshToken);
        // Attached before start() so that no early event is missed; it goes on collecting through
        // the restart.
        QSignalSpy events(&ada.context->hub(), &core::HubClient::eventReceived);

        auto workspace = ada.workspace();
        QVERIFY(workspace->isLoading());
        // Runs the event loop until the coroutine has finished, so the state can be compared
        // directly afterwards.
        QCoro::waitFor(workspace->start());
        QVERIFY(!workspace->isLoading());

        const chat::ServerStore& servers = ada.chat->servers();
        // The demo data gives ada two servers. With no choice made, startup has to open the first
        // one listed and its general channel.
        QCOMPARE(servers.rowCount(), 2);
        QCOMPARE(servers.activeServerIdText(), servers.servers().first().id);
        QCOMPARE(workspace->region(), chat::Workspace::Region::Server);
        QCOMPARE(workspace->channelContent(), chat::ChannelContent::Chat);
        QCOMPARE(workspace->activeChannelName(), "general");
        QCOMPARE(ada.context->realtime().status(), Status::Connected);

        // Used again after the restart, so the service has to come back with the same channels.
        const QString channelId = servers.activeTextChannelIdText();
        const QString first = sendAsGrace(channelId, "hello ada");
        QVERIFY(!first.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(delivered(events, first), 10000);

        // The service goes away: the client reconnects on its own and joins
        // its groups again.
        service.kill();
        // Has to be seen before Connected is awaited: right after the kill the status may still be
        // the old Connected, and the later wait would pass without any reconnect.
        QTRY_COMPARE_WITH_TIMEOUT(ada.context->realtime().status(), Status::Connecting, 10000);
        QVERIFY(service.restart());
        QTRY_COMPARE_WITH_TIMEOUT(ada.context->realtime().status(), Status::Connected, 30000);
        // Only grace is signed in again by the test; ada's client has to recover with what it
        // already holds.
        grace = service.signIn("grace");
        const QString second = sendAsGrace(channelId, "still there?");
        // A connected status does not show that the groups were joined again. A message arriving
        // from the channel does.
        QTRY_VERIFY_WITH_TIMEOUT(delivered(events, second), 10000);
    }

    // The centre names the open channel and shows that channel's own topic,
    // never the topic of another channel of the server.
    void theOpenChannelShowsItsOwnNameAndTopic_data() {
        // Qt Test runs the case of the same name once for each row added here. The values of a row
        // follow the order of the columns.
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("topic");
        // The demo lobby's topic comes first; a channel without a topic
        // shows it as the server's focus line, one with its own shows that.
        QTest::newRow("general") << "general"
                                 << "Everyday talk and studio news";
        QTest::newRow("design, own topic") << "design"
                                           << "Mock-ups and reviews";
        QTest::newRow("releases, no topic") << "releases"
                                            << "Everyday talk and studio news";
    }

    void theOpenChannelShowsItsOwnNameAndTopic() {
        // The name and type have to match a column of the data function, otherwise Qt Test aborts.
        QFETCH(QString, channel);
        QFETCH(QString, topic);
        test::ChatClient ada(service.origin());
        const auto account = service.signIn("ada");
        ada.signIn(account.user, account.accessToken, account.refreshToken);
        auto workspace = ada.workspace();
        QCoro::waitFor(workspace->start());
        const chat::ServerStore& servers = ada.chat->servers();
        // Startup may have opened another server, so this one is chosen by name. Without a match
        // the first server stays open and the name check below fails.
        for (const chat::Server& listed : servers.servers()) {
            if (listed.name == u"Parlevo Studio")
                QCoro::waitFor(workspace->selectServer(listed.id));
        }
        QCOMPARE(workspace->activeServerName(), "Parlevo Studio");
        for (const chat::Channel& listed : servers.channels(servers.activeServerIdText())) {
            // A name that matches nothing leaves the startup channel open, which the name check
            // then reports for every row but "general".
            if (listed.name == channel)
                workspace->openChannel(listed.id);
        }
        QCOMPARE(workspace->activeChannelName(), channel);
        QCOMPARE(workspace->activeChannelTopic(), topic);
        // For the row "general" the label is "# general".
        QCOMPARE(workspace->activeChannelLabel(), "# " + channel);
        // A user name "ada" gives the initial "A".
        QCOMPARE(workspace->userInitial(), workspace->userName().left(1).toUpper());
    }

    void layoutChangesReachTheOpenServer() {
        test::ChatClient ada(service.origin());
        const auto account = service.signIn("ada");
        ada.signIn(account.user, account.accessToken, account.refreshToken);
        auto workspace = ada.workspace();
        QCoro::waitFor(workspace->start());
        const chat::ServerStore& servers = ada.chat->servers();
        const QString serverId = servers.activeServerIdText();
        // Taken from the store before the change, because the demo data and earlier cases decide
        // how many channels there are.
        const qsizetype before = servers.channels(serverId).size();
        // The sidebar shows the service's structure and follows it by rows.
        chat::ChannelTreeModel& tree = ada.chat->channelTree();
        // Checks the model's indexes, parents and row signals on each change and reports a broken
        // rule as a test failure, so it has to exist before the channel is added.
        QAbstractItemModelTester tester(&tree,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(tree.serverId(), serverId);
        // Counts each top-level row and its children. Two categories with 2 and 3 channels and one
        // channel outside them give 3 + 4 + 1 = 8, which equals 6 channels plus 2 categories.
        int shown = 0;
        for (int row = 0; row < tree.rowCount(); ++row)
            shown += 1 + tree.rowCount(tree.index(row, 0));
        QCOMPARE(shown, before + servers.categories(serverId).size());
        // Both spies start after the tree was first filled, so they count only what the new
        // channel causes.
        QSignalSpy resets(&tree, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&tree, &QAbstractItemModel::rowsInserted);

        // Someone else with the right to do so adds a channel.
        const auto created = service.call("POST", "/api/servers/" + serverId + "/channels",
                                          QJsonObject{{"name", "announcements"}, {"type", "text"}},
                                          grace.accessToken);
        QVERIFY2(created.status == 200 || created.status == 201,
                 qPrintable(QString::number(created.status)));
        // Waits on the store alone; the tree is then checked without polling, so it has to have
        // followed by the time the store shows the channel.
        QTRY_COMPARE_WITH_TIMEOUT(servers.channels(serverId).size(), before + 1, 10000);
        QVERIFY(tree.indexOfChannel(created.json.toObject().value("id").toString()).isValid());
        // One insertion and no reset: a reset would make an attached view drop its rows and build
        // them all again.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(resets.size(), 0);
    }

    // Someone else's message in a channel that is not open marks it unread in
    // the sidebar; opening the channel clears the mark.
    void messagesElsewhereMarkTheirChannelUnread() {
        test::ChatClient ada(service.origin());
        const auto account = service.signIn("ada");
        ada.signIn(account.user, account.accessToken, account.refreshToken);
        auto workspace = ada.workspace();
        QCoro::waitFor(workspace->start());
        const chat::ServerStore& servers = ada.chat->servers();
        const QString serverId = servers.activeServerIdText();
        // Ends up as the last text channel that is not the open one. The server needs at least two
        // text channels for this case.
        QString other;
        for (const chat::Channel& channel : servers.channels(serverId)) {
            if (channel.isText() && channel.id != servers.activeTextChannelIdText())
                other = channel.id;
        }
        QVERIFY(!other.isEmpty());
        const chat::ChannelTreeModel& tree = ada.chat->channelTree();
        // Looks the index up on each call, so it reads the current row even after the tree has
        // changed.
        const auto unread = [&tree, &other] {
            return tree.indexOfChannel(other).data(chat::ChannelTreeModel::UnreadRole).toBool();
        };
        // Makes sure the mark seen later comes from the message sent here and was not there from
        // the start.
        QVERIFY(!unread());

        QVERIFY(!sendAsGrace(other, "over here").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(unread(), 10000);
        // Exactly one, so the event may not be counted twice.
        QCOMPARE(ada.chat->readStates().count(other), 1);

        workspace->openChannel(other);
        // Checked without waiting: opening the channel has to clear the mark at once, not after an
        // answer from the service.
        QVERIFY(!unread());
        QCOMPARE(servers.activeTextChannelIdText(), other);
    }

    // In a server another account owns, a plain member sees no management
    // entries and the service refuses the requests anyway; the owner's
    // rename, reorder and role change reach the member's sidebar as row
    // changes and fresh permissions, without a reload.
    void anotherAccountsChangesReachTheOpenServer() {
        test::ChatClient ada(service.origin());
        const auto account = service.signIn("ada");
        ada.signIn(account.user, account.accessToken, account.refreshToken);
        auto workspace = ada.workspace();
        QCoro::waitFor(workspace->start());
        const chat::ServerStore& servers = ada.chat->servers();
        QString serverId;
        for (const chat::Server& server : servers.servers()) {
            if (server.name == "Weekend Gamers")
                serverId = server.id;
        }
        QVERIFY(!serverId.isEmpty());
        // Awaited because the permissions, the menus and the tree read below belong to the
        // selected server.
        QCoro::waitFor(workspace->selectServer(serverId));
        const QString base = "/api/servers/" + serverId;

        chat::ChannelSidebar& sidebar = *workspace->sidebar();
        QVERIFY(!sidebar.canCreateChannels());
        using Action = chat::SidebarMenu::Action;
        // Looks only for entries that must be absent; a member's menu may well hold others.
        for (const chat::SidebarMenuEntry& entry : sidebar.serverMenu()) {
            QVERIFY(entry.action != Action::CreateChannel &&
                    entry.action != Action::CreateCategory &&
                    entry.action != Action::DeleteServer && entry.action != Action::ServerSettings);
        }
        QVERIFY(sidebar.channelMenu().isEmpty());
        // Sent with ada's own token and in the same form that succeeds for grace in the layout
        // case, so the 403 comes from the missing right and not from a malformed request.
        QCOMPARE(service
                     .call("POST", base + "/channels", QJsonObject{{"name", "x"}, {"type", "text"}},
                           account.accessToken)
                     .status,
                 403);

        chat::ChannelTreeModel& tree = ada.chat->channelTree();
        QAbstractItemModelTester tester(&tree,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Created after the server was selected, since that may reset the tree, and read once at
        // the end, so it covers the rename, the reorder and the role change together.
        QSignalSpy resets(&tree, &QAbstractItemModel::modelReset);

        QString textId;
        for (const chat::Channel& channel : servers.channels(serverId)) {
            if (channel.isText())
                textId = channel.id;
        }
        QVERIFY(service
                    .call("PATCH", base + "/channels/" + textId, QJsonObject{{"name", "renamed"}},
                          grace.accessToken)
                    .status < 300);
        // The index is found by id on each try, and the new name has to arrive through the hub, as
        // the test reloads nothing.
        QTRY_COMPARE_WITH_TIMEOUT(
            tree.indexOfChannel(textId).data(chat::ChannelTreeModel::NameRole).toString(),
            "renamed", 10000);

        // The top level reversed.
        const int topLevel = tree.rowCount();
        // With a single row the reversed order would equal the old one and the check below would
        // prove nothing.
        QVERIFY(topLevel > 1);
        const QString firstBefore =
            tree.index(0, 0).data(chat::ChannelTreeModel::IdRole).toString();
        QJsonArray categories;
        QJsonArray channels;
        // Builds the new layout from what the tree shows now. With three top-level rows, rows 0, 1
        // and 2 get the positions 2, 1 and 0.
        for (int row = 0; row < topLevel; ++row) {
            const QModelIndex at = tree.index(row, 0);
            const QString id = at.data(chat::ChannelTreeModel::IdRole).toString();
            const bool isCategory = at.data(chat::ChannelTreeModel::KindRole).toInt() ==
                                    int(chat::ChannelTreeModel::ItemKind::Category);
            const int position = topLevel - 1 - row;
            if (isCategory) {
                categories.append(QJsonObject{{"id", id}, {"position", position}});
                // Channels inside a category keep their category and order; their positions start
                // again at 0 in each one.
                for (int child = 0; child < tree.rowCount(at); ++child)
                    channels.append(QJsonObject{
                        {"id",
                         tree.index(child, 0, at).data(chat::ChannelTreeModel::IdRole).toString()},
                        {"categoryId", id},
                        {"position", child}});
            } else {
                // A channel outside the categories is sent with a null category and shares one
                // numbering with them, as both stand at the top level.
                channels.append(QJsonObject{
                    {"id", id}, {"categoryId", QJsonValue::Null}, {"position", position}});
            }
        }
        QVERIFY(service
                    .call("PUT", base + "/channels/layout",
                          QJsonObject{{"categories", categories}, {"channels", channels}},
                          grace.accessToken)
                    .status < 300);
        // The former first row has to end as the last one, at index topLevel - 1.
        QTRY_COMPARE_WITH_TIMEOUT(
            tree.index(topLevel - 1, 0).data(chat::ChannelTreeModel::IdRole).toString(),
            firstBefore, 10000);

        // Everyone may now create channels: the member's sidebar offers it.
        core::Role everyone;
        // The role is recognised by its flag and not by its name. If none has it, the id stays
        // empty and the next check fails.
        for (const core::Role& role : servers.roles(serverId)) {
            if (role.isSystemDefault)
                everyone = role;
        }
        QVERIFY(!everyone.id.isEmpty());
        // The request carries a list, so the new permission is added to the ones the role already
        // has and not sent alone.
        QJsonArray permissions = QJsonArray::fromStringList(everyone.permissions);
        permissions.append("CreateChannels");
        QVERIFY(service
                    .call("PATCH", base + "/roles/" + everyone.id,
                          QJsonObject{{"permissions", permissions}}, grace.accessToken)
                    .status < 300);
        // Was false at the start of the case; ada's client has to work out the new right while the
        // server stays open.
        QTRY_VERIFY_WITH_TIMEOUT(sidebar.canCreateChannels(), 10000);
        QCOMPARE(resets.size(), 0);
    }

    void signOutTearsTheLiveConnectionDown() {
        test::ChatClient ada(service.origin());
        const auto account = service.signIn("ada");
        ada.signIn(account.user, account.accessToken, account.refreshToken);
        auto workspace = ada.workspace();
        QCoro::waitFor(workspace->start());
        QCOMPARE(ada.context->realtime().status(), Status::Connected);

        // No sign-out call is made: destroying the workspace is what has to end the connection.
        // The context belongs to ada and outlives it, so the status can still be read, and the
        // wait allows for a closing that takes a moment.
        workspace.reset();
        QTRY_COMPARE(ada.context->realtime().status(), Status::Disconnected);
    }
};

// No window or GUI is needed, so a core application is enough.
QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_chat_workspace.moc"
