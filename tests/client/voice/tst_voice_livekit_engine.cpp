/*
 * Tests the real LiveKit library and its shim, loaded from their default paths, with no media
 * server. The first tests cover loading and its error texts, then native audio frames. Two tests
 * measure echo cancellation on synthetic speech, first on the canceller alone and then through the
 * mixer and the capture path that share it. Both compare energy before and after over roughly the
 * second half of the speech. The last one checks the state after a failed connection.
 */
#include "FakeMediaEngine.h"
#include "TestSpeech.h"
#include "client/voice/CapturePath.h"
#include "client/voice/RemoteAudioMixer.h"
#include "client/voice/livekit/LiveKitLibrary.h"
#include "client/voice/livekit/LiveKitMediaEngine.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <cmath>

using namespace parlevo::voice;
using namespace parlevo::voice::testing;

namespace {

// Sum of squares, not a mean, so values compare only over equal lengths. The cast to double comes
// before the multiplication and keeps the sum from overflowing on long input.
double energy(const std::vector<std::int16_t>& samples) {
    double sum = 0;
    for (auto s : samples) {
        sum += double(s) * s;
    }
    return sum;
}

} // namespace

class TestLiveKitEngine : public QObject {
    Q_OBJECT

private slots:
    void brokenLibrariesAreReported_data() {
        QTest::addColumn<bool>("missingShim");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("reason");
        // The default shim path does double duty: it is also the loadable library that lacks the
        // engine's entry points.
        const auto paths = LiveKitLibrary::defaultPaths();
        QTest::newRow("library missing") << false << QStringLiteral("/nonexistent/livekit.so")
                                         << QStringLiteral("LiveKit engine could not be loaded");
        // A real shared library without the engine's entry points.
        QTest::newRow("entry points missing")
            << false << paths.shim << QStringLiteral("entry point livekit_ffi_initialize missing");
        QTest::newRow("shim missing")
            << true << paths.library << QStringLiteral("N-API shim could not be loaded");
    }

    void brokenLibrariesAreReported() {
        QFETCH(bool, missingShim);
        QFETCH(QString, library);
        QFETCH(QString, reason);
        // Each row replaces one path and leaves the other at its working default, so the error can
        // only come from the library under test.
        auto paths = LiveKitLibrary::defaultPaths();
        if (missingShim) {
            paths.shim = QStringLiteral("/nonexistent/shim.so");
        }
        paths.library = library;
        QString error;
        QVERIFY(!LiveKitLibrary::load(paths, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void engineLoadsAndInitialises() {
        LiveKitMediaEngine engine;
        QVERIFY2(engine.isAvailable(), qPrintable(engine.unavailableReason()));
        QVERIFY(engine.unavailableReason().isEmpty());
    }

    void nativeAudioSourceTakesFrames() {
        LiveKitMediaEngine engine;
        auto source = engine.createAudioSource(48000, 1);
        QVERIFY(source);
        std::vector<std::int16_t> frame(480);
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // A sawtooth from 0 to 9400 that repeats every 48 samples, 1 kHz at this rate, and
            // stays within 16 bits.
            frame[i] = std::int16_t((i % 48) * 200);
        }
        for (int i = 0; i < 5; ++i) {
            QVERIFY(source->captureFrame(frame));
        }
        // Half a sample per channel is not a frame.
        QVERIFY(!LiveKitMediaEngine().createAudioSource(48000, 2)->captureFrame(
            std::span<const std::int16_t>(frame.data(), 3)));
    }

    void echoCancellerRemovesThePlayback() {
        LiveKitMediaEngine engine;
        auto canceller = engine.createEchoCanceller();
        QVERIFY(canceller);
        // The microphone hears the playback 20 ms late at half level: pure echo.
        constexpr int Frame = 480;
        // 960 samples are 20 ms, two whole frames. The playback below is read this far ahead of
        // the microphone.
        constexpr int Delay = 960;
        const auto voice = speech(QStringLiteral("Echo cancellation keeps the room from hearing "
                                                 "itself, while the fan hums in the corner."),
                                  0.0);
        QVERIFY2(!voice.empty(), "espeak-ng and sox come with tools/setup");
        std::vector<std::int16_t> playback(voice.size());
        for (std::size_t i = 0; i < voice.size(); ++i) {
            playback[i] = std::int16_t(std::lrint(voice[i] * 32767.0f));
        }
        // The delay is taken off first, so the last playback slice still ends inside the vector:
        // 48000 samples give (48000 - 960) / 480 = 98 frames.
        const int Frames = int(playback.size() - Delay) / Frame;
        double before = 0;
        double after = 0;
        std::vector<std::int16_t> frame(Frame);
        for (int f = 0; f < Frames; ++f) {
            // Frame f plays samples starting at 960 + f * 480, while the microphone below hears
            // those starting at f * 480, which were played two frames earlier. The first two
            // microphone frames hold echo that was never played; they fall in the unmeasured half.
            std::vector<std::int16_t> played(playback.begin() + Delay + f * Frame,
                                             playback.begin() + Delay + (f + 1) * Frame);
            // The canceller gets the playback before the capture of the same period, as it would
            // with real speakers.
            QVERIFY(canceller->processPlayback(played, 48000, 1));
            for (int i = 0; i < Frame; ++i) {
                frame[std::size_t(i)] = std::int16_t(playback[std::size_t(f * Frame + i)] / 2);
            }
            // Must be taken before processCapture, which overwrites the frame with the cancelled
            // signal.
            const double in = energy(frame);
            QVERIFY(canceller->processCapture(frame, 48000, 1));
            // The second half, once the canceller has converged.
            if (f >= Frames / 2) {
                before += in;
                after += energy(frame);
            }
        }
        // 20 dB means that at most a hundredth of the energy is left. The floor of 1.0 avoids a
        // division by zero when the output is completely silent.
        const double loss = 10 * std::log10(before / std::max(after, 1.0));
        qInfo("echo reduced by %.1f dB", loss);
        QVERIFY2(loss >= 20.0, qPrintable(QString::number(loss)));
    }

    void captureCancelsTheRemoteMix() {
        // The remote mix that the speakers play is the capture's reverse
        // stream; what the microphone picks up of it leaves the capture path
        // cancelled, before it reaches the published source.
        LiveKitMediaEngine engine;
        // Held as a shared pointer because the mixer and the capture path must use the same
        // instance: one feeds it the playback, the other has the echo removed.
        std::shared_ptr<EchoCanceller> canceller = engine.createEchoCanceller();
        QVERIFY(canceller);
        RemoteAudioMixer mixer;
        mixer.setEchoCanceller(canceller);
        CapturePath path;
        path.setEchoCanceller(canceller);
        // Stands in for the native source at the end of the capture path, so the test can read
        // what would have been published.
        auto published = std::make_shared<RecordingAudioSource>(48000, 1);
        path.setSource(published);

        const auto voice = speech(QStringLiteral("Everything the others say comes out of the "
                                                 "speakers and back into the microphone."),
                                  0.0);
        QVERIFY(!voice.empty());
        constexpr std::size_t Frame = 480;
        std::vector<float> played(Frame);
        std::vector<float> heard; // what the microphone hears: the room's echo
        double before = 0;
        // Only whole frames are used; a rest shorter than 480 samples at the end of the speech is
        // left out.
        for (std::size_t at = 0; at + Frame <= voice.size(); at += Frame) {
            AudioFrame remote;
            for (std::size_t i = 0; i < Frame; ++i) {
                remote.samples.push_back(std::int16_t(std::lrint(voice[at + i] * 32767.0f)));
            }
            mixer.remoteAudioFrame(QStringLiteral("alice"), TrackSource::Microphone, remote);
            // Mixing comes before path.process, so the canceller knows the playback before its
            // echo arrives.
            mixer.mix(played);
            // 10 ms of air between speaker and microphone, at a third of the level.
            heard.insert(heard.end(), played.begin(), played.end());
            std::vector<float> microphone(Frame, 0.0f);
            // heard already contains the current frame, so the microphone gets the one before it.
            // In the first round only 480 samples exist and the microphone stays silent.
            if (heard.size() >= 2 * Frame) {
                for (std::size_t i = 0; i < Frame; ++i) {
                    microphone[i] = heard[heard.size() - 2 * Frame + i] / 3.0f;
                }
            }
            if (at >= voice.size() / 2) {
                for (float s : microphone) {
                    // Scaled to the 16-bit range, so the sum is in the same unit as the published
                    // samples measured below.
                    before += double(s * 32767.0f) * double(s * 32767.0f);
                }
            }
            path.process(microphone);
        }
        const auto out = published->samples();
        double after = 0;
        // Rounds the midpoint down to a frame start, while the sum above begins at the first frame
        // start at or after it. With 10000 samples, before counts from 5280 and after from 4800.
        // The extra frame can only raise after, which makes the check stricter.
        for (std::size_t i = (voice.size() / 2 / Frame) * Frame; i < out.size(); ++i) {
            after += double(out[i]) * out[i];
        }
        const double loss = 10 * std::log10(before / std::max(after, 1.0));
        qInfo("echo of the remote mix reduced by %.1f dB", loss);
        QVERIFY2(loss >= 20.0, qPrintable(QString::number(loss)));
    }

    void unreachableServerFailsCleanly() {
        LiveKitMediaEngine engine;
        // Created before the attempt, or signals sent while connecting would be missed.
        QSignalSpy disconnected(&engine, &MediaEngine::disconnected);
        // Nothing listens on the discard port of the loopback address.
        const auto result = QCoro::waitFor(engine.connectToRoom(
            QStringLiteral("ws://127.0.0.1:9"), QStringLiteral("token"), RoomOptions{}));
        QVERIFY(!result);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!engine.inRoom());
        // A room that was never joined must not be reported as lost; the caller learns of the
        // failure from the result alone.
        QCOMPARE(disconnected.count(), 0);
        // A clean state: nothing to publish into, and leaving is a no-op.
        const auto published = QCoro::waitFor(
            engine.publishAudioTrack(engine.createAudioSource(48000, 1), AudioPublishOptions{}));
        // The source is created without a room; it is the publishing that has to be refused.
        QVERIFY(!published);
        QCoro::waitFor(engine.disconnectFromRoom());
        QVERIFY(!engine.inRoom());
    }
};

QTEST_GUILESS_MAIN(TestLiveKitEngine)
#include "tst_voice_livekit_engine.moc"
