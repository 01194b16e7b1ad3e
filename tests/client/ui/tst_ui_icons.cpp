/*
 * Checks that iconDocument turns one symbol of an SVG sheet into a standalone document in a given
 * colour, and that it yields nothing for names it cannot match. Text checks look at the document
 * itself, and paintedPixels renders it to prove that it really draws. The small sheet here serves
 * the first tests; the last one goes through the names the views use.
 */
#include "client/ui/Icon.h"
#include "client/ui/IconSymbols.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

using namespace parlevo::ui;

namespace {

// "dot" is also the start of "dot-2", so a lookup that matched only part of an id would pick up
// the wrong symbol or both.
const QByteArray kSheet =
    R"(<svg xmlns="http://www.w3.org/2000/svg">)"
    R"(<symbol id="dot" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6" fill="currentColor"/></symbol>)"
    R"(<symbol id="dot-2" viewBox="0 0 8 8"><path d="M0 0h8" stroke="currentColor"/></symbol>)"
    R"(</svg>)";

// How many pixels of a drawing at 32 by 32 are not transparent.
int paintedPixels(const QByteArray& document) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(document);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void symbolBecomesADocumentInItsColour() {
        const auto document = iconDocument(kSheet, u"dot", QColor(0x12, 0x34, 0x56));
        QVERIFY(document);
        QVERIFY(document->contains(R"(viewBox="0 0 16 16")"));
        QVERIFY(document->contains("#123456"));
        QVERIFY(!document->contains("currentColor"));
        QVERIFY(!document->contains("dot-2") && !document->contains("M0 0h8"));
        QVERIFY(paintedPixels(*document) > 0);

        // Alpha 128 of 255 is about 0.502, so the text is matched only up to "0.50" and further
        // digits may follow.
        const auto faded = iconDocument(kSheet, u"dot", QColor(255, 0, 0, 128));
        QVERIFY(faded && faded->contains("opacity=\"0.50"));
    }

    void unknownOrMalformedNamesGiveNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "square";
        QTest::newRow("prefix of another") << "do";
        QTest::newRow("empty") << "";
        // As a regular expression this would match "dot", so the name has to be taken literally.
        QTest::newRow("pattern characters") << "dot.*";
        QTest::newRow("quote") << "dot\" viewBox=\"0";
    }
    void unknownOrMalformedNamesGiveNothing() {
        QFETCH(QString, name);
        QCOMPARE(iconDocument(kSheet, name, Qt::white), std::nullopt);
    }

    // The views name these; a missing or broken symbol would leave a blank.
    void everyIconOfTheViewsDraws_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"close", "minimize", "maximize", "restore", "home", "bell", "speaker", "check"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void everyIconOfTheViewsDraws() {
        QFETCH(QString, name);
        // This overload takes no sheet, so kSheet plays no part in what is found here.
        const auto document = iconDocument(name, Qt::white);
        QVERIFY(document);
        QVERIFY(paintedPixels(*document) > 0);

        Icon item;
        item.setName(name);
        QVERIFY(item.isValid());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_ui_icons.moc"
