/*
 * Pins down two text conversions for file names. sanitizeFileName turns a suggested name into one
 * fit for saving: it trims the ends, replaces separators and other special characters, drops
 * control characters, sets an underscore before reserved device names and falls back to a fixed
 * name when nothing is left. targetPathToString turns a path into text even where its bytes are
 * not valid UTF-8. The cases are data rows of input and exact output, so a new rule needs just a
 * new row.
 */
#include "host/FileNames.h"

#include <QTest>

using namespace parlevo::host;

class TestFileNames : public QObject {
    Q_OBJECT

private slots:
    void sanitizesSuggestedNames_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The outer spaces go, the colon and the question mark each become an underscore, and the
        // inner space stays.
        QTest::newRow("separators and spaces") << " report: final?.pdf "
                                               << "report_ final_.pdf";
        QTest::newRow("leading dots") << "..hidden.txt"
                                      << "hidden.txt";
        QTest::newRow("leading dash") << "-rf"
                                      << "rf";
        QTest::newRow("reserved stem") << "con.txt"
                                       << "_con.txt";
        QTest::newRow("reserved mixed case") << "Lpt5"
                                             << "_Lpt5";
        // The stem runs up to the last dot, here "con.tar", which is not reserved; in "con.txt" it
        // is "con".
        QTest::newRow("stem before last dot") << "con.tar.gz"
                                              << "con.tar.gz";
        QTest::newRow("three dots") << "..."
                                    << "parlevo-ek";
        QTest::newRow("dots and spaces") << ". . .  ."
                                         << "parlevo-ek";
        QTest::newRow("empty") << ""
                               << "parlevo-ek";
        QTest::newRow("NUL") << "NUL"
                             << "_NUL";
        QTest::newRow("COM9 with extension") << "com9.log"
                                             << "_com9.log";
        QTest::newRow("COM0 is not reserved") << "COM0"
                                              << "COM0";
        QTest::newRow("all nine replaced") << "a\"*/:<>?\\|b"
                                           << "a_________b";
        // The bytes c2 85 are U+0085, a control character beyond ASCII. The literal is split
        // before "c" because the letter is a hex digit and would otherwise join the \x85 escape.
        QTest::newRow("controls dropped") << QString::fromUtf8("a\x01\tb\x7f\xc2\x85"
                                                               "c")
                                          << "abc";
        QTest::newRow("trailing dots and spaces") << "notes. . "
                                                  << "notes";
        QTest::newRow("dash kept at end") << "file-"
                                          << "file-";
        QTest::newRow("unicode white space")
            << QString::fromUtf8("\u2003ödev.pdf\u3000") << QString::fromUtf8("ödev.pdf");
        QTest::newRow("non-ASCII kept")
            << QString::fromUtf8("şarkı 🎵.mp3") << QString::fromUtf8("şarkı 🎵.mp3");
        // Both slashes become underscores and the leading dots fall away; the inner ".." stays,
        // harmless without a separator.
        QTest::newRow("path traversal") << "../../etc/passwd"
                                        << "_.._etc_passwd";
    }
    void sanitizesSuggestedNames() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(sanitizeFileName(input), expected);
    }

    void pathsBecomeTextWithReplacementCharacters() {
        QCOMPARE(targetPathToString("/home/ayşe/ek.pdf"), QString::fromUtf8("/home/ayşe/ek.pdf"));
        // The byte ff cannot occur in UTF-8, so it becomes U+FFFD while the text around it is
        // kept.
        QCOMPARE(targetPathToString(QByteArray("/tmp/a\xff.bin")),
                 QString::fromUtf8("/tmp/a\uFFFD.bin"));
    }
};

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_host_filenames.moc"
