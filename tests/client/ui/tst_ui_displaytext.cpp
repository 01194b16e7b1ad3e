/*
 * Checks three text helpers: badgeText for counts, initialOf for the first character of a name,
 * and channelLabel for channel names. The first two are table-driven: Qt Test runs the _data slot
 * first, then calls the slot of the same name once per row, where QFETCH reads the values by
 * column name and type. Column names and types must therefore agree between the two slots.
 */
#include "client/ui/DisplayText.h"

#include <QTest>

using namespace parlevo::ui;

class TestDisplayText : public QObject {
    Q_OBJECT

private slots:
    void badges_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("negative") << -3 << "";
        QTest::newRow("one") << 1 << "1";
        // 99 is the last count shown as itself; from 100 on the text stays "99+", so 12345 reads
        // the same as 100.
        QTest::newRow("at the cap") << 99 << "99";
        QTest::newRow("past the cap") << 100 << "99+";
        QTest::newRow("far past") << 12345 << "99+";
    }

    void badges() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(badgeText(count), text);
    }

    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("initial");
        QTest::newRow("plain") << "ada"
                               << "en"
                               << "A";
        QTest::newRow("Turkish dotted i") << "irmak"
                                          << "tr" << QString::fromUtf8("İ");
        QTest::newRow("English i") << "irmak"
                                   << "en"
                                   << "I";
        QTest::newRow("Turkish dotless i") << QString::fromUtf8("ılgaz") << "tr"
                                           << "I";
        QTest::newRow("leading space") << "  bo"
                                       << "en"
                                       << "B";
        QTest::newRow("blank") << "   "
                               << "en"
                               << "";
        QTest::newRow("empty") << ""
                               << "en"
                               << "";
        // A surrogate pair and a flag are one character each to a reader.
        QTest::newRow("emoji") << QString::fromUtf8("😀 happy") << "en" << QString::fromUtf8("😀");
        QTest::newRow("flag") << QString::fromUtf8("🇹🇷 team") << "tr" << QString::fromUtf8("🇹🇷");
        // The letter and its accent are two code points but one character, so both must come back,
        // with the e raised.
        QTest::newRow("combining accent")
            << QString::fromUtf8("e\u0301lan") << "en" << QString::fromUtf8("E\u0301");
    }

    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QString, initial);
        QCOMPARE(initialOf(name, QLocale(language)), initial);
    }

    void channelLabels() {
        // False puts "# " before the name; true leaves the name unchanged.
        QCOMPARE(channelLabel("general", false), "# general");
        QCOMPARE(channelLabel("Stand-up", true), "Stand-up");
    }
};

QTEST_GUILESS_MAIN(TestDisplayText)
#include "tst_ui_displaytext.moc"
