/*
 * Checks how the interface language is chosen and what follows from it: texts, error messages,
 * sorting, lower case, dates, numbers, Qt's own texts and QML bindings. Most tests use a Fixture
 * whose localizer reads a small catalogue, a settings store, a system language and a clock that
 * the test controls. The language is usually switched through the settings after the localizer has
 * been built, so the tests also show that it follows later changes. The last test goes through
 * LocaleView and a QML engine to see bindings update.
 */
#include "client/core/api/ApiError.h"
#include "client/core/i18n/LocaleView.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/i18n/PlatformTranslations.h"
#include "client/core/settings/SettingsFile.h"
#include "client/core/settings/SettingsStore.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Plugins linked in statically have to be imported by name, or the QML engine cannot find their
// modules. The last test imports Parlevo.App.
Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_DesktopPlugin)

using namespace parlevo::core;

namespace {

// A small catalogue: the texts quoted for these rules plus a few of its own.
MessageCatalogue testCatalogue() {
    // The part after the bar in {count|0} is the default for a missing value; a placeholder
    // without one becomes empty. The text typing.two exists in this dictionary alone, to show that
    // Turkish does not fall back to English.
    MessageCatalogue::Dictionary en{
        {"errors.api.auth.invalid_credentials", "The username or password is incorrect."},
        {"errors.common.network",
         "The server could not be reached. Check your connection and try again."},
        {"errors.common.unexpected", "An unexpected error occurred."},
        {"errors.api.test.limit", "Up to {max} files of {kind}"},
        {"app.handoff.failed", "Desktop session handoff could not be completed"},
        {"notifications.time.justNow", "Just now"},
        {"common.membersCount", "{count|0} members"},
        {"typing.two", "{first} and {second} are typing..."},
        {"settings.audio.locale.system", "System default"},
        {"settings.audio.locale.tr", "Turkish"},
        {"settings.audio.locale.en", "English"},
    };
    // The text only.turkish is missing from the English dictionary, to show the fallback that does
    // exist: from English to Turkish.
    MessageCatalogue::Dictionary tr{
        {"errors.api.auth.invalid_credentials", "Kullanıcı adı veya şifre hatalı."},
        {"errors.common.network", "Sunucuya ulaşılamadı. Baglantını kontrol edip tekrar dene."},
        {"errors.common.unexpected", "Beklenmeyen bir hata oluştu."},
        {"app.handoff.failed", "Masaüstü oturum aktarımı tamamlanamadı"},
        {"notifications.time.justNow", "Az önce"},
        {"common.membersCount", "{count|0} üye"},
        {"only.turkish", "Sadece Türkçe"},
    };
    // English comes first. Both dictionaries have the same type, so swapping them would still
    // compile.
    return MessageCatalogue(en, tr);
}

// Builds the error from a raw response, so reading the code and metadata out of the body is tested
// as well.
ApiError errorWithBody(int status, const QByteArray& body) {
    return ApiError::fromResponse(status, body);
}

// The localiser with the test catalogue, a settable system language and a
// fixed clock.
struct Fixture {
    // Comes first because the settings file lies in it; the folder is then removed only after the
    // localizer and the settings are gone.
    QTemporaryDir folder;
    SettingsStore settings{
        std::make_shared<SettingsFile>(folder.filePath(QStringLiteral("s.json")))};
    // The localizer asks for this and the clock through lambdas that capture this object. A test
    // can therefore change them later, and the fixture has to stay where it was built.
    std::optional<QString> systemLanguage = QStringLiteral("en-US");
    // Noon on 13 March 2024. The expected dates depend on it: eight days earlier is 5 March.
    QDateTime now = QDateTime(QDate(2024, 3, 13), QTime(12, 0), Qt::UTC);
    Localizer localizer{testCatalogue(), settings, [this] { return systemLanguage; },
                        [this] {
                            return now;
                        }};
};

} // namespace

// A slot ending in _data fills a table, and the slot of the same name without the ending runs once
// for each row.
class TestI18n : public QObject {
    Q_OBJECT

private slots:
    void resolvesTheLocale_data() {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("systemTag");
        QTest::addColumn<QString>("tag");
        // With the preference system, an English tag of any region gives en-US, with case and
        // surrounding spaces ignored. Other languages, an empty tag and no tag at all give tr-TR.
        QTest::newRow("en-GB") << "system"
                               << "en-GB"
                               << "en-US";
        QTest::newRow("upper case") << "system"
                                    << " EN "
                                    << "en-US";
        QTest::newRow("german") << "system"
                                << "de-DE"
                                << "tr-TR";
        QTest::newRow("empty") << "system"
                               << ""
                               << "tr-TR";
        QTest::newRow("none") << "system" << QString() << "tr-TR";
        // An explicit choice wins over the system language, shown here and below with a system tag
        // that points the other way.
        QTest::newRow("tr chosen") << "tr"
                                   << "en-US"
                                   << "tr-TR";
        QTest::newRow("en chosen") << "en"
                                   << "tr-TR"
                                   << "en-US";
    }

    void resolvesTheLocale() {
        QFETCH(QString, preference);
        QFETCH(QString, systemTag);
        QFETCH(QString, tag);
        // A null QString in the table stands for no system language, while an empty one is passed
        // on as a tag that happens to be empty.
        const std::optional<QString> system =
            systemTag.isNull() ? std::nullopt : std::optional<QString>(systemTag);
        QCOMPARE(localeTag(resolveLocale(preference, system)), tag);
    }

    void translatesWithFallbackAndTemplates_data() {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("text");
        QTest::newRow("english") << "en"
                                 << "common.membersCount" << QVariantMap{{"count", 3}}
                                 << "3 members";
        QTest::newRow("turkish") << "tr"
                                 << "common.membersCount" << QVariantMap{{"count", 3}} << "3 üye";
        QTest::newRow("missing count") << "en"
                                       << "common.membersCount" << QVariantMap{} << "0 members";
        // The placeholder {second} has neither a value nor a default, so it vanishes and leaves
        // the two spaces that surrounded it.
        QTest::newRow("missing text")
            << "en"
            << "typing.two" << QVariantMap{{"first", "Ann"}} << "Ann and  are typing...";
        QTest::newRow("only in tr") << "en"
                                    << "only.turkish" << QVariantMap{} << "Sadece Türkçe";
        // No fallback runs from Turkish to English, so the key itself is returned, as it is for an
        // unknown key.
        QTest::newRow("only in en") << "tr"
                                    << "typing.two" << QVariantMap{} << "typing.two";
        QTest::newRow("unknown") << "en"
                                 << "no.such.key" << QVariantMap{} << "no.such.key";
    }

    void translatesWithFallbackAndTemplates() {
        QFETCH(QString, preference);
        QFETCH(QString, key);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, text);
        Fixture f;
        // The localizer already exists at this point, so the test also covers its reaction to a
        // changed setting.
        f.settings.setLocalePreference(preference);
        QCOMPARE(f.localizer.translate(key, parameters), text);
    }

    // The shipped dictionaries use the catalogue's template syntax: missing
    // counts read 0 and no braces ever reach the screen.
    void fillsTheShippedCatalogue_data() {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("text");
        QTest::newRow("english") << "en" << QVariantMap{{"count", 3}} << "3 members";
        QTest::newRow("english, missing") << "en" << QVariantMap{} << "0 members";
        QTest::newRow("turkish") << "tr" << QVariantMap{{"count", 12}} << "12 üye";
    }
    void fillsTheShippedCatalogue() {
        QFETCH(QString, preference);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, text);
        QTemporaryDir folder;
        SettingsStore settings{
            std::make_shared<SettingsFile>(folder.filePath(QStringLiteral("s.json")))};
        settings.setLocalePreference(preference);
        // There is no system language here, but each row sets the preference explicitly, so it
        // plays no part. The real clock does no harm either, as the expected texts hold no time.
        const Localizer localizer{MessageCatalogue::fromAssets(), settings,
                                  [] { return std::optional<QString>(); },
                                  [] {
                                      return QDateTime::currentDateTimeUtc();
                                  }};
        QCOMPARE(localizer.translate(QStringLiteral("common.membersCount"), parameters), text);
    }

    void mapsFailuresToText_data() {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<int>("status"); // 0: no response
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // The code is looked up with errors.api. in front: auth.invalid_credentials becomes
        // errors.api.auth.invalid_credentials. The service's own message is not shown.
        QTest::newRow("known code")
            << "en" << 401 << QByteArray(R"({"code":"auth.invalid_credentials",
                                                  "message":"raw service text"})")
            << "The username or password is incorrect.";
        QTest::newRow("known code tr")
            << "tr" << 401 << QByteArray(R"({"code":"auth.invalid_credentials"})")
            << "Kullanıcı adı veya şifre hatalı.";
        // Metadata fills the template's placeholders: max gives 5 and kind gives images.
        QTest::newRow("metadata") << "en" << 400 << QByteArray(R"({"code":"test.limit",
                                                "metadata":{"max":5,"kind":"images"}})")
                                  << "Up to 5 files of images";
        // No text exists for this code, so the caller's fallback key decides. The raw message
        // stays hidden here too.
        QTest::newRow("unknown code")
            << "en" << 409 << QByteArray(R"({"code":"x.unknown","message":"raw"})")
            << "Desktop session handoff could not be completed";
        // The body is not JSON and so yields no code, which leads to the same fallback.
        QTest::newRow("no body") << "tr" << 500 << QByteArray("<html>")
                                 << "Masaüstü oturum aktarımı tamamlanamadı";
        // A missing response has a text of its own, which comes before the caller's fallback key.
        QTest::newRow("network") << "tr" << 0 << QByteArray()
                                 << "Sunucuya ulaşılamadı. Baglantını kontrol edip tekrar dene.";
    }

    void mapsFailuresToText() {
        QFETCH(QString, preference);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        Fixture f;
        f.settings.setLocalePreference(preference);
        const ApiError error = status ? errorWithBody(status, body) : ApiError::network();
        QCOMPARE(f.localizer.getErrorMessage(error, QStringLiteral("app.handoff.failed")), text);
        // Without a fallback key an unknown code ends in errors.common.unexpected. The check is
        // tied to one row because its text is English and that row runs in English. Wrapping the
        // tag in a QByteArray compares the characters, not the pointers.
        if (QTest::currentDataTag() == QByteArray("unknown code"))
            QCOMPARE(f.localizer.getErrorMessage(error), u"An unexpected error occurred.");
        // A caught exception must give the same text as the error passed directly.
        QCOMPARE(f.localizer.getErrorMessage(std::make_exception_ptr(error),
                                             QStringLiteral("app.handoff.failed")),
                 text);
    }

    void sortsAndLowerCasesByLanguage_data() {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // Digits compare as numbers, so 2 comes before 10, although character by character 1 would
        // come before 2.
        QTest::newRow("numbers") << "en"
                                 << "Room 2"
                                 << "Room 10" << -1;
        QTest::newRow("case ignored") << "en"
                                      << "oda"
                                      << "Oda" << 0;
        // Zero means equal for sorting, not identical: case and accents do not count in English.
        QTest::newRow("accents ignored") << "en"
                                         << "résumé"
                                         << "resume" << 0;
        QTest::newRow("numbers tr") << "tr"
                                    << "oda 9"
                                    << "Oda 10" << -1;
        QTest::newRow("c cedilla after c") << "tr"
                                           << "Cam"
                                           << "Çay" << -1;
        QTest::newRow("c cedilla before d") << "tr"
                                            << "Çay"
                                            << "Dut" << -1;
        // In Turkish the dotless ı is a letter of its own that comes before i. Treated as the same
        // letter, the words would be decided by l against ğ and come out the other way round.
        QTest::newRow("dotless before dotted") << "tr"
                                               << "ılık"
                                               << "iğne" << -1;
        QTest::newRow("dotted capital") << "tr"
                                        << "İzmir"
                                        << "izmir" << 0;
        QTest::newRow("dotless capital") << "tr"
                                         << "Irmak"
                                         << "ırmak" << 0;
        // Shows that ş is a letter after s. As a mere accent it would be ignored, and e before u
        // would put Şeker first.
        QTest::newRow("s cedilla after s") << "tr"
                                           << "Su"
                                           << "Şeker" << -1;
    }

    void sortsAndLowerCasesByLanguage() {
        QFETCH(QString, preference);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        Fixture f;
        f.settings.setLocalePreference(preference);
        QCOMPARE(f.localizer.compareText(a, b), order);
        // Swapping the arguments must flip the sign. The exact comparison also requires results of
        // -1, 0 or 1, not just any negative or positive number.
        QCOMPARE(f.localizer.compareText(b, a), -order);
    }

    void lowerCasesTurkishLetters() {
        Fixture f;
        QCOMPARE(f.localizer.lowerCaseText(QStringLiteral("IRMAK İZMİR"), UiLocale::Tr),
                 u"ırmak izmir");
        QCOMPARE(f.localizer.lowerCaseText(QStringLiteral("IRMAK"), UiLocale::En), u"irmak");
    }

    void formatsRelativeTime_data() {
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        // Thirty seconds back is half a minute and rounds to nothing, while 31 seconds rounds to a
        // whole minute.
        QTest::newRow("30 s ago") << -30LL << "Just now"
                                  << "Az önce";
        QTest::newRow("31 s ago") << -31LL << "1 minute ago"
                                  << "1 dakika önce";
        // Exact halves round towards the later time: 30 s ahead becomes one minute, while 30 s ago
        // above becomes zero. For the same reason 90 minutes ago, which is -1.5 hours, gives one
        // hour, but 100 minutes, about -1.67, gives two.
        QTest::newRow("30 s ahead") << 30LL << "in 1 minute"
                                    << "1 dakika sonra";
        QTest::newRow("90 min ago") << -90 * 60LL << "1 hour ago"
                                    << "1 saat önce";
        QTest::newRow("100 min ago") << -100 * 60LL << "2 hours ago"
                                     << "2 saat önce";
        // One day back has a word of its own in both languages instead of a number.
        QTest::newRow("a day ago") << -24 * 3600LL << "yesterday"
                                   << "dün";
        QTest::newRow("3 days ahead") << 3 * 24 * 3600LL << "in 3 days"
                                      << "3 gün sonra";
        // Eight days back is too far for a relative text, so the date is given, with day and month
        // in the order of the language.
        QTest::newRow("8 days ago") << -8 * 24 * 3600LL << "Mar 05"
                                    << "05 Mar";
    }

    void formatsRelativeTime() {
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, english);
        QFETCH(QString, turkish);
        Fixture f;
        // Counted from the fixture's clock, which the localizer also reads, so the distance is
        // exact however long the test takes.
        const QString value = f.now.addSecs(offsetSeconds).toString(Qt::ISODateWithMs);
        QCOMPARE(f.localizer.formatRelativeTime(value, UiLocale::En), english);
        QCOMPARE(f.localizer.formatRelativeTime(value, UiLocale::Tr), turkish);
    }

    void formatsDatesAndNumbers() {
        Fixture f;
        // Noon in UTC is still 5 March in time zones less than twelve hours away, which keeps the
        // expected date from hanging on the machine's zone there.
        const QString noon = QStringLiteral("2024-03-05T12:00:00Z");
        QCOMPARE(f.localizer.formatDate(noon, UiLocale::En), u"March 05, 2024");
        QCOMPARE(f.localizer.formatDate(noon, UiLocale::Tr), u"05 Mart 2024");
        // Input that is not a date comes back unchanged from formatDate and formatTime, but
        // formatRelativeTime answers with the text for now.
        QCOMPARE(f.localizer.formatDate(QStringLiteral("not a date")), u"not a date");
        QCOMPARE(f.localizer.formatTime(QStringLiteral("later")), u"later");
        QCOMPARE(f.localizer.formatRelativeTime(QStringLiteral("soon")), u"Just now");
        // The two languages swap the roles of point and comma: one groups thousands, the other
        // marks the decimals.
        QCOMPARE(f.localizer.formatNumber(1234.5, {}, UiLocale::En), u"1,234.5");
        QCOMPARE(f.localizer.formatNumber(1234.5, {}, UiLocale::Tr), u"1.234,5");
    }

    // Qt's own texts (the edit menu) follow the interface language.
    void qtTextsFollowTheLanguage() {
        Fixture f;
        // Looks the text up afresh on each call, so it shows the translators installed at that
        // moment. No widget is needed.
        const auto copy = [] {
            return QCoreApplication::translate("QLineEdit", "&Copy");
        };
        {
            // Lives in a block of its own so that the check after the block sees what its
            // destructor leaves behind.
            PlatformTranslations translations(f.localizer);
            QCOMPARE(copy(), u"&Copy");
            f.settings.setLocalePreference(QStringLiteral("tr"));
            QVERIFY(translations.isLoaded());
            QCOMPARE(copy(), u"&Kopyala");
            f.settings.setLocalePreference(QStringLiteral("en"));
            QCOMPARE(copy(), u"&Copy");
            // Back to Turkish before the block ends: in English the menu text would read Copy
            // anyway, and the check below would prove nothing about the translator's removal.
            f.settings.setLocalePreference(QStringLiteral("tr"));
        }
        QCOMPARE(copy(), u"&Copy");

        // Without Qt's translations the menu stays English.
        PlatformTranslations missing(f.localizer, f.folder.filePath(QStringLiteral("none")));
        // The preference is still Turkish, so the missing folder is what keeps the translation
        // from loading.
        QVERIFY(!missing.isLoaded());
        QCOMPARE(copy(), u"&Copy");
    }

    void viewSwitchesTextsAtOnce() {
        Fixture f;
        LocaleView view(f.localizer);
        // Has to happen before the component below is created, because its bindings reach the view
        // under the name I18n.
        view.registerForQml();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Bindings as a view writes them.
        QQmlComponent component(&engine);
        // The bindings call a function and read a list, and both have to be evaluated again when
        // the language changes. The property changes counts how often the members text really
        // became a different one.
        component.setData(R"(
            import QtQml
            import Parlevo.App
            QtObject {
                property int changes: 0
                property string members: I18n.t("common.membersCount", { count: 3 })
                property string label: I18n.languageOptions[1].label
                onMembersChanged: ++changes
            })",
                          QUrl(QStringLiteral("qrc:/bindings.qml")));
        std::unique_ptr<QObject> bindings(component.create());
        // create returns null when the QML does not load; the component's error text then says
        // why.
        QVERIFY2(bindings, qPrintable(component.errorString()));
        const auto read = [&](const char* name) {
            return bindings->property(name).toString();
        };
        // No preference has been set, so the system language en-US decides.
        QCOMPARE(read("members"), u"3 members");
        QCOMPARE(read("label"), u"Turkish");
        // Later counts are taken relative to this one, as the first evaluation of the binding may
        // itself count as a change.
        const int before = bindings->property("changes").toInt();

        view.setPreference(QStringLiteral("tr"));
        // Exactly one change, visible right after the call without running the event loop.
        QCOMPARE(bindings->property("changes").toInt(), before + 1);
        QCOMPARE(read("members"), u"3 üye");
        QCOMPARE(view.preference(), u"tr");

        // Following the system again brings English back, since the fixture still reports en-US.
        // This is the second change.
        view.setPreference(QStringLiteral("system"));
        QCOMPARE(read("members"), u"3 members");
        // Changing the variable tells nobody. The LocaleChange event sent to the application is
        // what makes the language be read again, and sendEvent delivers it before returning.
        f.systemLanguage = QStringLiteral("tr-TR");
        QEvent localeChange(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &localeChange);
        QCOMPARE(read("members"), u"3 üye");
        // Three changes in all: to Turkish, back to English with the system, and to Turkish again
        // through the event.
        QCOMPARE(bindings->property("changes").toInt(), before + 3);
    }
};

QTEST_GUILESS_MAIN(TestI18n)
#include "tst_core_i18n.moc"
