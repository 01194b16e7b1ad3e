/*
 * Checks the playback side of voice without a sound device: mixing remote participants, parsing
 * WAV bytes and loading the join and leave sounds. The mixer tests queue frames of one constant
 * value, so the expected output is plain arithmetic on volumes and levels. The WAV tests build
 * their input in memory, byte by byte, and spoil one property per row.
 */
#include "client/voice/RemoteAudioMixer.h"
#include "client/voice/RoomSounds.h"

#include <QTest>

#include <cmath>

using namespace parlevo::voice;

namespace {

// The default 480 samples are 10 ms at 48 kHz. A value of 0.2 becomes 6554 after rounding; values
// must stay below 1.0, because 32768 does not fit a 16-bit sample.
AudioFrame constant(float value, int samples = 480) {
    AudioFrame frame;
    frame.samples.assign(std::size_t(samples), std::int16_t(std::lrint(value * 32768.0f)));
    return frame;
}

QByteArray wav(quint16 format, quint16 bits, int dataBytes) {
    // The explicit length is needed because the text contains zero bytes, at which a plain C
    // string would end. The RIFF size stays zero in every row, including the valid one.
    QByteArray bytes("RIFF\0\0\0\0WAVEfmt ", 16);
    auto put32 = [&](quint32 v) {
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    };
    auto put16 = [&](quint16 v) {
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    };
    put32(16);
    put16(format);
    // Two channels, 48000 Hz, 192000 bytes per second and 4 bytes per sample pair stay fixed in
    // all rows. They agree with each other for 16-bit samples; the other rows change only the
    // format tag or the bit depth.
    put16(2);
    put32(48000);
    put32(48000 * 4);
    put16(4);
    put16(bits);
    bytes.append("data", 4);
    put32(quint32(dataBytes));
    bytes.append(QByteArray(dataBytes, '\0'));
    return bytes;
}

} // namespace

class TestAudio : public QObject {
    Q_OBJECT

private slots:
    void mixer_data() {
        QTest::addColumn<double>("volumeA");
        QTest::addColumn<double>("volumeB");
        QTest::addColumn<bool>("muteB");
        QTest::addColumn<float>("expected");
        // A plays 0.2, B plays 0.1.
        QTest::newRow("both at 100 %") << 100.0 << 100.0 << false << 0.3f;
        // 0.2 * 1.5 + 0.1 * 0.5 = 0.35.
        QTest::newRow("A at 150 %, B at 50 %") << 150.0 << 50.0 << false << 0.35f;
        // If the mute were ignored, B would add 0.15 and the result would be 0.35.
        QTest::newRow("B muted locally keeps its volume") << 100.0 << 150.0 << true << 0.2f;
        // A is held at 200 % and gives 0.4; B is held at 0 % and adds nothing.
        QTest::newRow("volumes clamp to 0..200 %") << 500.0 << -20.0 << false << 0.4f;
        QTest::newRow("not a number plays at 100 %") << qQNaN() << 100.0 << false << 0.3f;
    }

    void mixer() {
        QFETCH(double, volumeA);
        QFETCH(double, volumeB);
        QFETCH(bool, muteB);
        QFETCH(float, expected);
        RemoteAudioMixer mixer;
        // Volumes and the mute are set before either participant has sent a frame, so the mixer
        // has to remember them by id.
        mixer.setVolume(QStringLiteral("a"), volumeA);
        mixer.setVolume(QStringLiteral("b"), volumeB);
        mixer.setLocallyMuted(QStringLiteral("b"), muteB);
        mixer.remoteAudioFrame(QStringLiteral("a"), TrackSource::Microphone, constant(0.2f));
        mixer.remoteAudioFrame(QStringLiteral("b"), TrackSource::Microphone, constant(0.1f));
        std::vector<float> out(480);
        mixer.mix(out);
        // The tolerance covers the rounding to 16 bits, whose step is about 0.00003. First and
        // last sample are both checked, so a gain that drifts within the period would show.
        QVERIFY2(std::abs(out.front() - expected) < 1e-3f,
                 qPrintable(QString::number(out.front())));
        QVERIFY2(std::abs(out.back() - expected) < 1e-3f, qPrintable(QString::number(out.back())));
        // Consumed: the next period is silent.
        mixer.mix(out);
        QCOMPARE(out.front(), 0.0f);
    }

    void mixerSumsSourcesAndBoundsDelay() {
        RemoteAudioMixer mixer;
        mixer.setVolume(QStringLiteral("a"), 50);
        mixer.remoteAudioFrame(QStringLiteral("a"), TrackSource::Microphone, constant(0.2f));
        mixer.remoteAudioFrame(QStringLiteral("a"), TrackSource::ScreenShareAudio, constant(0.4f));
        std::vector<float> out(480);
        mixer.mix(out);
        // One volume covers both sources of a participant: (0.2 + 0.4) * 0.5 = 0.3.
        QVERIFY(std::abs(out[0] - 0.3f) < 1e-3f);

        // The sum clamps to full scale.
        mixer.setVolume(QStringLiteral("a"), 200);
        mixer.remoteAudioFrame(QStringLiteral("a"), TrackSource::Microphone, constant(0.8f));
        mixer.mix(out);
        // 0.8 at 200 % would be 1.6.
        QCOMPARE(out[0], 1.0f);

        // A second of backlog is cut to the newest 200 ms.
        for (int i = 0; i < 100; ++i) {
            // Each frame is 10 ms, so the last 20 frames, the ones at 0.5, are exactly the 200 ms
            // that may remain.
            mixer.remoteAudioFrame(QStringLiteral("b"), TrackSource::Microphone,
                                   constant(i < 80 ? 0.1f : 0.5f));
        }
        std::vector<float> all(48000);
        mixer.mix(all);
        // The first sample must already come from frame 80. The kept 20 * 480 = 9600 samples fill
        // indexes 0 to 9599, and index 9600 is the first silent one.
        QVERIFY(std::abs(all[0] - 0.5f) < 1e-3f);
        QCOMPARE(all[9600], 0.0f);

        mixer.remoteAudioFrame(QStringLiteral("b"), TrackSource::Microphone, constant(0.5f));
        // Removal must also drop audio that is queued but not yet mixed.
        mixer.removeParticipant(QStringLiteral("b"));
        mixer.mix(out);
        QCOMPARE(out[0], 0.0f);
    }

    void wavParsing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("16-bit PCM") << wav(1, 16, 4800) << true;
        QTest::newRow("float samples") << wav(3, 32, 4800) << false;
        QTest::newRow("8-bit PCM") << wav(1, 8, 4800) << false;
        // The header still promises 4800 data bytes, but only 4790 follow.
        QTest::newRow("truncated data") << wav(1, 16, 4800).chopped(10) << false;
        QTest::newRow("not RIFF") << QByteArray("hello world, not a sound") << false;
    }

    void wavParsing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const auto sound = PcmSound::fromWav(bytes);
        QCOMPARE(sound.has_value(), valid);
        if (valid) {
            QCOMPARE(sound->format.sampleRate(), 48000);
            QCOMPARE(sound->format.channelCount(), 2);
            // 4800 bytes at 192000 bytes per second last 0.025 seconds.
            QCOMPARE(sound->seconds(), 4800.0 / (48000 * 4));
        }
    }

    void roomSoundsLoadOnceAndPlayWithoutADevice() {
        RoomSounds sounds;
        for (auto which : {RoomSounds::Sound::Join, RoomSounds::Sound::Leave}) {
            QVERIFY(sounds.isLoaded(which));
            QCOMPARE(sounds.sound(which)->format.sampleRate(), 48000);
            QVERIFY(sounds.sound(which)->seconds() > 0.1);
        }
        // Headless: no output device, so nothing starts and nothing is kept.
        sounds.playRoomSound(RoomSounds::Sound::Join, 50);
        sounds.playRoomSound(RoomSounds::Sound::Leave, 150);
        // Polls with the event loop running, so a player that is released a little later still
        // passes.
        QTRY_COMPARE(sounds.playing(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAudio)
#include "tst_voice_audio.moc"
