/*
 * Checks the message template syntax from two sides: the text fillTemplate() makes from a template
 * and its parameters, and the list templateParameters() draws from the same syntax. Qt Test runs a
 * _data slot first and then its test slot once per row. The two functions meet broken braces
 * differently: filling returns the text unchanged, while listing yields no value at all.
 */
#include "assets/i18n/MessageTemplate.h"

#include <QTest>

using namespace parlevo::catalogue;

class TestCatalogueTemplate : public QObject {
    Q_OBJECT

private slots:
    void fills_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        QTest::newRow("plain") << "Just now" << none << "Just now";
        QTest::newRow("value") << "{name} is typing" << QVariantMap{{"name", "Ada"}}
                               << "Ada is typing";
        // A missing, a null and an empty value all fill in as nothing, and the text around the
        // placeholder stays.
        QTest::newRow("missing value") << "Hi {name}!" << none << "Hi !";
        QTest::newRow("null value") << "Hi {name}!" << QVariantMap{{"name", QVariant()}} << "Hi !";
        QTest::newRow("empty value") << "[{name}]" << QVariantMap{{"name", ""}} << "[]";
        QTest::newRow("missing count") << "{count|0} members" << none << "0 members";
        QTest::newRow("given count")
            << "{count|0} members" << QVariantMap{{"count", 7}} << "7 members";
        QTest::newRow("whole double") << "{value|0}%" << QVariantMap{{"value", 42.0}} << "42%";
        QTest::newRow("fraction") << "{value|0}%" << QVariantMap{{"value", 2.5}} << "2.5%";
        QTest::newRow("default text") << "{actor|Someone} replied" << none << "Someone replied";
        // The part after the question mark appears only with a non-empty value, so its separator
        // goes too: 1.2 gives "v · 1.2", while a missing or empty version leaves "v".
        QTest::newRow("section given")
            << "v{version? · {version}}" << QVariantMap{{"version", "1.2"}} << "v · 1.2";
        QTest::newRow("section missing") << "v{version? · {version}}" << none << "v";
        QTest::newRow("section empty")
            << "v{version? · {version}}" << QVariantMap{{"version", ""}} << "v";
        QTest::newRow("section else")
            << "{used}{max? / {max}| / unlimited}" << QVariantMap{{"used", 3}} << "3 / unlimited";
        QTest::newRow("section then") << "{used}{max? / {max}| / unlimited}"
                                      << QVariantMap{{"used", 3}, {"max", 9}} << "3 / 9";
        QTest::newRow("literal bar") << "a | b {n}" << QVariantMap{{"n", 1}} << "a | b 1";
        QTest::newRow("unused parameter") << "Hello" << QVariantMap{{"name", "Ada"}} << "Hello";
        QTest::newRow("malformed kept") << "{count members" << none << "{count members";
    }
    void fills() {
        QFETCH(QString, text);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, expected);
        QCOMPARE(fillTemplate(text, parameters), expected);
    }

    void listsParameters() {
        // max occurs twice here but gives one entry, in the place where it first appears.
        const auto parameters =
            templateParameters(u"{used}{max? / {max}| / none} {count|0} {actor|Someone}");
        QVERIFY(parameters);
        const QList<TemplateParameter> expected{
            {"used", WhenMissing::ShowsNothing, {}},
            {"max", WhenMissing::DropsSection, {}},
            {"count", WhenMissing::ShowsFallback, "0"},
            {"actor", WhenMissing::ShowsFallback, "Someone"},
        };
        QCOMPARE(*parameters, expected);
        // The non-empty fallback makes a refused text fail here: it would give size 4, not the 0
        // of a plain text with no parameters.
        QCOMPARE(templateParameters(u"Plain text").value_or(expected).size(), 0);
    }

    void refusesMalformedBraces_data() {
        QTest::addColumn<QString>("text");
        // The text doubles as the row name, so a failure shows which braces were accepted.
        for (const char* text : {"{", "}", "{}", "{ name}", "{name", "{name|0", "{name|{x}}",
                                 "{name?open", "{name!}", "a } b"}) {
            QTest::newRow(text) << text;
        }
    }
    void refusesMalformedBraces() {
        QFETCH(QString, text);
        QVERIFY(!templateParameters(text));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueTemplate)
#include "tst_catalogue_template.moc"
