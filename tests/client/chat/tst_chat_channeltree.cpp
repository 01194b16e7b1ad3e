/*
 * Feeds small hand-made server structures into ChannelTreeModel and compares the resulting tree,
 * flattened by shape() into one line of text, with the expected one. Most tests start from a
 * Fixture that holds the sample() structure and counts model resets from then on, then apply a
 * whole new structure or a single change. A zero reset count at the end shows that the changes of
 * one server came as row operations. QAbstractItemModelTester watches the model's signals
 * meanwhile and fails the test when they contradict its rows. Nothing here needs a service or a
 * window.
 */
#include "client/chat/servers/ChannelTreeModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using namespace parlevo;
using chat::ChannelTreeModel;

namespace {

// Both helpers below give their results this server id; tests that need another server overwrite
// it.
const QString kServer = QStringLiteral("s1");

// The id serves as the name too, so the text from shape() can be read as a list of ids. The
// position counts among the siblings only: inside the category when one is given, else on the top
// level.
core::Channel channel(const QString& id, int position, std::optional<QString> category = {},
                      core::ChannelType type = core::ChannelType::Text) {
    core::Channel c;
    c.id = id;
    c.serverId = kServer;
    c.name = id;
    c.type = type;
    c.categoryId = std::move(category);
    c.position = position;
    return c;
}

// The upper-case name tells a category from a channel in the text from shape().
core::ChannelCategory category(const QString& id, int position) {
    core::ChannelCategory c;
    c.id = id;
    c.serverId = kServer;
    c.name = id.toUpper();
    c.position = position;
    return c;
}

// The tree as the view sees it: "a, B[c, d], e" (categories by name).
QString shape(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    // Categories recurse with their own index as the parent, so an empty one still shows its
    // brackets, as in "GAMES[]". A model without rows gives an empty text.
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex at = model.index(row, 0, parent);
        QString text = at.data(ChannelTreeModel::NameRole).toString();
        if (at.data(ChannelTreeModel::KindRole).toInt() ==
            int(ChannelTreeModel::ItemKind::Category))
            text += u'[' + shape(model, at) + u']';
        rows << text;
    }
    return rows.join(QStringLiteral(", "));
}

// Holds both lists in one value, so that a whole structure fits into one column of a test table.
struct Structure {
    QList<core::ChannelCategory> categories;
    QList<core::Channel> channels;
};

// general(0) | TALK(1): lounge(0), music(1) | voice(2) | GAMES(3): (empty)
Structure sample() {
    // Music is listed before lounge although its position is higher, so a model that kept the
    // input order would fail. The data rows below change entries by index: categories are talk 0
    // and games 1; channels are general 0, music 1, lounge 2 and voice 3.
    return {{category(QStringLiteral("talk"), 1), category(QStringLiteral("games"), 3)},
            {channel(QStringLiteral("general"), 0),
             channel(QStringLiteral("music"), 1, QStringLiteral("talk")),
             channel(QStringLiteral("lounge"), 0, QStringLiteral("talk")),
             channel(QStringLiteral("voice"), 2, {}, core::ChannelType::Voice)}};
}

} // namespace

// Qt Test stores column values in QVariant, which has to know the type. The macro specializes a Qt
// template and so must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Structure)

// The sidebar's tree: display order (categories and top-level channels
// interleaved by position, equal positions by collated id), and every later
// change of the same server applied as row operations that views can follow
// without losing their rows.
class TestChannelTree : public QObject {
    Q_OBJECT

private:
    // The model is declared first because the tester and the spy take its address: it is built
    // before them and destroyed after them.
    struct Fixture {
        ChannelTreeModel model;
        QAbstractItemModelTester tester{&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest};
        QSignalSpy resets{&model, &QAbstractItemModel::modelReset};

        // Filling the model for the first time may reset it. Clearing the spy afterwards makes
        // every later count concern the test's own changes.
        Fixture() {
            const Structure s = sample();
            model.setStructure(kServer, s.categories, s.channels);
            resets.clear();
        }
    };

private Q_SLOTS:
    void displayOrder() {
        Fixture f;
        // On the top level general 0, talk 1, voice 2 and games 3 share one sequence. Lounge and
        // music have positions 0 and 1 too, but these count only within talk.
        QCOMPARE(shape(f.model), QStringLiteral("general, TALK[lounge, music], voice, GAMES[]"));
        const QModelIndex voice = f.model.indexOfChannel(QStringLiteral("voice"));
        // A voice channel is labelled with its bare name, while a text channel gets "# " in front.
        QCOMPARE(voice.data(ChannelTreeModel::LabelRole).toString(), QStringLiteral("voice"));
        QCOMPARE(voice.data(ChannelTreeModel::ChannelKindRole).toInt(),
                 int(ChannelTreeModel::ChannelKind::Voice));
        QCOMPARE(f.model.indexOfChannel(QStringLiteral("general"))
                     .data(ChannelTreeModel::LabelRole)
                     .toString(),
                 QStringLiteral("# general"));

        // Equal positions: the ids decide through the collator, which is
        // replaced (a language change) by moving rows, not by a reset.
        ChannelTreeModel tied;
        QAbstractItemModelTester tester(&tied,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        tied.setStructure(kServer, {},
                          {channel(QStringLiteral("c10"), 0), channel(QStringLiteral("c9"), 0),
                           channel(QStringLiteral("b"), 1)});
        // Both ids are at position 0, and as text "c10" sorts before "c9", since "1" comes before
        // "9". Channel b follows because its position is 1.
        QCOMPARE(shape(tied), QStringLiteral("c10, c9, b"));
        QSignalSpy resets(&tied, &QAbstractItemModel::modelReset);
        // Compares the numbers after the first letter: 10 - 9 is positive, so c9 now goes first. b
        // stays last, because the comparator decides between equal positions only.
        tied.setIdComparator(
            [](const QString& a, const QString& b) { return a.mid(1).toInt() - b.mid(1).toInt(); });
        QCOMPARE(shape(tied), QStringLiteral("c9, c10, b"));
        QCOMPARE(resets.size(), 0);
    }

    // Each row changes a fresh copy of sample() and names the tree expected after the change;
    // changesAreRowOperations() starts every one of them from the unchanged sample.
    void changesAreRowOperations_data() {
        QTest::addColumn<Structure>("next");
        QTest::addColumn<QString>("expected");

        Structure renamed = sample();
        renamed.channels[0].name = QStringLiteral("main");
        QTest::newRow("rename") << renamed
                                << QStringLiteral("main, TALK[lounge, music], voice, GAMES[]");

        Structure reordered = sample();
        reordered.channels[1].position = 0; // music
        reordered.channels[2].position = 1; // lounge
        QTest::newRow("swap inside a category")
            << reordered << QStringLiteral("general, TALK[music, lounge], voice, GAMES[]");

        // The whole top level renumbered at once, as a layout save does.
        Structure renumbered = sample();
        // All four top-level entries get a new position, so the model has to find the moves while
        // old and new numbers overlap: general takes the 1 that talk had, and talk the 2 that
        // voice had.
        renumbered.categories[1].position = 0; // games first
        renumbered.channels[0].position = 1;   // general
        renumbered.categories[0].position = 2; // talk
        renumbered.channels[3].position = 3;   // voice
        QTest::newRow("top level renumbered")
            << renumbered << QStringLiteral("GAMES[], general, TALK[lounge, music], voice");

        Structure intoCategory = sample();
        // The old place on the top level closes without renumbering: talk at 1 simply becomes the
        // first entry.
        intoCategory.channels[0].categoryId = QStringLiteral("games");
        intoCategory.channels[0].position = 0;
        QTest::newRow("into another category")
            << intoCategory << QStringLiteral("TALK[lounge, music], voice, GAMES[general]");

        Structure toTop = sample();
        toTop.channels[2].categoryId.reset(); // lounge
        // Position 5 lies past games at 3, so lounge ends up last.
        toTop.channels[2].position = 5;
        QTest::newRow("out to the top level")
            << toTop << QStringLiteral("general, TALK[music], voice, GAMES[], lounge");

        Structure added = sample();
        // The new channel goes behind music, whose position is 1. The archive category and its
        // channel arrive in the same step, so the parent row has to exist before the child is put
        // in.
        added.channels.append(channel(QStringLiteral("news"), 2, QStringLiteral("talk")));
        added.categories.append(category(QStringLiteral("archive"), 4));
        added.channels.append(channel(QStringLiteral("old"), 0, QStringLiteral("archive")));
        QTest::newRow("added") << added
                               << QStringLiteral(
                                      "general, TALK[lounge, music, news], voice, GAMES[], "
                                      "ARCHIVE[old]");

        Structure removed = sample();
        // Each list loses its own entry 1, so the two removals don't shift each other's indexes.
        removed.channels.removeAt(1);   // music
        removed.categories.removeAt(1); // games
        QTest::newRow("removed") << removed << QStringLiteral("general, TALK[lounge], voice");

        // The service moves a deleted category's channels to the top level.
        Structure categoryDeleted = sample();
        // Both channels of talk must survive the removal of their parent row. Their positions 4
        // and 5 put them behind games at 3, with music now before lounge.
        categoryDeleted.categories.removeAt(0);
        categoryDeleted.channels[1].categoryId.reset();
        categoryDeleted.channels[1].position = 4;
        categoryDeleted.channels[2].categoryId.reset();
        categoryDeleted.channels[2].position = 5;
        QTest::newRow("category deleted")
            << categoryDeleted << QStringLiteral("general, voice, GAMES[], music, lounge");

        Structure unknownCategory = sample();
        // The channel must not vanish with a category id that matches nothing. It keeps position 0
        // on the top level, so the tree looks just like the sample and no row changes.
        unknownCategory.channels[0].categoryId = QStringLiteral("nowhere");
        QTest::newRow("unknown category shows at the top")
            << unknownCategory << QStringLiteral("general, TALK[lounge, music], voice, GAMES[]");
    }

    void changesAreRowOperations() {
        QFETCH(Structure, next);
        QFETCH(QString, expected);
        Fixture f;
        // A row that survives keeps its persistent index wherever it goes.
        QPersistentModelIndex voice(f.model.indexOfChannel(QStringLiteral("voice")));
        // Removing a row and inserting it again would make a persistent index invalid. Both
        // channels exist in every data row, so both indexes have to stay valid, even when general
        // changes its parent.
        QPersistentModelIndex general(f.model.indexOfChannel(QStringLiteral("general")));
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);

        f.model.setStructure(kServer, next.categories, next.channels);
        QCOMPARE(shape(f.model), expected);
        QCOMPARE(f.resets.size(), 0);
        QCOMPARE(voice.data(ChannelTreeModel::IdRole).toString(), QStringLiteral("voice"));
        QCOMPARE(general.data(ChannelTreeModel::IdRole).toString(), QStringLiteral("general"));

        // Only what changed is announced, with the roles that changed.
        const bool renamed = QByteArray(QTest::currentDataTag()) == "rename";
        // A change of position or parent is a move and announces no data. Only the rename alters
        // what a surviving row shows, and it gives one signal for one row.
        QCOMPARE(changed.size(), renamed ? 1 : 0);
        if (renamed) {
            QCOMPARE(changed.first().at(0).value<QModelIndex>(), QModelIndex(general));
            // The third argument of dataChanged lists the roles. An empty list would mean that all
            // may have changed, so the check for the label role also makes sure that the list is
            // filled in.
            const auto roles = changed.first().at(2).value<QList<int>>();
            QVERIFY(roles.contains(ChannelTreeModel::LabelRole));
            QVERIFY(!roles.contains(ChannelTreeModel::ActiveRole));
        }

        // Applying the same structure again changes nothing at all.
        QSignalSpy anything(&f.model, &QAbstractItemModel::layoutChanged);
        QSignalSpy moved(&f.model, &QAbstractItemModel::rowsMoved);
        changed.clear();
        f.model.setStructure(kServer, next.categories, next.channels);
        // Views would otherwise redo work each time the same structure is delivered again.
        QCOMPARE(changed.size() + moved.size() + anything.size(), 0);
    }

    void singleChangesKeepTheOrder() {
        Fixture f;
        // The same id with position 9 updates the channel; it is already the last one in talk and
        // keeps its row.
        core::Channel music = channel(QStringLiteral("music"), 9, QStringLiteral("talk"));
        f.model.upsertChannel(music);
        f.model.upsertChannel(channel(QStringLiteral("news"), 1, QStringLiteral("games")));
        // Positions may be negative: -1 puts games before general at 0, and its new channel moves
        // along with it.
        f.model.upsertCategory(category(QStringLiteral("games"), -1));
        QCOMPARE(shape(f.model),
                 QStringLiteral("GAMES[news], general, TALK[lounge, music], voice"));

        f.model.removeCategory(QStringLiteral("talk"));
        // The channels of talk go to the top level with the positions they had. Lounge ties with
        // general at 0 and follows it by id; voice is at 2 and music at 9.
        QCOMPARE(shape(f.model), QStringLiteral("GAMES[news], general, lounge, voice, music"));
        f.model.removeChannel(QStringLiteral("lounge"));
        // Removing an unknown id is allowed and leaves the tree as it is.
        f.model.removeChannel(QStringLiteral("missing"));
        // A category that arrives after its channels gathers them.
        f.model.upsertCategory(category(QStringLiteral("talk"), 5));
        // Music still carries the category id talk from before the removal, so it moves back under
        // the new row without being sent again. Talk stands last with position 5.
        QCOMPARE(shape(f.model), QStringLiteral("GAMES[news], general, voice, TALK[music]"));

        core::Channel foreign = channel(QStringLiteral("elsewhere"), 0);
        // A channel of another server is ignored, so a late event for a server that is no longer
        // shown can't add a row to this tree.
        foreign.serverId = QStringLiteral("s2");
        f.model.upsertChannel(foreign);
        QVERIFY(!f.model.indexOfChannel(QStringLiteral("elsewhere")).isValid());
        QCOMPARE(f.resets.size(), 0);
    }

    // Unread marks and voice rosters come from their stores; a change of one
    // channel touches its row only, and the open channel never shows unread.
    void unreadAndVoiceRoles() {
        Fixture f;
        // The model doesn't own these counts but asks for them through the source function. The
        // lambda refers to this local, so removing an entry takes effect at the next read.
        QHash<QString, int> counts{{QStringLiteral("general"), 2}, {QStringLiteral("lounge"), 1}};
        f.model.setUnreadSource([&counts](const QString& id) { return counts.value(id); });
        const auto unread = [&f](const char* id) {
            return f.model.indexOfChannel(QString::fromLatin1(id))
                .data(ChannelTreeModel::UnreadRole)
                .toBool();
        };
        QVERIFY(unread("general"));
        QVERIFY(unread("lounge"));
        QVERIFY(!unread("music"));
        f.model.setActiveChannelId(QStringLiteral("general"));
        // The count for general is still 2; being the active channel is what hides the mark.
        QVERIFY(!unread("general"));

        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        counts.remove(QStringLiteral("lounge"));
        // The model can't notice a change in the source by itself. The count has to be changed
        // first and then announced, since views read the role again on the signal.
        f.model.unreadChanged(QStringLiteral("lounge"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>(),
                 f.model.indexOfChannel(QStringLiteral("lounge")));
        QVERIFY(!unread("lounge"));

        core::VoiceParticipant grace;
        grace.userId = QStringLiteral("u2");
        grace.displayName = QStringLiteral("Grace");
        // The roster comes through a function as well. The names and the ids are two lists in the
        // same order, so entry n of both belongs to one person.
        f.model.setParticipantSource([grace](const QString& id) {
            return id == u"voice" ? QList<core::VoiceParticipant>{grace}
                                  : QList<core::VoiceParticipant>{};
        });
        const QModelIndex voice = f.model.indexOfChannel(QStringLiteral("voice"));
        QCOMPARE(voice.data(ChannelTreeModel::ParticipantNamesRole).toStringList(),
                 QStringList{QStringLiteral("Grace")});
        QCOMPARE(voice.data(ChannelTreeModel::ParticipantIdsRole).toStringList(),
                 QStringList{QStringLiteral("u2")});
        // Channels without participants answer with an empty list.
        QVERIFY(f.model.indexOfChannel(QStringLiteral("general"))
                    .data(ChannelTreeModel::ParticipantNamesRole)
                    .toStringList()
                    .isEmpty());
        QCOMPARE(f.resets.size(), 0);
    }

    void activeChannelAndServerSwitch() {
        Fixture f;
        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        f.model.setActiveChannelId(QStringLiteral("lounge"));
        f.model.setActiveChannelId(QStringLiteral("general"));
        // Each row concerned gets a signal of its own, the old one included, or it would stay
        // drawn as active.
        QCOMPARE(changed.size(), 3); // lounge on; lounge off, general on
        QVERIFY(f.model.indexOfChannel(QStringLiteral("general"))
                    .data(ChannelTreeModel::ActiveRole)
                    .toBool());
        QVERIFY(!f.model.indexOfChannel(QStringLiteral("lounge"))
                     .data(ChannelTreeModel::ActiveRole)
                     .toBool());
        // A category answers false to the active role, even though it held the channel that was
        // active a moment ago.
        QVERIFY(!f.model.indexOfCategory(QStringLiteral("talk"))
                     .data(ChannelTreeModel::ActiveRole)
                     .toBool());

        // Another server is another tree.
        QSignalSpy server(&f.model, &ChannelTreeModel::serverIdChanged);
        core::Channel other = channel(QStringLiteral("x"), 0);
        other.serverId = QStringLiteral("s2");
        // A different server id makes the model drop all rows in one reset instead of working out
        // moves between unrelated trees, and the new id is announced once.
        f.model.setStructure(QStringLiteral("s2"), {}, {other});
        QCOMPARE(f.resets.size(), 1);
        QCOMPARE(server.size(), 1);
        QCOMPARE(shape(f.model), QStringLiteral("x"));
        f.model.clear();
        QCOMPARE(f.model.rowCount(), 0);
        // Clearing forgets the server along with the rows, so the empty model belongs to none.
        QCOMPARE(f.model.serverId(), QString());
    }
};

// An item model needs no window, so the core application created by this macro is enough.
QTEST_GUILESS_MAIN(TestChannelTree)
#include "tst_chat_channeltree.moc"
