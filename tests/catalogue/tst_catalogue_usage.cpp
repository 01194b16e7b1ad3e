#include "KeyUses.h"
#include "assets/CatalogueKeys.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

using parlevo::catalogue::testing::keysUsedIn;

class TestCatalogueUsage : public QObject {
    Q_OBJECT

private slots:
    void findsLiteralKeys_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("qml");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("translate literal") << R"(locale.translate(QStringLiteral("chat.send")))"
                                           << false << QStringList{"chat.send"};
        QTest::newRow("translate utf-16 with parameters")
            << R"(translate(u"typing.one", {{"name", name}}))" << false
            << QStringList{"typing.one"};
        QTest::newRow("translate built at run time")
            << R"(translate(QStringLiteral("notifications.kind.") + kind))" << false
            << QStringList{};
        QTest::newRow("error fallback")
            << R"(getErrorMessage(error, QStringLiteral("login.error.generic")))" << false
            << QStringList{"login.error.generic"};
        QTest::newRow("error fallback over lines")
            << "getErrorMessage(\n    std::get<ApiError>(failure(1, \"a,b\")),\n    "
               "u\"chat.sendFailed\", {{\"x\", 1}})"
            << false << QStringList{"chat.sendFailed"};
        QTest::newRow("error default fallback")
            << "getErrorMessage(error)" << false << QStringList{};
        QTest::newRow("error declaration")
            << R"(QString getErrorMessage(const Failure& f, QStringView key = u"errors.common.unexpected");)"
            << false << QStringList{};
        QTest::newRow("qml") << R"(text: I18n.t("chat.send"); other: I18n.t('chat.sending', {}))"
                             << true << QStringList{"chat.send", "chat.sending"};
        QTest::newRow("qml built at run time")
            << R"(I18n.t("chat." + name))" << true << QStringList{};
    }
    void findsLiteralKeys() {
        QFETCH(QString, source);
        QFETCH(bool, qml);
        QFETCH(QStringList, keys);
        QStringList found;
        for (const auto& use : keysUsedIn(source, qml)) {
            found.append(use.key);
        }
        QCOMPARE(found, keys);
    }

    void everyKeyTheSourcesUseExists() {
        QStringList missing;
        int scanned = 0;
        for (const char* folder : {"/client", "/host"}) {
            QDirIterator it(QStringLiteral(PARLEVO_SOURCE_DIR) + QLatin1StringView(folder),
                            {"*.cpp", "*.h", "*.qml", "*.js"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                const QString source = QString::fromUtf8(file.readAll());
                ++scanned;
                for (const auto& use : keysUsedIn(source, path.endsWith(u".qml"))) {
                    if (!parlevo::catalogue::isCatalogueKey(use.key.toStdString())) {
                        const auto line = QStringView(source).first(use.offset).count(u'\n') + 1;
                        missing.append(
                            QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(use.key));
                    }
                }
            }
        }
        QVERIFY2(scanned > 0, "no sources found to scan");
        QVERIFY2(
            missing.isEmpty(),
            qPrintable(QStringLiteral("keys missing from the catalogue:\n") + missing.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueUsage)
#include "tst_catalogue_usage.moc"
