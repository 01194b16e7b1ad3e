#include "assets/CatalogueKeys.h"
#include "client/chat/servers/ChannelSidebar.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/chat/servers/SidebarMenus.h"
#include "client/chat/servers/SidebarRules.h"
#include "client/core/ToastStore.h"
#include "client/core/hub/HubClient.h"
#include "client/core/i18n/Localizer.h"
#include "tests/client/chat/ChatSession.h"
#include "tests/client/core/DevServiceProcess.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QQmlEngine>
#include <QTest>

#include <limits>

using namespace parlevo;
using chat::DropTarget;
using chat::LayoutItem;
using chat::SidebarMenuEntry;
using Placement = chat::SidebarMenu::Placement;

namespace {

// The user id handed to the rule functions as the current user. A server counts as owned in these
// tests when its ownerId equals this value.
const QString kMe = QStringLiteral("me");

// With owner false the ownerId is a different, non-empty id, so ownership grants nothing and the
// outcome depends on the permission names alone.
core::Server serverWith(bool owner, const QStringList& permissions) {
    core::Server server;
    server.id = QStringLiteral("s1");
    server.name = QStringLiteral("Studio");
    server.ownerId = owner ? kMe : QStringLiteral("someone-else");
    server.currentUserPermissions = permissions;
    return server;
}

// "settings | invite": the last part of each key, "-" after a disabled entry,
// "|" for a separator.
QString entriesText(const QList<SidebarMenuEntry>& entries) {
    // The text after the last dot stands for an entry: "channelSidebar.serverMenu.invite" becomes
    // "invite", and a disabled settings entry becomes "settings-". An empty list gives an empty
    // string, which is how the tables write a menu that offers nothing.
    QStringList parts;
    for (const SidebarMenuEntry& entry : entries) {
        if (entry.isSeparator())
            parts << QStringLiteral("|");
        else
            parts << entry.textKey.section(u'.', -1) + (entry.enabled ? u""_qs : u"-"_qs);
    }
    return parts.join(u' ');
}

// The kind role carries the enum as an int, so the comparison casts the enum instead of reading a
// typed value from the variant.
bool isCategory(const QModelIndex& index) {
    using Tree = chat::ChannelTreeModel;
    return index.data(Tree::KindRole).toInt() == static_cast<int>(Tree::ItemKind::Category);
}

// Reads one level only. An invalid parent index stands for the root, so passing {} lists the
// top-level entries.
QStringList childNames(const chat::ChannelTreeModel& tree, const QModelIndex& parent) {
    QStringList names;
    for (int row = 0; row < tree.rowCount(parent); ++row)
        names << tree.index(row, 0, parent).data(chat::ChannelTreeModel::NameRole).toString();
    return names;
}

// The order a tree shows: "a, B[c, d]".
QString treeText(const chat::ChannelTreeModel& tree) {
    // childNames appends exactly one name for each row, so rows[row] and the tree's row number
    // keep pointing at the same entry while the brackets are added below.
    QStringList rows = childNames(tree, {});
    for (int row = 0; row < tree.rowCount(); ++row) {
        const QModelIndex index = tree.index(row, 0);
        // A category gets its brackets even when it has no channels, as in "Archive[]", which
        // tells it apart from a top-level channel.
        if (isCategory(index))
            rows[row] += u'[' + childNames(tree, index).join(u", ") + u']';
    }
    return rows.join(u", ");
}

// The channels a category shows, by the category's name.
QStringList childrenOf(const chat::ChannelTreeModel& tree, const QString& category) {
    // The first category with this name wins. A category without channels and a name that is not
    // in the tree both give an empty list.
    for (int row = 0; row < tree.rowCount(); ++row) {
        const QModelIndex index = tree.index(row, 0);
        if (isCategory(index) && index.data(chat::ChannelTreeModel::NameRole) == category)
            return childNames(tree, index);
    }
    return {};
}

using test::placesOf;

// Puts the client's records through the same channelLayoutOf and placesOf as servicePlaces does
// for the service's records, so the two lists can be compared directly. A channel in a category
// reads as "channelId@categoryId:position".
QStringList storedPlaces(const chat::ServerStore& servers, const QString& serverId) {
    return placesOf(
        chat::channelLayoutOf({servers.categories(serverId), servers.channels(serverId)}));
}

} // namespace

class TestSidebar : public QObject {
    Q_OBJECT

    test::DevServiceProcess service{true};

    using Session = test::ChatSession;

    // The caller owns the session. It signs in to the shared service, so it starts from what
    // earlier slots have saved there.
    std::unique_ptr<Session> signIn(const QString& username) {
        return test::signInSession(service, username);
    }

    // What the service holds now, as the caller sees it.
    QStringList servicePlaces(const Session& session, const QString& serverId) {
        // Both requests carry the session's own access token, because categories and channels are
        // judged as this user gets them and not as some other account would.
        const auto categories = service.call(
            "GET", "/api/servers/" + serverId + "/channels/categories", {}, session.accessToken);
        const auto channels =
            service.call("GET", "/api/servers/" + serverId + "/channels", {}, session.accessToken);
        // Categories and channels are needed together: the layout mixes top-level channels with
        // categories, so neither list gives the positions alone.
        return placesOf(
            chat::channelLayoutOf({core::recordsFromJson<core::ChannelCategory>(categories.json),
                                   core::recordsFromJson<core::Channel>(channels.json)}));
    }

private slots:
    // When this check fails, Qt Test runs none of the test slots, so they can rely on a running
    // service.
    void initTestCase() { QVERIFY(service.start()); }

    // Who sees which entry of the server menu, separators only between
    // groups that are there.
    void serverMenu_data() {
        // The entries column uses the notation of entriesText, so one string checks the order, the
        // separators and the enabled state at once.
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("entries");
        const QStringList none;
        // Ownership alone opens the whole menu: the permission list is empty here.
        QTest::newRow("owner without names")
            << true << none << "settings | invite | createChannel createCategory | deleteServer";
        // Administrator equals the owner's menu except for the last entry. Deleting stays with the
        // owner, and leaving takes its place.
        QTest::newRow("administrator")
            << false << QStringList{"Administrator"}
            << "settings | invite | createChannel createCategory | leaveServer";
        // ViewChannel and Connect add nothing to this menu; the invite entry comes from
        // CreateInvites.
        QTest::newRow("plain member")
            << false << QStringList{"CreateInvites", "ViewChannel", "Connect"}
            << "invite | leaveServer";
        // With no group above it, the leave entry stands without a leading separator.
        QTest::newRow("nothing") << false << none << "leaveServer";
        // This row and the next two show that ManageServerSettings, ManageRoles or ManageInvites
        // is each enough on its own for the settings entry.
        QTest::newRow("server settings")
            << false << QStringList{"ManageServerSettings"} << "settings | leaveServer";
        QTest::newRow("roles") << false << QStringList{"ManageRoles"} << "settings | leaveServer";
        // Managing invites opens the settings but does not bring the invite entry, which needs
        // CreateInvites.
        QTest::newRow("managing invites alone")
            << false << QStringList{"ManageInvites"} << "settings | leaveServer";
        // One permission, CreateChannels, brings both create entries; there is no separate name
        // for categories in these rows.
        QTest::newRow("creating channels and inviting")
            << false << QStringList{"CreateChannels", "CreateInvites"}
            << "invite | createChannel createCategory | leaveServer";
        // The invite group between settings and the create entries is absent, so a single
        // separator must stand there and not two in a row.
        QTest::newRow("settings and creating")
            << false << QStringList{"ManageServerSettings", "CreateChannels"}
            << "settings | createChannel createCategory | leaveServer";
    }
    void serverMenu() {
        QFETCH(bool, owner);
        QFETCH(QStringList, permissions);
        QFETCH(QString, entries);
        const core::Server server = serverWith(owner, permissions);
        QCOMPARE(entriesText(chat::serverMenuEntries(&server, kMe)), entries);
    }

    // The rail's menu reads the server's own permission list: Administrator
    // alone, or managing invites, offers no settings there.
    void railMenu_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("entries");
        QTest::newRow("owner") << true << QStringList{} << "settings delete";
        QTest::newRow("administrator") << false << QStringList{"Administrator"} << "leave";
        QTest::newRow("server settings")
            << false << QStringList{"ManageServerSettings"} << "settings leave";
        QTest::newRow("roles") << false << QStringList{"ManageRoles"} << "settings leave";
        QTest::newRow("invites") << false << QStringList{"ManageInvites", "CreateInvites"}
                                 << "leave";
    }
    void railMenu() {
        QFETCH(bool, owner);
        QFETCH(QStringList, permissions);
        QFETCH(QString, entries);
        const core::Server server = serverWith(owner, permissions);
        QCOMPARE(entriesText(chat::railMenuEntries(&server, kMe)), entries);
        QVERIFY(chat::railMenuEntries(nullptr, kMe).isEmpty());
    }

    // The category, channel and insert menus and the toolbar buttons; "-"
    // marks an entry shown disabled.
    void itemMenus_data() {
        // An empty string in a menu column means that the menu has no entries at all, not that its
        // entries are disabled.
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("nothing") << false << QStringList{} << ""
                                 << ""
                                 << "" << false;
        // Permission to reorder opens no menu and no create button. Its effect is on dragging,
        // which canDrag_data covers.
        QTest::newRow("reordering only") << false << QStringList{"ManageChannelOrder"} << ""
                                         << ""
                                         << "" << false;
        // A category can take a new channel, so its menu opens with settings and permissions
        // greyed out. A channel cannot contain one, so its own menu stays empty.
        QTest::newRow("create") << false << QStringList{"CreateChannels"}
                                << "createChannel settings- permissions-"
                                << ""
                                << "createChannel" << true;
        // Editing enables settings and permissions together, and the delete entry is left out
        // entirely, not shown disabled.
        QTest::newRow("edit") << false << QStringList{"EditChannels"} << "settings permissions"
                              << "settings permissions"
                              << "" << false;
        // Deleting alone keeps the two editing entries visible but disabled, so the menu has the
        // same shape as for someone who may also edit.
        QTest::newRow("delete") << false << QStringList{"DeleteChannels"}
                                << "settings- permissions- delete"
                                << "settings- permissions- delete"
                                << "" << false;
        // The insert menu and the toolbar follow the right to create, so even editing and deleting
        // together leave them off.
        QTest::newRow("edit and delete") << false << QStringList{"EditChannels", "DeleteChannels"}
                                         << "settings permissions delete"
                                         << "settings permissions delete"
                                         << "" << false;
        // The owner's row and the administrator's row below expect the same result, one with an
        // empty permission list and the other with a single name.
        QTest::newRow("owner") << true << QStringList{}
                               << "createChannel settings permissions delete"
                               << "settings permissions delete"
                               << "createChannel" << true;
        QTest::newRow("administrator")
            << false << QStringList{"Administrator"} << "createChannel settings permissions delete"
            << "settings permissions delete"
            << "createChannel" << true;
    }
    void itemMenus() {
        QFETCH(bool, owner);
        QFETCH(QStringList, permissions);
        QFETCH(QString, category);
        QFETCH(QString, channel);
        QFETCH(QString, insert);
        QFETCH(bool, toolbar);
        const core::Server server = serverWith(owner, permissions);
        // The four checks use the same server and user, so a row fails when one place grants an
        // action that its neighbour would not.
        QCOMPARE(entriesText(chat::categoryMenuEntries(&server, kMe)), category);
        QCOMPARE(entriesText(chat::channelMenuEntries(&server, kMe)), channel);
        QCOMPARE(entriesText(chat::insertMenuEntries(&server, kMe)), insert);
        QCOMPARE(chat::showsCreateButtons(&server, kMe), toolbar);
    }

    // The rule functions take the server as a pointer, and null means that no server is open. They
    // have to answer with empty lists or false and must not read through it.
    void nothingIsOfferedWithoutAServerOrAUser() {
        QVERIFY(chat::serverMenuEntries(nullptr, kMe).isEmpty());
        QVERIFY(chat::categoryMenuEntries(nullptr, kMe).isEmpty());
        QVERIFY(chat::channelMenuEntries(nullptr, kMe).isEmpty());
        QVERIFY(chat::insertMenuEntries(nullptr, kMe).isEmpty());
        QVERIFY(!chat::showsCreateButtons(nullptr, kMe));
        // Saving is false here, so the refusal can only come from the missing server and not from
        // a save in progress.
        QVERIFY(!chat::canDragItems(nullptr, kMe, false));
        // An empty user id is nobody, not the owner of a server without one.
        core::Server ownerless = serverWith(false, {});
        // With ownerId and the user id both empty, a bare comparison of the two would call this
        // user the owner and offer deleteServer. The expected leaveServer shows that an empty id
        // is ruled out first.
        ownerless.ownerId.clear();
        QCOMPARE(entriesText(chat::serverMenuEntries(&ownerless, QString())), "leaveServer");
    }

    void everyTextKeyIsInTheCatalogue() {
        const core::Server server = serverWith(true, {});
        QStringList keys;
        for (const auto& entries :
             {chat::serverMenuEntries(&server, kMe), chat::categoryMenuEntries(&server, kMe),
              chat::channelMenuEntries(&server, kMe), chat::insertMenuEntries(&server, kMe),
              chat::serverMenuEntries(&server, QStringLiteral("member")),
              chat::railMenuEntries(&server, kMe),
              chat::railMenuEntries(&server, QStringLiteral("member"))}) {
            for (const SidebarMenuEntry& entry : entries) {
                if (!entry.isSeparator())
                    keys << entry.textKey;
            }
        }
        for (const LayoutItem::Kind kind :
             {LayoutItem::Kind::Category, LayoutItem::Kind::Channel}) {
            for (const core::ChannelType type : {core::ChannelType::Text, core::ChannelType::Voice})
                keys << chat::dragPreviewKey(kind, type);
        }
        QCOMPARE(keys.size(), 21);
        for (const QString& key : std::as_const(keys))
            QVERIFY2(catalogue::isCatalogueKey(key.toStdString()), qPrintable(key));
    }

    void dragPreviewSaysWhatMoves() {
        using core::ChannelType;
        QCOMPARE(chat::dragPreviewKey(LayoutItem::Kind::Channel, ChannelType::Text),
                 "channelSidebar.preview.moveTextChannel");
        QCOMPARE(chat::dragPreviewKey(LayoutItem::Kind::Channel, ChannelType::Voice),
                 "channelSidebar.preview.moveVoiceChannel");
        // The function takes a channel type in every case; for a category the key names only the
        // category.
        QCOMPARE(chat::dragPreviewKey(LayoutItem::Kind::Category, ChannelType::Text),
                 "channelSidebar.preview.moveCategory");
    }

    void topic_data() {
        // One input is followed through three results: the text left in the field, the number the
        // counter shows and the value that is sent.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("counter");
        // Null: sent as null.
        QTest::addColumn<QString>("sent");
        // Exactly as long as the limit, so it serves both as an input that must stay whole and as
        // the expected result of a cut.
        const QString x120(120, u'x');
        QTest::newRow("empty") << ""
                               << "" << 0 << QString();
        // The field keeps the blanks as typed, while the counter and the sent value work on the
        // trimmed text, which is empty and therefore goes out as null.
        QTest::newRow("blank") << "   "
                               << "   " << 0 << QString();
        // The input has 12 characters, 4 of them padding. The field keeps all 12, the counter
        // shows 8 and the padding is not sent.
        QTest::newRow("padded") << "  Mock-ups  "
                                << "  Mock-ups  " << 8 << "Mock-ups";
        QTest::newRow("exactly the limit") << x120 << x120 << 120 << x120;
        QTest::newRow("long paste is cut") << QString(130, u'x') << x120 << 120 << x120;
        // The input is 2 + 118 + 2 + 2 = 124 characters. The cut counts the leading blanks, so the
        // field keeps 120 characters: two blanks and 118 letters. Trimming then leaves 118 for the
        // counter and the sent value.
        QTest::newRow("counter counts the trimmed text")
            << "  " + QString(118, u'y') + "  zz"
            << "  " + QString(118, u'y') << 118 << QString(118, u'y');
        // An emoji across the limit is dropped whole, never half of it kept.
        QTest::newRow("surrogate pair at the cut")
            << QString(119, u'x') + QStringLiteral("\U0001F600") << QString(119, u'x') << 119
            << QString(119, u'x');
    }
    void topic() {
        QFETCH(QString, input);
        QFETCH(QString, field);
        QFETCH(int, counter);
        QFETCH(QString, sent);
        // The cut applies to the raw text with its padding, so trimming must not happen in the
        // field while someone is still typing.
        QCOMPARE(chat::limitTopicInput(input), field);
        // The counter is computed from the limited text, as the field would hold it, so the long
        // paste row expects 120 and not 130.
        QCOMPARE(chat::topicLength(chat::limitTopicInput(input)), counter);
        // This call gets the raw input and not the limited one, so topicToSend has to apply the
        // limit itself: 130 letters must still come out as 120.
        const std::optional<QString> topic = chat::topicToSend(input);
        // Presence is compared separately because a null QString equals an empty one. The value
        // check below could not tell "no topic" from an empty topic.
        QCOMPARE(topic.has_value(), !sent.isNull());
        QCOMPARE(topic.value_or(QString()), sent);
    }

    void names() {
        QCOMPARE(chat::nameToSend(QStringLiteral("  general ")).value_or("<none>"), "general");
        QVERIFY(!chat::nameToSend(QStringLiteral(" \t ")));
        QVERIFY(!chat::nameToSend(QString()));
    }

    // Only the typed text is trimmed.
    void deleteConfirmation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        // Each row compares the server's name as stored with what was typed. Blanks around the
        // typed text are forgiven; letter case, missing words and inner blanks are not.
        QTest::newRow("exact") << "Parlevo Studio"
                               << "Parlevo Studio" << true;
        QTest::newRow("trailing spaces") << "Parlevo Studio"
                                         << "Parlevo Studio   " << true;
        QTest::newRow("leading spaces") << "Parlevo Studio"
                                        << "  Parlevo Studio" << true;
        QTest::newRow("other case") << "Parlevo Studio"
                                    << "parlevo studio" << false;
        QTest::newRow("part") << "Parlevo Studio"
                              << "Parlevo" << false;
        QTest::newRow("inner space") << "Parlevo Studio"
                                     << "Parlevo  Studio" << false;
        // The typed "Studio " is trimmed to "Studio" and then compared with the untrimmed name
        // "Studio ", so even an identical-looking input does not match.
        QTest::newRow("name's own space is kept") << "Studio "
                                                  << "Studio " << false;
        QTest::newRow("nothing typed") << "Studio"
                                       << "" << false;
    }
    void deleteConfirmation() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(chat::deleteConfirmationMatches(name, typed), matches);
    }

    // The threshold is 6 pixels of straight-line distance, and reaching it exactly counts as a
    // drag. It is neither the larger of the two axes nor their sum, as the diagonal rows show.
    void dragThreshold_data() {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("current");
        QTest::addColumn<bool>("drags");
        QTest::newRow("still") << QPointF(10, 10) << QPointF(10, 10) << false;
        QTest::newRow("5 px across") << QPointF(10, 10) << QPointF(15, 10) << false;
        QTest::newRow("6 px across") << QPointF(10, 10) << QPointF(16, 10) << true;
        QTest::newRow("6 px up") << QPointF(10, 10) << QPointF(10, 4) << true;
        // The root of 4² + 4² is about 5.66, below 6. Adding the axes would give 8 and start a
        // drag, so this row rules that out.
        QTest::newRow("5.66 px diagonally") << QPointF(0, 0) << QPointF(4, 4) << false;
        // Each axis moves only 4.25 pixels, but the distance is about 6.01. A check of each axis
        // alone would miss it.
        QTest::newRow("6.01 px diagonally") << QPointF(0, 0) << QPointF(4.25, -4.25) << true;
        // The root of 6² + 8² is 10. The negative x also shows that direction does not matter.
        QTest::newRow("10 px") << QPointF(0, 0) << QPointF(-6, 8) << true;
    }
    void dragThreshold() {
        QFETCH(QPointF, press);
        QFETCH(QPointF, current);
        QFETCH(bool, drags);
        QCOMPARE(chat::startsDrag(press, current), drags);
    }

    void canDrag_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("drags");
        // The saving column stands for a layout change still on its way to the service. It blocks
        // dragging whatever the rights are, for the owner too.
        QTest::newRow("channel order")
            << false << QStringList{"ManageChannelOrder"} << false << true;
        QTest::newRow("while saving")
            << false << QStringList{"ManageChannelOrder"} << true << false;
        QTest::newRow("administrator") << false << QStringList{"Administrator"} << false << true;
        QTest::newRow("owner") << true << QStringList{} << false << true;
        QTest::newRow("owner while saving") << true << QStringList{} << true << false;
        // Creating and editing channels do not include moving them; reordering has its own
        // permission.
        QTest::newRow("creating is not ordering")
            << false << QStringList{"CreateChannels", "EditChannels"} << false << false;
    }
    void canDrag() {
        QFETCH(bool, owner);
        QFETCH(QStringList, permissions);
        QFETCH(bool, saving);
        QFETCH(bool, drags);
        const core::Server server = serverWith(owner, permissions);
        QCOMPARE(chat::canDragItems(&server, kMe, saving), drags);
    }

    // Categories do not nest, so a dragged category finds slots only between top-level entries,
    // while a channel can land at either level.
    void slotsOffered() {
        using Scope = DropTarget::Scope;
        QVERIFY(chat::offersSlot(LayoutItem::Kind::Channel, Scope::TopLevel));
        QVERIFY(chat::offersSlot(LayoutItem::Kind::Channel, Scope::Category));
        QVERIFY(chat::offersSlot(LayoutItem::Kind::Category, Scope::TopLevel));
        QVERIFY(!chat::offersSlot(LayoutItem::Kind::Category, Scope::Category));
    }

    // Moving people between voice channels: MoveMembers, no bots, and the
    // role hierarchy.
    void memberDrag_data() {
        // The target column names a user, and memberDrag also uses that text as the role id, so
        // "low" is a member who holds the low role.
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("myRole");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("drags");
        const QStringList move{"MoveMembers"};
        QTest::newRow("owner moves a member") << true << QStringList{} << ""
                                              << "low" << true;
        // Ownership passes the permission and hierarchy checks, so only the bot flag can turn this
        // row down.
        QTest::newRow("owner never moves a bot") << true << QStringList{} << ""
                                                 << "bot" << false;
        QTest::newRow("above the target") << false << move << "high"
                                          << "low" << true;
        QTest::newRow("below the target") << false << move << "low"
                                          << "high" << false;
        // Equal rank is not enough to move someone else; one's role has to stand strictly above
        // the target's.
        QTest::newRow("same role") << false << move << "low"
                                   << "low" << false;
        // Moving oneself skips the hierarchy, since nobody outranks themselves, but the next row
        // shows that it still needs MoveMembers.
        QTest::newRow("myself") << false << move << "low"
                                << "me" << true;
        QTest::newRow("myself without the permission") << false << QStringList{} << "low"
                                                       << "me" << false;
        // The highest role in the test does not outrank the owner, who is recognised by the
        // server's ownerId and not by a role.
        QTest::newRow("never the owner") << false << move << "high"
                                         << "owner" << false;
        QTest::newRow("hierarchy without the permission")
            << false << QStringList{"KickMembers"} << "high"
            << "low" << false;
    }
    void memberDrag() {
        QFETCH(bool, owner);
        QFETCH(QStringList, permissions);
        QFETCH(QString, myRole);
        QFETCH(QString, target);
        QFETCH(bool, drags);
        // The larger position ranks higher: 2 stands above 1.
        core::Role high, low;
        high.id = QStringLiteral("high");
        high.position = 2;
        low.id = QStringLiteral("low");
        low.position = 1;
        // An empty role name leaves the member without any role. The owner rows use this, so their
        // rights cannot come from a rank.
        const auto member = [](const QString& userId, const QString& role) {
            core::ServerMember m;
            m.userId = userId;
            if (!role.isEmpty())
                m.roleIds = QStringList{role};
            return m;
        };
        core::Server server = serverWith(owner, permissions);
        // serverWith sets a different id for a foreign owner. It is replaced with "owner" so that
        // the row with that target really points at the server's owner.
        if (!owner)
            server.ownerId = QStringLiteral("owner");
        const core::ServerMember me = member(kMe, myRole);
        // A bot gets the low role, which would otherwise be movable by the owner, so the expected
        // refusal rests on isBot alone.
        core::ServerMember other = member(target, target == u"bot" ? u"low"_qs : target);
        other.isBot = target == u"bot";
        // For the row about oneself the target must carry the same id and the same role as the
        // acting member. Left as built above, its role id would be "me", which no role has.
        if (target == u"me")
            other = me;
        // The context keeps pointers to server and me, so both locals have to stay alive until
        // canDragMember has returned.
        const core::PermissionContext context{&server, kMe, &me, {high, low}};
        QCOMPARE(chat::canDragMember(context, other), drags);
    }

    void menuPlacement_data() {
        QTest::addColumn<Placement>("placement");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QPointF>("position");
        // The rows share this window size, except the two that test a window smaller than the
        // menu.
        const QSizeF window(1000, 800);
        QTest::newRow("context, room enough")
            << Placement::ContextMenu << QPointF(100, 120) << window << QPointF(100, 120);
        // The menu opens at the pointer until it would cross the right or bottom edge. In this
        // window x stops at 1000 - 196 = 804 and y at 800 - 96 = 704.
        QTest::newRow("context, near the corner")
            << Placement::ContextMenu << QPointF(950, 780) << window << QPointF(804, 704);
        // A pointer exactly on the limits is left where it is, so the limit itself still counts as
        // fitting.
        QTest::newRow("context, right at the limits")
            << Placement::ContextMenu << QPointF(804, 704) << window << QPointF(804, 704);
        // The insert menu has limits of its own: the same pointer ends at 1000 - 220 = 780 and 800
        // - 72 = 728.
        QTest::newRow("insert, near the corner")
            << Placement::InsertMenu << QPointF(950, 780) << window << QPointF(780, 728);
        // The limits become negative here, 150 - 196 = -46 and 60 - 96 = -36, so the position is
        // held at 0. The top left of the menu stays visible even when the rest cannot.
        QTest::newRow("context, tiny window")
            << Placement::ContextMenu << QPointF(50, 40) << QSizeF(150, 60) << QPointF(0, 0);
        QTest::newRow("person, room enough")
            << Placement::PersonMenu << QPointF(100, 120) << window << QPointF(100, 120);
        // The person menu keeps 12 pixels from the left and top edges, so a pointer nearer than
        // that is pushed inwards. The context menu has no such gap, as its tiny-window row ends at
        // 0,0.
        QTest::newRow("person, at the top left")
            << Placement::PersonMenu << QPointF(3, 5) << window << QPointF(12, 12);
        // The x limit is 1000 - 244 = 756, and 244 is the 232 + 12 that personSubmenuSide_data
        // also counts with. The y limit is 800 - 332 = 468.
        QTest::newRow("person, near the corner")
            << Placement::PersonMenu << QPointF(950, 780) << window << QPointF(756, 468);
        // Both limits fall below 12 here (200 - 244 and 200 - 332), and the 12 pixel gap at the
        // top left wins over them.
        QTest::newRow("person, window smaller than the menu")
            << Placement::PersonMenu << QPointF(100, 100) << QSizeF(200, 200) << QPointF(12, 12);
    }
    void menuPlacement() {
        QFETCH(Placement, placement);
        QFETCH(QPointF, pointer);
        QFETCH(QSizeF, window);
        QFETCH(QPointF, position);
        QCOMPARE(chat::menuPosition(placement, pointer, window), position);
    }

    void personSubmenuSide_data() {
        QTest::addColumn<qreal>("pointerX");
        QTest::addColumn<qreal>("windowWidth");
        QTest::addColumn<bool>("left");
        // 232 + 240 + 12 = 484 pixels are needed right of the pointer.
        QTest::newRow("plenty of room") << qreal(100) << qreal(1000) << false;
        // 516 + 484 = 1000 ends exactly at the window's edge and still opens to the right; one
        // pixel more gives 1001 and flips the side.
        QTest::newRow("exactly enough") << qreal(516) << qreal(1000) << false;
        QTest::newRow("one pixel short") << qreal(517) << qreal(1000) << true;
        // Only the room on the right decides: 10 + 484 = 494 exceeds 400, so the submenu opens
        // left although the pointer has just 10 pixels there.
        QTest::newRow("narrow window") << qreal(10) << qreal(400) << true;
    }
    void personSubmenuSide() {
        QFETCH(qreal, pointerX);
        QFETCH(qreal, windowWidth);
        QFETCH(bool, left);
        QCOMPARE(chat::submenuOpensLeft(pointerX, windowWidth), left);
    }

    // The owner creates a channel inside a category at a slot, and a
    // category between two top-level entries: each lands there, in the
    // store, the tree and the service.
    void createdItemsLandAtTheChosenSlot() {
        auto ada = signIn("ada");
        // open returns the server's id and selects it, and the sidebar calls below act on that
        // open server. An empty id means it was not found.
        const QString serverId = ada->open("Parlevo Studio");
        QVERIFY(!serverId.isEmpty());
        const chat::ChannelTreeModel& tree = ada->client->chat->channelTree();
        const QString projects = ada->categoryId(serverId, "Projects");
        // Pins the starting order that the slots below are counted from. A slot that changes this
        // server has to run after this one.
        QCOMPARE(treeText(tree), "Text channels[general], Voice channels[Lounge], "
                                 "Projects[design, releases, Stand-up]");

        chat::ChannelSidebar& sidebar = ada->sidebar();
        QVERIFY(sidebar.canCreateChannels());
        // Slot 1 of the category lies between design (0) and releases (1). The padded name and
        // topic also check that both are trimmed on the way to the service.
        QVERIFY(QCoro::waitFor(sidebar.createChannel("  sketches ", "  Rough ideas  ",
                                                     core::ChannelType::Text,
                                                     DropTarget::inCategory(projects, 1))));
        const QString sketches = ada->channelId(serverId, "sketches");
        QVERIFY(!sketches.isEmpty());
        QCOMPARE(ada->servers().channel(serverId, sketches)->topic.value_or("<none>"),
                 "Rough ideas");
        // A refresh after the creation may show the service's order for a
        // moment; the saved layout wins.
        QTRY_COMPARE(treeText(tree), "Text channels[general], Voice channels[Lounge], "
                                     "Projects[design, sketches, releases, Stand-up]");
        const QStringList saved = servicePlaces(*ada, serverId);
        // The new channel takes position 1 and pushes the later ones down, so releases goes from 1
        // to 2 and Stand-up from 2 to 3. Checking Stand-up shows that the whole category was
        // renumbered and saved.
        QVERIFY(saved.contains(sketches + "@" + projects + ":1"));
        QVERIFY(saved.contains(ada->channelId(serverId, "Stand-up") + "@" + projects + ":3"));
        // The store is polled because events from the service may still be arriving; it has to
        // settle on what the service holds.
        QTRY_COMPARE(storedPlaces(ada->servers(), serverId), saved);

        // Top-level slot 1 lies after Text channels and before Voice channels, and the new
        // category starts without channels.
        QVERIFY(QCoro::waitFor(sidebar.createCategory("Archive", DropTarget::topLevel(1))));
        QTRY_COMPARE(treeText(tree), "Text channels[general], Archive[], Voice channels[Lounge], "
                                     "Projects[design, sketches, releases, Stand-up]");
        QTRY_COMPARE(storedPlaces(ada->servers(), serverId), servicePlaces(*ada, serverId));
        // The save must also release its lock, or every later drag would be refused.
        QVERIFY(!sidebar.isSaving());
        QVERIFY(sidebar.canDrag());

        // A blank name sends nothing.
        QVERIFY(!QCoro::waitFor(sidebar.createCategory("   ", DropTarget::topLevel(0))));
        QVERIFY(!sidebar.canSubmitName("   "));
        // The padded name is accepted because the same trimming applies before the blank check, so
        // the button and the request agree.
        QVERIFY(sidebar.canSubmitName(" x "));
    }

    // A drag moves a channel into another category: the new layout shows at
    // once, is what the service is sent, and stays; no second drag starts
    // while it is saved.
    void aDragMovesAChannelIntoAnotherCategory() {
        auto ada = signIn("ada");
        const QString serverId = ada->open("Parlevo Studio");
        const chat::ChannelTreeModel& tree = ada->client->chat->channelTree();
        chat::ChannelSidebar& sidebar = ada->sidebar();
        const QString textChannels = ada->categoryId(serverId, "Text channels");
        const QString releases = ada->channelId(serverId, "releases");
        QVERIFY(!releases.isEmpty());
        QVERIFY(sidebar.canDrag());
        // The spy is created before the move so that it catches the change to saving as well as
        // the change back.
        QSignalSpy saving(&sidebar, &chat::ChannelSidebar::savingChanged);

        // A QCoro task starts running at once and stops at its first wait. Keeping it without
        // waiting lets the next checks see the state while the save is still under way.
        QCoro::Task<bool> move = sidebar.moveItem({LayoutItem::Kind::Channel, releases},
                                                  DropTarget::inCategory(textChannels, 1));
        QVERIFY(sidebar.isSaving());
        QVERIFY(!sidebar.canDrag());
        QCOMPARE(childrenOf(tree, "Text channels"), QStringList({"general", "releases"}));
        // Taken while the save is pending, this is the layout the client has promised. The later
        // comparisons hold the service and the store to it.
        const QStringList sent = storedPlaces(ada->servers(), serverId);
        // This second move asks for a valid slot, so the false result comes from the save in
        // progress. The store must be untouched by it.
        QVERIFY(!QCoro::waitFor(
            sidebar.moveItem({LayoutItem::Kind::Channel, releases}, DropTarget::topLevel(0))));
        QCOMPARE(storedPlaces(ada->servers(), serverId), sent);

        QVERIFY(QCoro::waitFor(move));
        QVERIFY(!sidebar.isSaving());
        // One signal for the start and one for the end. The refused second move must not add any.
        QCOMPARE(saving.size(), 2);
        // The service is asked directly, so this proves that the order was saved and not only
        // shown.
        QCOMPARE(servicePlaces(*ada, serverId), sent);
        QVERIFY(sent.contains(releases + "@" + textChannels + ":1"));
        QCOMPARE(childrenOf(tree, "Text channels"), QStringList({"general", "releases"}));
        // The channel has to leave its old category as well; showing it in the new one does not
        // prove that.
        QVERIFY(!childrenOf(tree, "Projects").contains("releases"));
        // The service's own event brings the same order back.
        QTest::qWait(200);
        QCOMPARE(storedPlaces(ada->servers(), serverId), sent);
        QVERIFY(ada->lastToast().isEmpty());

        // A category is never put inside a category.
        QVERIFY(!QCoro::waitFor(sidebar.moveItem({LayoutItem::Kind::Category, textChannels},
                                                 DropTarget::inCategory(textChannels, 0))));
        // The refusal happens before the layout is changed, so the store still equals the saved
        // order.
        QCOMPARE(storedPlaces(ada->servers(), serverId), sent);
    }

    // The client believes it may reorder (its permissions are stale), the
    // service refuses: the toast shows and the service's order comes back.
    void aRefusedReorderBringsTheServiceOrderBack() {
        auto ada = signIn("ada");
        const QString serverId = ada->open("Weekend Gamers");
        QVERIFY(!serverId.isEmpty());
        chat::ChannelSidebar& sidebar = ada->sidebar();
        // This user may not reorder here, so the first move is turned down by the client itself
        // and only the second one below gets as far as the service.
        QVERIFY(!sidebar.canDrag());
        QVERIFY(!QCoro::waitFor(sidebar.moveItem(
            {LayoutItem::Kind::Channel, ada->channelId(serverId, "looking-for-group")},
            DropTarget::topLevel(0))));

        // Works on a copy of the stored record and puts it back with one more permission name.
        // Only the client's view changes; the service still judges by the real rights.
        core::Server stale = *ada->servers().server(serverId);
        stale.currentUserPermissions << QStringLiteral("ManageChannelOrder");
        ada->servers().updateServer(stale);
        QVERIFY(sidebar.canDrag());
        // The store and the service have to agree before the move, or a correct return to the
        // service's order could not be recognised afterwards.
        const QStringList before = storedPlaces(ada->servers(), serverId);
        QCOMPARE(servicePlaces(*ada, serverId), before);
        const chat::ChannelTreeModel& tree = ada->client->chat->channelTree();
        const QString shownBefore = treeText(tree);

        // The task is kept without waiting so that the layout shown ahead of the answer can be
        // checked before the refusal arrives.
        QCoro::Task<bool> move = sidebar.moveItem(
            {LayoutItem::Kind::Channel, ada->channelId(serverId, "looking-for-group")},
            DropTarget::topLevel(0));
        QVERIFY(treeText(tree).startsWith(u"looking-for-group, "));
        // Confirms that the store really changed, because otherwise the comparison with the old
        // layout after the refusal would prove nothing.
        QVERIFY(storedPlaces(ada->servers(), serverId) != before);
        // Waiting also covers the way back: once the task returns false, the toast, the old order
        // and the released lock are checked without polling.
        QVERIFY(!QCoro::waitFor(move));
        QCOMPARE(ada->lastToast(), ada->text("channelSidebar.reorderFailed"));
        QCOMPARE(storedPlaces(ada->servers(), serverId), before);
        QCOMPARE(treeText(tree), shownBefore);
        QVERIFY(!sidebar.isSaving());
        // The reload brought the real permissions back too.
        QVERIFY(!sidebar.canDrag());
    }

    // Deleting takes the server's exact name (the typed text trimmed);
    // leaving is refused to the owner and the server stays.
    void deletingAServerTakesItsName() {
        const auto ada = service.signIn("ada");
        const auto created = service.call("POST", "/api/servers",
                                          QJsonObject{{"name", "Scratch Pad"}}, ada.accessToken);
        QCOMPARE(created.status, 201);
        const QString scratch = created.json.toObject().value("id").toString();

        auto session = signIn("ada");
        chat::ChannelSidebar& sidebar = session->sidebar();
        QVERIFY(session->servers().server(scratch));
        QVERIFY(!sidebar.deleteConfirmationMatches(scratch, "Scratch"));
        QVERIFY(sidebar.deleteConfirmationMatches(scratch, "Scratch Pad  "));
        for (const char* typed : {"Scratch", "scratch pad", "", "Scratch  Pad"})
            QVERIFY(!QCoro::waitFor(sidebar.deleteServer(scratch, typed)));
        QVERIFY(session->servers().server(scratch));
        QVERIFY(session->lastToast().isEmpty());

        QVERIFY(!QCoro::waitFor(
            sidebar.leaveOrDeleteServer(scratch, chat::ChannelSidebar::ServerExit::Leave)));
        QCOMPARE(session->lastToast(), session->text("serverManage.error.leave"));
        QVERIFY(session->servers().server(scratch));
        QCOMPARE(session->workspace->region(), chat::Workspace::Region::Server);

        QVERIFY(QCoro::waitFor(sidebar.deleteServer(scratch, "Scratch Pad   ")));
        QCOMPARE(session->lastToast(), session->text("serverManage.success.delete"));
        QVERIFY(!session->servers().server(scratch));
        QCOMPARE(session->workspace->region(), chat::Workspace::Region::Friends);

        // From the rail: the open server gives way to the first one left;
        // another server's removal leaves the view as it is.
        const auto makeServer = [&](const QString& name) {
            return service
                .call("POST", "/api/servers", QJsonObject{{"name", name}}, ada.accessToken)
                .json.toObject()
                .value("id")
                .toString();
        };
        const QString open = makeServer("Open One");
        const QString other = makeServer("Other One");
        auto again = signIn("ada");
        chat::ChannelSidebar& rail = again->sidebar();
        QCoro::waitFor(again->workspace->selectServer(open));
        using Place = chat::ChannelSidebar::ExitPlace;
        QVERIFY(QCoro::waitFor(rail.deleteServer(other, "Other One", Place::Rail)));
        QCOMPARE(again->servers().activeServerIdText(), open);
        QVERIFY(QCoro::waitFor(rail.deleteServer(open, "Open One", Place::Rail)));
        QCOMPARE(again->workspace->region(), chat::Workspace::Region::Server);
        QTRY_COMPARE(again->servers().activeServerIdText(), again->servers().servers().first().id);
        const auto listed = service.call("GET", "/api/servers", {}, ada.accessToken);
        for (const QJsonValue& server : listed.json.toArray())
            QVERIFY(server.toObject().value("id").toString() != scratch);
    }

    // Leaving through the dialog's request: busy meanwhile, the server is
    // gone, its hub group left, and the friends workspace shows.
    void leavingRemovesTheServerAndShowsFriends() {
        auto linus = signIn("linus");
        const QString serverId = linus->open("Weekend Gamers");
        QVERIFY(!serverId.isEmpty());
        // Waits until the hub group is joined. Without this, the check at the end that the group
        // has been left could pass because it had never been joined.
        QTRY_VERIFY(linus->client->context->hub().joinedServerIds().contains(serverId));
        chat::ChannelSidebar& sidebar = linus->sidebar();
        QCOMPARE(entriesText(sidebar.serverMenu()), "invite | leaveServer");
        // The request reports its result through this signal, so the spy has to listen before the
        // request is submitted.
        QSignalSpy finished(&sidebar, &chat::ChannelSidebar::requestFinished);

        sidebar.submitServerLeave(serverId);
        // Busy is set before submitServerLeave returns, which leaves no moment in which a dialog
        // could submit twice.
        QVERIFY(sidebar.isBusy());
        // The name itself would be valid; it is refused only because a request is running.
        QVERIFY(!sidebar.canSubmitName("anything"));
        QTRY_COMPARE(finished.size(), 1);
        // The signal carries the kind of request first and its success second, so that a listener
        // can tell its own request from another one.
        QCOMPARE(finished.first().at(0).value<chat::ChannelSidebar::Request>(),
                 chat::ChannelSidebar::Request::LeaveServer);
        QCOMPARE(finished.first().at(1).toBool(), true);
        QVERIFY(!sidebar.isBusy());
        QVERIFY(!linus->servers().server(serverId));
        QCOMPARE(linus->client->chat->navigation().activeWorkspace(),
                 chat::NavigationStore::kFriends);
        QCOMPARE(linus->lastToast(), linus->text("serverManage.success.leave"));
        // Polled because leaving the hub group can finish later than the request itself.
        QTRY_VERIFY(!linus->client->context->hub().joinedServerIds().contains(serverId));
        // The user's other server must still be listed, so leaving removed one entry and not the
        // whole list.
        QVERIFY(linus->serverId("Parlevo Studio") != QString());
    }

    // A person dropped on another voice channel is moved there; a refusal
    // shows the text for the service's error code.
    void movingAPersonBetweenVoiceChannels() {
        auto ada = signIn("ada");
        const QString serverId = ada->open("Parlevo Studio");
        const QString lounge = ada->channelId(serverId, "Lounge");
        const QString standup = ada->channelId(serverId, "Stand-up");
        // These two people exist only as accounts on the service, with no client of their own;
        // their voice state is set, or left unset, through direct calls.
        const auto alan = service.signIn("alan");
        const auto grace = service.signIn("grace");
        QCOMPARE(
            service.call("POST", "/api/channels/" + lounge + "/voice/join", {}, alan.accessToken)
                .status,
            200);
        // Asks the service and not the client's store where a person sits, so a move counts only
        // once it has really happened there. An empty string means the person is in no voice
        // channel.
        const auto seatOf = [&](const QString& userId) {
            const auto state = service.call("GET", "/api/servers/" + serverId + "/voice-state", {},
                                            ada->accessToken);
            for (const QJsonValue& channel : state.json.toArray()) {
                for (const QJsonValue& person :
                     channel.toObject().value("participants").toArray()) {
                    if (person.toObject().value("userId").toString() == userId)
                        return channel.toObject().value("channelId").toString();
                }
            }
            return QString();
        };
        QCOMPARE(seatOf(alan.id), lounge);

        chat::ChannelSidebar& sidebar = ada->sidebar();
        QVERIFY(sidebar.canDragMember(alan.id));
        // An id that belongs to no member of the open server cannot be dragged.
        QVERIFY(!sidebar.canDragMember("nobody"));
        // Only onto a voice channel of the open server.
        QVERIFY(!QCoro::waitFor(sidebar.moveMember(alan.id, ada->channelId(serverId, "general"))));
        QVERIFY(!QCoro::waitFor(sidebar.moveMember(alan.id, "elsewhere")));
        // Both targets, a text channel and an unknown id, are turned down without a toast, and the
        // person keeps the old seat.
        QVERIFY(ada->lastToast().isEmpty());
        QCOMPARE(seatOf(alan.id), lounge);

        QVERIFY(QCoro::waitFor(sidebar.moveMember(alan.id, standup)));
        QCOMPARE(seatOf(alan.id), standup);
        QVERIFY(ada->lastToast().isEmpty());

        // This person never joined a voice channel. The client cannot rule the move out by the
        // target, which is a proper voice channel, so the refusal comes from the service with its
        // error code.
        QVERIFY(!QCoro::waitFor(sidebar.moveMember(grace.id, lounge)));
        QCOMPARE(ada->lastToast(),
                 ada->text("errors.api.moderation.move_target_member_not_in_voice"));
    }

    // What QML reads: typed lists of entries and the rules' answers.
    void qmlReadsTheSidebar() {
        auto ada = signIn("ada");
        QVERIFY(!ada->open("Parlevo Studio").isEmpty());
        chat::ChannelSidebar& sidebar = ada->sidebar();
        // Declared after the session, the engine is destroyed first, while the sidebar it refers
        // to still exists.
        QQmlEngine engine;
        // newQObject would otherwise let the script engine own an object without a parent, and
        // garbage collection could delete the sidebar that belongs to the session.
        QJSEngine::setObjectOwnership(&sidebar, QJSEngine::CppOwnership);
        engine.globalObject().setProperty("sidebar", engine.newQObject(&sidebar));
        // A script error is returned as text with a prefix, so a missing property shows its
        // message in the failed comparison instead of an unexplained value.
        const auto run = [&engine](const QString& script) {
            const QJSValue value = engine.evaluate(script);
            return value.isError() ? "error: " + value.toString() : value.toString();
        };
        QCOMPARE(run("sidebar.serverMenu.map(e => e.separator ? '|' : e.textKey).join(' ')"),
                 "channelSidebar.serverMenu.settings | channelSidebar.serverMenu.invite | "
                 "channelSidebar.serverMenu.createChannel channelSidebar.serverMenu.createCategory "
                 "| channelSidebar.serverMenu.deleteServer");
        // Enum values reach scripts as plain numbers, so the expected text is built from the enum
        // and does not depend on the order in which it is declared.
        QCOMPARE(run("sidebar.channelMenu.map(e => e.action + ':' + e.enabled).join(' ')"),
                 QStringLiteral("%1:true %2:true %3:true")
                     .arg(int(chat::SidebarMenu::Action::Settings))
                     .arg(int(chat::SidebarMenu::Action::Permissions))
                     .arg(int(chat::SidebarMenu::Action::Delete)));
        QCOMPARE(run("sidebar.canCreateChannels && sidebar.canDrag && !sidebar.saving"), "true");
        // The blanks around "ab" are not counted, as in the topic table, and the limit is the same
        // 120.
        QCOMPARE(run("sidebar.topicLimit + ' ' + sidebar.topicLength('  ab  ')"), "120 2");
        // Placement 0 has to give the position that menuPlacement_data expects for ContextMenu
        // with this pointer and window. QML passes the number, so reordering the enum would break
        // this call.
        QCOMPARE(run("var p = sidebar.menuPosition(0, Qt.point(950, 780), Qt.size(1000, 800));"
                     " p.x + ',' + p.y"),
                 "804,704");
        // Six pixels is exactly the threshold, and QML points must convert to the type the rule
        // takes.
        QCOMPARE(run("sidebar.startsDrag(Qt.point(0, 0), Qt.point(6, 0))"), "true");
    }
};

// Runs on a QCoreApplication, since no slot opens a window. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSidebar)
#include "tst_chat_sidebar.moc"
