/*
 * Checks that user settings keep to their ranges, reach the disk when they change and survive
 * damaged, foreign or unwritable records. A test puts a record on disk if it needs one, builds a
 * SettingsStore on the same SettingsFile, changes values through the setters and reads the
 * resulting JSON back. The store loads its record while it is being constructed, so a prepared
 * file and the log messages expected from loading must come before it.
 */
#include "client/core/settings/SettingsFile.h"
#include "client/core/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using parlevo::core::SettingsFile;
using parlevo::core::SettingsStore;

namespace {

// A temporary folder and the settings file inside it, fresh for each test that creates one. The
// member order matters: file takes its path from folder, which therefore has to be initialised
// first.
struct Fixture {
    QTemporaryDir folder;
    std::shared_ptr<SettingsFile> file = std::make_shared<SettingsFile>(
        folder.filePath(QStringLiteral("cfg/parlevo-settings.json")));

    // Creates the cfg subfolder, which QFile would not do. The local file object closes on return,
    // so the data is on disk before a store is built.
    void write(const QByteArray& data) const {
        QDir().mkpath(folder.filePath(QStringLiteral("cfg")));
        QFile out(file->filePath());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
    }
    QJsonObject record() const {
        QFile in(file->filePath());
        // A missing file gives an empty object, so lookups in it yield undefined values instead of
        // ending the test here.
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(in.readAll()).object();
    }
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void freshInstallationDefaults() {
        Fixture f;
        SettingsStore store(f.file);
        QCOMPARE(store.localePreference(), u"system");
        QVERIFY(!store.micDeviceId());
        QVERIFY(!store.outputDeviceId());
        QVERIFY(store.noiseSuppressionEnabled());
        QCOMPARE(store.inputGain(), 100.0);
        QCOMPARE(store.outputVolume(), 100.0);
        // 50 is also the value that unusable input falls back to in the volume table below.
        QCOMPARE(store.roomSoundEffectsVolume(), 50);
        QVERIFY(store.localMutedUsersByServer().isEmpty());
        QVERIFY(store.memberVolumesByServer().isEmpty());
        QCOMPARE(store.voiceActivationMode(), u"open-mic");
        QCOMPARE(store.pushToTalkShortcut(), u"Alt+Shift+V");
        QCOMPARE(store.pushToTalkRegistrationStatus(), u"idle");
        QVERIFY(!QFile::exists(f.file->filePath())); // nothing written until a change
    }

    void roomSoundVolumeIsNormalised_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<int>("stored");
        // Fractions are rounded to the nearest whole number, and a half goes up: 72.6 and 72.5
        // both become 73. Results are held within 0 to 100.
        QTest::newRow("rounded") << QVariant(72.6) << 73;
        QTest::newRow("half up") << QVariant(72.5) << 73;
        QTest::newRow("above") << QVariant(150) << 100;
        QTest::newRow("below") << QVariant(-3) << 0;
        // Text and NaN have no nearest number in the range, so they give the default of 50 instead
        // of one of the limits.
        QTest::newRow("text") << QVariant(QStringLiteral("loud")) << 50;
        QTest::newRow("nan") << QVariant(qQNaN()) << 50;
    }

    void roomSoundVolumeIsNormalised() {
        QFETCH(QVariant, input);
        QFETCH(int, stored);
        Fixture f;
        SettingsStore store(f.file);
        // Moves the volume away from its default first. Otherwise the 50 expected for text and NaN
        // could not be told from a value that was never touched.
        store.setRoomSoundEffectsVolume(10);
        store.setRoomSoundEffectsVolume(input);
        QCOMPARE(store.roomSoundEffectsVolume(), stored);
        QCOMPARE(f.record().value(u"state").toObject().value(u"roomSoundEffectsVolume").toInt(),
                 stored);
    }

    void memberVolumeIsNormalised_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("kept");
        // The range here is 0 to 200 with 100 as the neutral volume. Setting 100 removes the
        // entry, while the limits 0 and 200 are real choices and stay stored.
        QTest::newRow("default removes") << QVariant(100) << 100 << false;
        QTest::newRow("above") << QVariant(250) << 200 << true;
        QTest::newRow("below") << QVariant(-5) << 0 << true;
        QTest::newRow("rounded") << QVariant(80.4) << 80 << true;
        // Text counts as the default of 100 and so removes the entry as well; the earlier volume
        // of 60 does not survive it.
        QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << 100 << false;
    }

    void memberVolumeIsNormalised() {
        QFETCH(QVariant, input);
        QFETCH(int, volume);
        QFETCH(bool, kept);
        Fixture f;
        SettingsStore store(f.file);
        // An entry has to exist beforehand, or the rows that expect removal would pass without
        // anything being removed.
        store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u1"), 60);
        store.setMemberVolume(QStringLiteral("s1"), QStringLiteral("u1"), input);
        QCOMPARE(store.memberVolume(QStringLiteral("s1"), QStringLiteral("u1")), volume);
        // Absence means 100: no entry holds it and no empty inner map stays.
        QCOMPARE(store.memberVolumesByServer().contains(QStringLiteral("s1")), kept);
    }

    void localMutesKeepTheirInvariants() {
        Fixture f;
        SettingsStore store(f.file);
        QSignalSpy changes(&store, &SettingsStore::localMutedUsersByServerChanged);
        store.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u1"), true);
        // Muting the same user again must neither add a second "u1" to the list nor send another
        // signal.
        store.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u1"), true);
        QCOMPARE(store.localMutedUsersByServer().value(QStringLiteral("s1")),
                 QStringList{QStringLiteral("u1")});
        QCOMPARE(changes.count(), 1);
        store.setMemberLocallyMuted(QStringLiteral("s1"), QStringLiteral("u1"), false);
        QVERIFY(store.localMutedUsersByServer().isEmpty());
        // Unmuting the last user removes the server's key as well, so the file holds an empty
        // object and not "s1" with an empty list.
        QCOMPARE(f.record().value(u"state").toObject().value(u"localMutedUsersByServer"),
                 QJsonValue(QJsonObject()));
    }

    void storedRecordIsMergedFieldByField() {
        Fixture f;
        // One record mixes good, missing and wrongly typed fields. The text in outputVolume costs
        // that field alone, and the others are still taken over.
        f.write(R"({"version":0,"state":{"localePreference":"tr","micDeviceId":"mic-2",
                  "inputGain":140,"voiceActivationMode":"push-to-talk","outputVolume":"loud",
                  "memberVolumesByServer":{"s1":{"u1":30}},"pushToTalkRegistrationStatus":"error"}})");
        SettingsStore store(f.file);
        QCOMPARE(store.localePreference(), u"tr");
        QCOMPARE(store.micDeviceId(), QStringLiteral("mic-2"));
        // 140 is kept as stored: the default of 100 is not the upper limit of the gain.
        QCOMPARE(store.inputGain(), 140.0);
        QCOMPARE(store.voiceActivationMode(), u"push-to-talk");
        QCOMPARE(store.memberVolume(QStringLiteral("s1"), QStringLiteral("u1")), 30);
        QCOMPARE(store.roomSoundEffectsVolume(), 50);            // absent: default
        QCOMPARE(store.outputVolume(), 100.0);                   // wrong kind: default
        QCOMPARE(store.pushToTalkRegistrationStatus(), u"idle"); // never restored
    }

    void foreignVersionIsIgnoredThenOverwritten() {
        Fixture f;
        f.write(R"({"version":1,"state":{"localePreference":"en"}})");
        // This overload compares the whole text, so the wording has to match exactly. Loading
        // happens in the constructor, hence the order.
        QTest::ignoreMessage(QtCriticalMsg, "State loaded from storage couldn't be migrated since "
                                            "no migrate function was provided");
        SettingsStore store(f.file);
        QCOMPARE(store.localePreference(), u"system");
        // Changes a field unrelated to the locale. The whole state is written each time, so
        // "system" replaces the "en" of the ignored record and the version goes back to 0.
        store.setNoiseSuppressionEnabled(false);
        const QJsonObject record = f.record();
        QCOMPARE(record.value(u"version"), QJsonValue(0));
        QCOMPARE(record.value(u"state").toObject().value(u"localePreference").toString(),
                 u"system");
        // All persisted fields are written, not just the changed one. Adding or removing a
        // persisted field changes this number.
        QCOMPARE(record.value(u"state").toObject().keys().size(), 11);
    }

    void unparsableRecordIsKeptAside() {
        Fixture f;
        // Cut off in the middle of a key, as after an interrupted write.
        f.write("{\"version\":0,\"state\":{\"localePref");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not be parsed")));
        SettingsStore store(f.file);
        QCOMPARE(store.localePreference(), u"system");
        // The copy already exists before any setter has run, so the next write of the settings
        // cannot destroy the unreadable original.
        QFile backup(f.file->backupPath());
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), QByteArray("{\"version\":0,\"state\":{\"localePref"));

        store.setLocalePreference(QStringLiteral("en"));
        QCOMPARE(f.record().value(u"state").toObject().value(u"localePreference").toString(),
                 u"en");
        // Written through a temporary file renamed into place: nothing else left.
        QCOMPARE(QDir(f.folder.filePath(QStringLiteral("cfg"))).entryList(QDir::Files).size(), 2);
    }

    void unwritableStorageKeepsWorkingInMemory() {
        QTemporaryDir folder;
        // A regular file in the place of a folder makes the path impossible to create, whatever
        // rights the user running the test has.
        QFile blocker(folder.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        SettingsStore store(std::make_shared<SettingsFile>(
            folder.filePath(QStringLiteral("blocked/parlevo-settings.json"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("parlevo-settings")));
        // The write fails with a warning, but the new value still holds for the running program.
        store.setVoiceActivationMode(QStringLiteral("push-to-talk"));
        QCOMPARE(store.voiceActivationMode(), u"push-to-talk");
    }

    void unchangedValuesNotifyNothing() {
        Fixture f;
        SettingsStore store(f.file);
        QSignalSpy locale(&store, &SettingsStore::localePreferenceChanged);
        QSignalSpy registration(&store, &SettingsStore::pushToTalkRegistrationChanged);
        // Setting the current value again is no change, so it neither signals nor creates the
        // file.
        store.setLocalePreference(QStringLiteral("system"));
        store.setLocalePreference(QStringLiteral("fr")); // not a preference: ignored
        store.setPushToTalkRegistrationState(QStringLiteral("idle"));
        QCOMPARE(locale.count(), 0);
        QCOMPARE(registration.count(), 0);
        QVERIFY(!QFile::exists(f.file->filePath()));
        // Status and error text change in one call and are announced by one signal.
        store.setPushToTalkRegistrationState(QStringLiteral("error"), QStringLiteral("taken"));
        QCOMPARE(registration.count(), 1);
        QCOMPARE(store.pushToTalkRegistrationError(), QStringLiteral("taken"));
        QVERIFY(!QFile::exists(f.file->filePath())); // not a persisted field
    }
};

// No window is needed, so a QCoreApplication is enough to run these tests.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_core_settings.moc"
