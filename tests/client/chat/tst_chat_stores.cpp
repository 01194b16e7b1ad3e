/*
 * Runs the chat stores and the small chat helper functions through Qt Test, with records built
 * from JSON or set field by field and no server connection. A slot whose name ends in `_data`
 * fills a table, and the slot of the same name then runs once per row and fetches its columns by
 * name. The model tests mutate a `ServerStore` and read the result back through roles, with a
 * model tester and signal spies attached, so they check which notifications are sent as well as
 * the final rows. The remaining tests call free functions and compare their return values. Each
 * test builds its own store, so no state passes from one to the next.
 */
#include "client/chat/ChannelContent.h"
#include "client/chat/ConversationSelection.h"
#include "client/chat/InboxTexts.h"
#include "client/chat/ServerStore.h"
#include "client/chat/servers/MemberListModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace parlevo;
using chat::Channel;
using chat::ChannelContent;

namespace {

// Dereferences the parse result without testing it, so the arguments must form a record that
// `Server::fromJson` accepts.
chat::Server server(const QString& id, const QString& name = "Server") {
    return *chat::Server::fromJson(QJsonObject{{"id", id}, {"name", name}});
}

// Channels made here belong to server "s1", and their name equals their id, so a test can tell
// them apart by id alone.
Channel channel(const QString& id, const QString& type, const QString& topic = {}) {
    QJsonObject object{{"id", id}, {"serverId", "s1"}, {"name", id}, {"type", type}};
    // A null topic leaves the key out, while an empty but non-null string would be inserted. This
    // keeps "no topic" distinct from "blank topic".
    if (!topic.isNull())
        object.insert("topic", topic);
    return *Channel::fromJson(object);
}

} // namespace

class TestChatStores : public QObject {
    Q_OBJECT

private slots:
    void recordsRejectWhatTheyCannotShow_data() {
        QTest::addColumn<QJsonObject>("channel");
        QTest::addColumn<bool>("accepted");
        // This channel has no name and is still accepted; a server without a name is rejected in
        // the test body.
        QTest::newRow("text") << QJsonObject{{"id", "c"}, {"serverId", "s"}, {"type", "text"}}
                              << true;
        QTest::newRow("unknown type")
            << QJsonObject{{"id", "c"}, {"serverId", "s"}, {"type", "stage"}} << false;
        QTest::newRow("no id") << QJsonObject{{"serverId", "s"}, {"type", "voice"}} << false;
        // A numeric id is refused rather than converted to the string "7".
        QTest::newRow("id of the wrong type")
            << QJsonObject{{"id", 7}, {"serverId", "s"}, {"type", "voice"}} << false;
    }

    void recordsRejectWhatTheyCannotShow() {
        QFETCH(QJsonObject, channel);
        QFETCH(bool, accepted);
        QCOMPARE(Channel::fromJson(channel).has_value(), accepted);
        // From here on the checks do not depend on the fetched row, so they simply repeat for each
        // one.
        QVERIFY(!chat::Server::fromJson(QJsonObject{{"id", "s"}}).has_value());
        // A bad element is dropped without failing the whole list: "junk" is not an object and the
        // last object has no fields, so one of the three entries remains.
        const auto servers = chat::recordsFromJson<chat::Server>(
            QJsonArray{QJsonObject{{"id", "a"}, {"name", "A"}}, "junk", QJsonObject{}});
        QCOMPARE(servers.size(), 1);
    }

    void serverStoreKeepsTheSelectionConsistent() {
        chat::ServerStore store;
        QAbstractItemModelTester tester(&store);
        QSignalSpy active(&store, &chat::ServerStore::activeServerChanged);
        store.setServers({server("s1", "Parlevo Studio"), server("s2")});
        // The voice channel comes first on purpose. Activating the server must then pick
        // "general", which shows that the choice goes by type and not by position.
        store.setChannels("s1", {channel("voice", "voice"), channel("general", "text")});

        store.setActiveServer("s1");
        QCOMPARE(store.activeChannelIdText(), "general");
        QCOMPARE(store.activeTextChannelIdText(), "general");
        QVERIFY(store.data(store.index(0), chat::ServerStore::ActiveRole).toBool());
        QCOMPARE(store.data(store.index(0), chat::ServerStore::InitialsRole).toString(), "PS");

        store.setActiveServer("s1"); // nothing new
        // Two calls with the same id give one signal, because the second changes nothing.
        QCOMPARE(active.count(), 1);

        store.addServer(server("s1", "Renamed")); // known id: replaced in place
        QCOMPARE(store.rowCount(), 2);
        QCOMPARE(store.server("s1")->name, "Renamed");

        // Removing the active server clears the selection instead of moving it to "s2", and the
        // channels held for the removed server go with it.
        store.removeServer("s1");
        QCOMPARE(store.rowCount(), 1);
        QVERIFY(!store.activeServerId());
        QVERIFY(!store.activeChannelId());
        QVERIFY(store.channels("s1").isEmpty());
    }

    // A new server list is merged as row operations: the rail keeps its
    // delegates and every surviving row its persistent index.
    void serverListMergesRows_data() {
        // Every row starts from a, b, c, d. The first letter of an entry is the id and the whole
        // entry is the name, and the second column is the number of dataChanged signals expected.
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<int>("renamedSignals");
        QTest::newRow("same") << QStringList{"a", "b", "c", "d"} << 0;
        QTest::newRow("renamed") << QStringList{"a", "b!", "c", "d"} << 1;
        QTest::newRow("reordered") << QStringList{"d", "a", "c", "b"} << 0;
        QTest::newRow("removed and added") << QStringList{"e", "b", "f", "d"} << 0;
        QTest::newRow("emptied") << QStringList{} << 0;
        QTest::newRow("repeated key") << QStringList{"a", "a", "b"} << 0;
        QTest::newRow("everything new") << QStringList{"x", "y"} << 0;
    }

    void serverListMergesRows() {
        QFETCH(QStringList, next);
        QFETCH(int, renamedSignals);
        // "b!" is server b under a new name.
        const auto list = [](const QStringList& ids) {
            QList<chat::Server> servers;
            for (const QString& id : ids)
                servers.append(server(id.left(1), id));
            return servers;
        };
        chat::ServerStore store;
        QAbstractItemModelTester tester(&store,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        store.setServers(list({"a", "b", "c", "d"}));
        // Taken before the merge so that it has to follow b. In the "reordered" row b goes from
        // row 1 to row 3, and the index must still yield "b"; removing and reinserting the row
        // would invalidate it.
        QPersistentModelIndex b(store.index(1));
        // The spies are created after the initial fill, so they count what the second `setServers`
        // call emits.
        QSignalSpy resets(&store, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&store, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&store, &chat::ServerStore::countChanged);

        store.setServers(list(next));
        QStringList shown;
        for (int row = 0; row < store.rowCount(); ++row)
            shown << store.data(store.index(row), chat::ServerStore::NameRole).toString();
        // For a repeated id the first occurrence sets the position: a, a, b is expected to show as
        // a, b.
        next.removeDuplicates();
        QCOMPARE(shown, next);
        // Holds even for "emptied" and "everything new", where no old row survives.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changed.size(), renamedSignals);
        // The count signal compares the sizes before and after the merge. Replacing a and c with e
        // and f keeps four rows and emits nothing, while going from four rows to two emits once,
        // not once per removed row.
        QCOMPARE(count.size(), next.size() == 4 ? 0 : 1);
        if (next.contains("b") || next.contains("b!"))
            QCOMPARE(store.data(b, chat::ServerStore::IdRole).toString(), "b");
        else
            QVERIFY(!b.isValid());
    }

    // The open server's members follow the store by rows: presence changes
    // touch one row and one role, a refreshed list is merged, another server
    // replaces the rows.
    void memberListFollowsTheOpenServer() {
        // The display name is the id in upper case, so the text shown reveals its source:
        // "Countess" is the nickname winning over "ADA", and "BOB" is the fallback when there is
        // no nickname.
        const auto member = [](const QString& id, const QString& nickname = {}) {
            QJsonObject object{{"userId", id},
                               {"username", id},
                               {"displayName", id.toUpper()},
                               {"status", "online"}};
            if (!nickname.isEmpty())
                object.insert("nickname", nickname);
            return *core::ServerMember::fromJson(object);
        };
        chat::ServerStore store;
        // The model works on the store it is given, so the store is declared first and destroyed
        // last.
        chat::MemberListModel members(store);
        QAbstractItemModelTester tester(&members,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        store.setServers({server("s1"), server("s2")});
        store.setMembers("s1", {member("ada", "Countess"), member("bob")});
        store.setMembers("s2", {member("eve")});
        // Members are already stored for both servers, but the model stays empty until one of them
        // is active.
        QCOMPARE(members.rowCount(), 0);

        store.setActiveServer("s1");
        QCOMPARE(members.rowCount(), 2);
        QCOMPARE(members.index(0).data(chat::MemberListModel::NameRole).toString(), "Countess");
        QCOMPARE(members.index(1).data(chat::MemberListModel::NameRole).toString(), "BOB");

        // Created after the first activation, so the rows loaded by that switch are not counted.
        QSignalSpy resets(&members, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&members, &QAbstractItemModel::dataChanged);
        store.updateMemberStatus("bob", core::PresenceStatus::Dnd);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        // The third argument of dataChanged lists the changed roles. An empty list would mean that
        // all of them may have changed, so the exact list matters here.
        QCOMPARE(changed.first().at(2).value<QList<int>>(),
                 QList<int>{chat::MemberListModel::PresenceRole});
        QCOMPARE(members.index(1).data(chat::MemberListModel::PresenceRole).toInt(),
                 int(chat::MemberListModel::Presence::Dnd));

        // One call that moves bob to the top, inserts cy and puts ada last, which the model must
        // absorb without a reset.
        store.setMembers("s1", {member("bob"), member("cy"), member("ada", "Countess")});
        QCOMPARE(members.rowCount(), 3);
        QCOMPARE(members.index(0).data(chat::MemberListModel::UserIdRole).toString(), "bob");
        // Checked before the switch to "s2", so this test does not limit how the rows are replaced
        // when the server changes.
        QCOMPARE(resets.size(), 0);

        store.setActiveServer("s2");
        QCOMPARE(members.rowCount(), 1);
        QCOMPARE(members.index(0).data(chat::MemberListModel::UserIdRole).toString(), "eve");
    }

    // A later directory page replaces members already listed in place and
    // appends the new ones; its cursor wins, the last page has none.
    void directoryPagesMergeByUser() {
        // The user id is the first letter of the name, so "b2" is user b under a new display name.
        // An empty cursor leaves `nextCursor` out, as on a last page.
        const auto page = [](const QStringList& names, const QString& cursor) {
            QJsonArray members;
            for (const QString& name : names)
                members.append(QJsonObject{{"userId", name.left(1)}, {"displayName", name}});
            QJsonObject object{{"members", members}};
            if (!cursor.isEmpty())
                object.insert("nextCursor", cursor);
            return *core::MemberDirectoryPage::fromJson(object);
        };
        chat::ServerStore store;
        QSignalSpy changed(&store, &chat::ServerStore::membersChanged);
        store.setMemberDirectoryPage("s1", page({"a", "b"}, "c1"));
        // User b keeps its second place and takes the new name, c and d go to the end, and the
        // missing cursor clears "c1".
        store.appendMemberDirectoryPage("s1", page({"b2", "c", "d"}, {}));
        // An empty page adds no members but still announces a change, hence three signals below.
        store.appendMemberDirectoryPage("s1", page({}, {}));
        const chat::ServerStore::MemberDirectory directory = store.directory("s1");
        QStringList names;
        for (const core::ServerMember& member : directory.members)
            names << member.displayName;
        QCOMPARE(names, (QStringList{"a", "b2", "c", "d"}));
        QVERIFY(!directory.nextCursor);
        QCOMPARE(changed.size(), 3);
        // Asking for a server that never received a page gives an empty directory.
        QVERIFY(store.directory("s2").members.isEmpty());
    }

    void inboxTextsFollowTheCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << 0 << "social.inbox.noConversationsTitle"
                              << "social.inbox.noConversationsBody";
        QTest::newRow("one") << 1 << "social.inbox.title"
                             << "social.inbox.subtitle";
        QTest::newRow("negative reads as none") << -1 << "social.inbox.noConversationsTitle"
                                                << "social.inbox.noConversationsBody";
    }

    void inboxTextsFollowTheCount() {
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, summary);
        QCOMPARE(chat::inboxTitle(count).key, title);
        // The active count is 2 in every row, even above a count of 1, where it is passed on
        // unclamped. With nothing to count, the text takes no parameters at all.
        const chat::CatalogueText text = chat::inboxSummary(count, 2);
        QCOMPARE(text.key, summary);
        if (count > 0)
            QCOMPARE(text.parameters, (QVariantMap{{"count", count}, {"activeCount", 2}}));
        else
            QVERIFY(text.parameters.isEmpty());
    }

    void serverInitials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Initials are the upper-cased first letters of the first two words, so "The Big Room"
        // gives TB and not TR. Surrounding spaces do not count as words, and dotless ı becomes a
        // plain I.
        QTest::newRow("two words") << "weekend gamers"
                                   << "WG";
        QTest::newRow("three words") << "The Big Room"
                                     << "TB";
        QTest::newRow("spaces") << "  solo  "
                                << "S";
        QTest::newRow("turkish") << "ılık çay"
                                 << "IÇ";
    }

    void serverInitials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(chat::serverInitials(name), initials);
    }

    void channelContentFirstMatchWins() {
        const Channel text = channel("t", "text");
        const Channel voice = channel("v", "voice");
        using Input = chat::ChannelContentInput;
        // Each case drops what won the one before while leaving the lower choices available. The
        // second, for example, still passes a text channel last, so the voice room has to win over
        // the chat.
        QCOMPARE(chat::chooseChannelContent(Input{true, true, &text, &text}),
                 ChannelContent::ScreenShare);
        QCOMPARE(chat::chooseChannelContent(Input{true, false, &voice, &text}),
                 ChannelContent::VoiceRoom);
        QCOMPARE(chat::chooseChannelContent(Input{false, false, nullptr, &text}),
                 ChannelContent::Chat);
        QCOMPARE(chat::chooseChannelContent(Input{false, false, nullptr, nullptr}),
                 ChannelContent::Waiting);

        // Channel a has no topic and b is not a text channel, so both are skipped and the topic of
        // c is used with its spaces trimmed. A topic of spaces alone counts as none.
        QCOMPARE(chat::serverFocusLine({channel("a", "text"), channel("b", "voice", "not text"),
                                        channel("c", "text", " Mock-ups ")}),
                 std::optional<QString>("Mock-ups"));
        QVERIFY(!chat::serverFocusLine({channel("a", "text", "  ")}));
    }

    void defaultConversation_data() {
        using Conversations = QList<core::ConversationSummary>;
        QTest::addColumn<Conversations>("conversations");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("chosen");
        // The two dated records fill different time fields, so choosing the newest has to take
        // both `lastMessageAt` and `updatedAt` into account.
        const core::ConversationSummary old{.id = "old", .lastMessageAt = "2026-01-01T10:00:00Z"};
        const core::ConversationSummary recent{.id = "recent", .updatedAt = "2026-03-01T10:00:00Z"};
        const core::ConversationSummary undated{.id = "undated"};
        // With no conversations the result is an empty string, even though a selection was given.
        QTest::newRow("empty") << Conversations{} << "gone"
                               << "";
        QTest::newRow("newest first") << Conversations{old, recent} << ""
                                      << "recent";
        QTest::newRow("selection kept") << Conversations{old, recent} << "old"
                                        << "old";
        // "gone" is not in the list, so the default applies. The undated record comes first but
        // loses to the dated one, and it is chosen only when nothing dated exists, as in the last
        // row.
        QTest::newRow("stale selection") << Conversations{undated, old} << "gone"
                                         << "old";
        QTest::newRow("only undated") << Conversations{undated} << ""
                                      << "undated";
    }

    void defaultConversation() {
        // The type fetched must match the column's type. The alias used for the column is local to
        // the data function, so the full type is written out here.
        QFETCH(QList<core::ConversationSummary>, conversations);
        QFETCH(QString, selected);
        QFETCH(QString, chosen);
        QCOMPARE(chat::defaultConversationId(conversations, selected), chosen);
    }
};

// Runs the tests without a GUI application object, so nothing above may need a window. The
// generated moc file is included below because the `Q_OBJECT` class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestChatStores)
#include "tst_chat_stores.moc"
