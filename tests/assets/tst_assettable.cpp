/*
 * Compares asset table entries with the files they come from and pins down how paths are looked
 * up.
 */
#include "assets/AssetTable.h"

#include <QFile>
#include <QTest>

using parlevo::assets::AssetTable;

class TestAssetTable : public QObject {
    Q_OBJECT

private slots:
    // Table paths begin with a slash; source names are relative to PARLEVO_ASSET_SOURCE_DIR, hence
    // the two columns.
    void servesTheSourceBytesDecompressed_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("source");
        QTest::newRow("sound") << "/sounds/voice/join.wav"
                               << "sounds/voice/join.wav";
        QTest::newRow("icon") << "/icons/32x32.png"
                              << "icons/32x32.png";
        QTest::newRow("catalogue") << "/i18n/en.json"
                                   << "i18n/en.json";
    }
    void servesTheSourceBytesDecompressed() {
        QFETCH(QString, path);
        QFETCH(QString, source);
        QFile file(QStringLiteral(PARLEVO_ASSET_SOURCE_DIR "/") + source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto bytes = AssetTable::read(path);
        // Checked first because the comparison below dereferences the optional.
        QVERIFY(bytes.has_value());
        QCOMPARE(*bytes, file.readAll());
    }

    // One path is varied by dropping the leading slash, changing case and adding a trailing slash;
    // each variant must miss.
    void looksUpByExactPathOnly() {
        QVERIFY(AssetTable::contains(u"/sounds/voice/out.wav"));
        QVERIFY(!AssetTable::contains(u"sounds/voice/out.wav"));
        QVERIFY(!AssetTable::contains(u"/sounds/voice/OUT.wav"));
        QVERIFY(!AssetTable::contains(u"/sounds/voice/out.wav/"));
        QVERIFY(!AssetTable::read(u"/missing.txt").has_value());
    }

    void carriesTheRoomSoundsAndIcons() {
        const auto paths = AssetTable::paths();
        // The loop stops at the first absent path, and QVERIFY2 prints which one it was.
        for (const auto* needed :
             {"/sounds/voice/join.wav", "/sounds/voice/out.wav", "/icons/32x32.png",
              "/icons/128x128.png", "/icons/128x128@2x.png", "/assets/logo-128.png"}) {
            QVERIFY2(paths.contains(QLatin1StringView(needed)), needed);
        }
    }
};

QTEST_GUILESS_MAIN(TestAssetTable)
#include "tst_assettable.moc"
