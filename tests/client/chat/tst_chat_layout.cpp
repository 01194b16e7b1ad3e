/*
 * Tests the functions that order a server's channels and categories, move one item by drag and
 * drop, and turn the result into a request body. The fixtures build records in memory, and two
 * text forms make the results comparable: shown() gives the order on screen, places() the stored
 * category and position of each record. moves_data() lists the drops, and moves() runs each of
 * them on a fresh sample(), checking both forms and that no other channel field changed. The
 * remaining tests cover ties between equal positions and the JSON form.
 */
#include "client/chat/servers/ChannelLayout.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace parlevo;
using chat::DropTarget;
using chat::LayoutItem;

namespace {

const QString kServer = QStringLiteral("s1");

// Without a category the channel sits at the top level. The name equals the id, so the strings
// built by places() can be read as ids.
core::Channel channel(const QString& id, int position, std::optional<QString> category = {}) {
    core::Channel c;
    c.id = id;
    c.serverId = kServer;
    c.name = id;
    c.categoryId = std::move(category);
    c.position = position;
    return c;
}

core::ChannelCategory category(const QString& id, int position) {
    core::ChannelCategory c;
    c.id = id;
    c.serverId = kServer;
    // Upper case tells a category from a channel in the expected strings: TALK is the row, while
    // talk in "music@talk:1" is the id a channel refers to.
    c.name = id.toUpper();
    c.position = position;
    return c;
}

LayoutItem categoryItem(const QString& id) {
    return {LayoutItem::Kind::Category, id};
}

LayoutItem channelItem(const QString& id) {
    return {LayoutItem::Kind::Channel, id};
}

// The layout as its records say: "name@position" in record order, channels
// of a category as "name@category:position".
QString places(const chat::ChannelStructure& structure) {
    // Built from the records alone, without displayOrder(), so it shows wrong numbers even where
    // the order on screen would still come out right.
    QStringList entries;
    for (const core::ChannelCategory& c : structure.categories)
        entries << QStringLiteral("%1@%2").arg(c.name).arg(c.position);
    for (const core::Channel& c : structure.channels) {
        entries << (c.categoryId
                        ? QStringLiteral("%1@%2:%3").arg(c.name, *c.categoryId).arg(c.position)
                        : QStringLiteral("%1@%2").arg(c.name).arg(c.position));
    }
    return entries.join(u' ');
}

// The order a sidebar shows: "a, B[c, d], e".
QString shown(const chat::ChannelStructure& structure) {
    // channelIds maps a category id to its channels in order. A category with no entry gives an
    // empty list and is shown as "GAMES[]".
    const chat::LayoutOrder order = chat::displayOrder(structure.categories, structure.channels);
    QStringList rows;
    for (const LayoutItem& item : order.topLevel) {
        if (item.kind == LayoutItem::Kind::Category)
            rows << item.id.toUpper() + u'[' + order.channelIds.value(item.id).join(u", ") + u']';
        else
            rows << item.id;
    }
    return rows.join(u", ");
}

// general(0) | TALK(1): lounge(0), music(1), news(2) | voice(2) | GAMES(3): dice(0)
// Records deliberately out of display order: the result keeps record order.
chat::ChannelStructure sample() {
    return {{category(QStringLiteral("games"), 3), category(QStringLiteral("talk"), 1)},
            {channel(QStringLiteral("voice"), 2), channel(QStringLiteral("general"), 0),
             channel(QStringLiteral("music"), 1, QStringLiteral("talk")),
             channel(QStringLiteral("lounge"), 0, QStringLiteral("talk")),
             channel(QStringLiteral("news"), 2, QStringLiteral("talk")),
             channel(QStringLiteral("dice"), 0, QStringLiteral("games"))}};
}

} // namespace

// The data columns of moves_data() hold values of these two types, which QTest passes on through
// the metatype system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(parlevo::core::LayoutItem)
Q_DECLARE_METATYPE(parlevo::chat::DropTarget)

// Reordering the sidebar by dragging: one item taken out and dropped on a
// slot, everything renumbered as shown, or nothing for a drop that cannot be.
class TestChannelLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void displayOrder() {
        QCOMPARE(shown(sample()),
                 QStringLiteral("general, TALK[lounge, music, news], voice, GAMES[dice]"));

        // Equal positions: ids through the collator, then code units, then a
        // category before a channel of the same id; an unknown category's
        // channel shows at the top level, a repeated id once.
        const QList<core::ChannelCategory> categories{category(QStringLiteral("x"), 0)};
        // Everything shares position 0 except the second c9. Its position 7 would put it last if
        // the later record won, so its place among the others shows that the first one is kept.
        const QList<core::Channel> channels{channel(QStringLiteral("c10"), 0),
                                            channel(QStringLiteral("c9"), 0),
                                            channel(QStringLiteral("x"), 0),
                                            channel(QStringLiteral("lost"), 0, QStringLiteral("y")),
                                            channel(QStringLiteral("c9"), 7)};
        // Compares the number after the first letter: 9 for c9 and 10 for c10. For "x" and "lost"
        // the rest is no number and toInt() gives 0, so those tie and fall through to the code
        // units.
        const auto numeric = [](const QString& a, const QString& b) {
            return a.mid(1).toInt() - b.mid(1).toInt();
        };
        // The plus sign marks a category, since the category and the channel here share the id x.
        const auto ids = [](const chat::LayoutOrder& order) {
            QStringList rows;
            for (const LayoutItem& item : order.topLevel)
                rows << (item.kind == LayoutItem::Kind::Category ? u'+' + item.id : item.id);
            return rows.join(u' ');
        };
        // By code units c10 comes before c9, because '1' is less than '9'. The numeric collator
        // turns the two around and moves both behind the ids that count as 0.
        QCOMPARE(ids(chat::displayOrder(categories, channels)), QStringLiteral("c10 c9 lost +x x"));
        QCOMPARE(ids(chat::displayOrder(categories, channels, numeric)),
                 QStringLiteral("lost +x x c9 c10"));
    }

    void moves_data() {
        QTest::addColumn<LayoutItem>("item");
        QTest::addColumn<DropTarget>("target");
        // Empty when the move is refused.
        QTest::addColumn<QString>("expectedShown");
        // Entries follow the record order of sample(), categories first, so GAMES leads each
        // string wherever it is shown.
        QTest::addColumn<QString>("expectedPlaces");

        // A slot is a gap between rows, counted while the dragged item is still in its place: four
        // rows have slots 0 to 4. When the item leaves the same list from above the slot, the slot
        // moves up by one.
        const auto top = DropTarget::topLevel;
        const auto into = DropTarget::inCategory;
        const QString talk = QStringLiteral("talk");
        const QString games = QStringLiteral("games");

        // Top level before the move: general, TALK, voice, GAMES (slots 0…4).
        QTest::newRow("second top-level item to slot 3: after the third")
            << categoryItem(talk) << top(3)
            << QStringLiteral("general, voice, TALK[lounge, music, news], GAMES[dice]")
            << QStringLiteral("GAMES@3 TALK@2 voice@1 general@0 music@talk:1 lounge@talk:0 "
                              "news@talk:2 dice@games:0");
        // The slots directly before and after an item both mean where it already is. Slot 1 stays
        // 1, slot 2 becomes 1 once TALK is taken out. Such a move still returns a layout and is
        // not treated as refused.
        QTest::newRow("second top-level item to slot 1: unchanged")
            << categoryItem(talk) << top(1)
            << QStringLiteral("general, TALK[lounge, music, news], voice, GAMES[dice]")
            << QStringLiteral("GAMES@3 TALK@1 voice@2 general@0 music@talk:1 lounge@talk:0 "
                              "news@talk:2 dice@games:0");
        QTest::newRow("second top-level item to slot 2: unchanged")
            << categoryItem(talk) << top(2)
            << QStringLiteral("general, TALK[lounge, music, news], voice, GAMES[dice]")
            << QStringLiteral("GAMES@3 TALK@1 voice@2 general@0 music@talk:1 lounge@talk:0 "
                              "news@talk:2 dice@games:0");
        // An upward move needs no shift: voice takes position 0, general and TALK each go down by
        // one, and GAMES keeps 3.
        QTest::newRow("top-level channel to the first slot")
            << channelItem(QStringLiteral("voice")) << top(0)
            << QStringLiteral("voice, general, TALK[lounge, music, news], GAMES[dice]")
            << QStringLiteral("GAMES@3 TALK@2 voice@0 general@1 music@talk:1 lounge@talk:0 "
                              "news@talk:2 dice@games:0");
        // Slot 4 becomes 3 once TALK is taken out of row 1, which is the last position of the
        // four.
        QTest::newRow("category to the last slot")
            << categoryItem(talk) << top(4)
            << QStringLiteral("general, voice, GAMES[dice], TALK[lounge, music, news]")
            << QStringLiteral("GAMES@2 TALK@3 voice@1 general@0 music@talk:1 lounge@talk:0 "
                              "news@talk:2 dice@games:0");
        // 99 is first limited to slot 4, then lowered to 3 because general leaves from row 0.
        QTest::newRow("index past the end clamps to the last slot")
            << channelItem(QStringLiteral("general")) << top(99)
            << QStringLiteral("TALK[lounge, music, news], voice, GAMES[dice], general")
            << QStringLiteral("GAMES@2 TALK@0 voice@1 general@3 music@talk:1 lounge@talk:0 "
                              "news@talk:2 dice@games:0");
        QTest::newRow("negative index clamps to the first slot")
            << categoryItem(games) << top(-5)
            << QStringLiteral("GAMES[dice], general, TALK[lounge, music, news], voice")
            << QStringLiteral("GAMES@0 TALK@2 voice@3 general@1 music@talk:1 lounge@talk:0 "
                              "news@talk:2 dice@games:0");

        // Inside TALK before the move: lounge, music, news (slots 0…3).
        QTest::newRow("within a category downwards: shifted")
            << channelItem(QStringLiteral("lounge")) << into(talk, 2)
            << QStringLiteral("general, TALK[music, lounge, news], voice, GAMES[dice]")
            << QStringLiteral("GAMES@3 TALK@1 voice@2 general@0 music@talk:0 lounge@talk:1 "
                              "news@talk:2 dice@games:0");
        // Slot 3 turns into 2 after lounge has left row 0, so music and news close up to 0 and 1.
        QTest::newRow("within a category to its last slot")
            << channelItem(QStringLiteral("lounge")) << into(talk, 3)
            << QStringLiteral("general, TALK[music, news, lounge], voice, GAMES[dice]")
            << QStringLiteral("GAMES@3 TALK@1 voice@2 general@0 music@talk:0 lounge@talk:2 "
                              "news@talk:1 dice@games:0");
        // news leaves from below the slot, so 0 stays 0, and the two channels it passes move to 1
        // and 2.
        QTest::newRow("within a category upwards to the first slot")
            << channelItem(QStringLiteral("news")) << into(talk, 0)
            << QStringLiteral("general, TALK[news, lounge, music], voice, GAMES[dice]")
            << QStringLiteral("GAMES@3 TALK@1 voice@2 general@0 music@talk:2 lounge@talk:1 "
                              "news@talk:0 dice@games:0");
        // Taking lounge out of TALK does not change the rows of GAMES, so slot 1 there stays 1,
        // right after dice. Both lists are renumbered: music and news become 0 and 1 in TALK.
        QTest::newRow("into another category: never shifted")
            << channelItem(QStringLiteral("lounge")) << into(games, 1)
            << QStringLiteral("general, TALK[music, news], voice, GAMES[dice, lounge]")
            << QStringLiteral("GAMES@3 TALK@1 voice@2 general@0 music@talk:0 lounge@games:1 "
                              "news@talk:1 dice@games:0");
        // TALK holds three channels, so 9 is limited to slot 3. The emptied GAMES keeps its row
        // and its position.
        QTest::newRow("into another category past its end clamps")
            << channelItem(QStringLiteral("dice")) << into(talk, 9)
            << QStringLiteral("general, TALK[lounge, music, news, dice], voice, GAMES[]")
            << QStringLiteral("GAMES@3 TALK@1 voice@2 general@0 music@talk:1 lounge@talk:0 "
                              "news@talk:2 dice@talk:3");
        // The top level closes the gap as well: TALK, voice and GAMES go from 1, 2, 3 to 0, 1, 2,
        // while dice makes room at 1 inside GAMES.
        QTest::newRow("top-level channel into a category")
            << channelItem(QStringLiteral("general")) << into(games, 0)
            << QStringLiteral("TALK[lounge, music, news], voice, GAMES[general, dice]")
            << QStringLiteral("GAMES@2 TALK@0 voice@1 general@games:0 music@talk:1 "
                              "lounge@talk:0 news@talk:2 dice@games:1");
        // music was no top-level row, so slot 2 is taken as it stands. voice and GAMES move to 3
        // and 4, and news closes the gap in TALK.
        QTest::newRow("channel out of a category to the top level")
            << channelItem(QStringLiteral("music")) << top(2)
            << QStringLiteral("general, TALK[lounge, news], music, voice, GAMES[dice]")
            << QStringLiteral("GAMES@4 TALK@1 voice@3 general@0 music@2 lounge@talk:0 "
                              "news@talk:1 dice@games:0");

        // Categories do not nest, so they can only be dropped at the top level.
        QTest::newRow("category into a category: refused")
            << categoryItem(games) << into(talk, 0) << QString() << QString();
        QTest::newRow("category into itself: refused")
            << categoryItem(talk) << into(talk, 0) << QString() << QString();
        QTest::newRow("unknown channel: refused")
            << channelItem(QStringLiteral("ghost")) << top(0) << QString() << QString();
        // An id is looked up only among the records of the given kind, so an id that exists as the
        // other kind counts as unknown. The next row tests the reverse.
        QTest::newRow("category id as a channel: refused")
            << channelItem(talk) << top(0) << QString() << QString();
        QTest::newRow("channel id as a category: refused")
            << categoryItem(QStringLiteral("general")) << top(0) << QString() << QString();
        QTest::newRow("unknown target category: refused")
            << channelItem(QStringLiteral("general")) << into(QStringLiteral("ghost"), 0)
            << QString() << QString();
    }

    void moves() {
        QFETCH(LayoutItem, item);
        QFETCH(DropTarget, target);
        QFETCH(QString, expectedShown);
        QFETCH(QString, expectedPlaces);
        const chat::ChannelStructure before = sample();

        const auto moved = chat::moveLayoutItem(before.categories, before.channels, item, target);
        // An empty expectation stands for a refusal, and a refused move has no value to read,
        // hence the return before the checks below.
        QCOMPARE(moved.has_value(), !expectedShown.isEmpty());
        if (!moved)
            return;
        QCOMPARE(shown(*moved), expectedShown);
        QCOMPARE(places(*moved), expectedPlaces);
        // Only places change: every other field of every record is kept.
        for (qsizetype i = 0; i < before.channels.size(); ++i) {
            // Undoes the two fields a move may change, then compares the whole record. Pairing by
            // index works because the result keeps the record order, which the comparison of
            // places() has already confirmed.
            core::Channel kept = moved->channels[i];
            kept.categoryId = before.channels[i].categoryId;
            kept.position = before.channels[i].position;
            QCOMPARE(kept, before.channels[i]);
        }
    }

    // A collator that reverses ties decides which of two equal positions is
    // first, and so what the slots mean.
    void slotsFollowTheCollator() {
        const QList<core::Channel> channels{channel(QStringLiteral("a"), 0),
                                            channel(QStringLiteral("b"), 0),
                                            channel(QStringLiteral("c"), 1)};
        // Swapping the arguments turns the order around, so b comes before a at their shared
        // position 0 and the list reads b, a, c.
        const auto reversed = [](const QString& x, const QString& y) {
            return QString::compare(y, x);
        };
        const auto moved = chat::moveLayoutItem({}, channels, channelItem(QStringLiteral("c")),
                                                DropTarget::topLevel(1), reversed);
        QVERIFY(moved);
        // Slot 1 lies between b and a, which gives b, c, a. With a before b, the same drop would
        // have put c in front of b and left a at 0.
        QCOMPARE(places(*moved), QStringLiteral("a@2 b@0 c@1"));
    }

    void layoutBody() {
        const chat::ChannelStructure structure{
            {category(QStringLiteral("talk"), 1)},
            {channel(QStringLiteral("general"), 0),
             channel(QStringLiteral("lounge"), 0, QStringLiteral("talk"))}};
        const chat::ChannelLayout layout = chat::channelLayoutOf(structure);
        // Only ids, categories and positions go into the layout; names and the server id are left
        // out.
        QCOMPARE(layout.categories, (QList<core::CategoryPlacement>{{QStringLiteral("talk"), 1}}));
        QCOMPARE(layout.channels, (QList<core::ChannelPlacement>{
                                      {QStringLiteral("general"), std::nullopt, 0},
                                      {QStringLiteral("lounge"), QStringLiteral("talk"), 0}}));
        const QJsonObject body = layout.toJson();
        // A top-level channel sends an explicit null. A missing key would read as undefined, which
        // is not equal to null, so this also checks that the key is present.
        QCOMPARE(body.value(u"channels").toArray().at(0).toObject().value(u"categoryId"),
                 QJsonValue(QJsonValue::Null));
        QCOMPARE(body.value(u"channels").toArray().at(1).toObject().value(u"categoryId"),
                 QJsonValue(QStringLiteral("talk")));
    }
};

// The layout functions work on plain records, so a core application without a window is enough.
QTEST_GUILESS_MAIN(TestChannelLayout)
#include "tst_chat_layout.moc"
