/*
 * Exercises the microphone path from captured samples to the audio source of a published track,
 * with a fake media engine that records calls and samples. Publishing gives the capture path its
 * source; samples pushed into the path reach that source as 16-bit PCM in whole frames of 480, and
 * a suppressor can put a noise suppression graph in between. Two tests drive the audio callback
 * directly: it hands frames to a processing side and picks up the answers on a later call. The
 * others check that raw audio still flows when suppression is off or cannot start.
 */
#include "FakeMediaEngine.h"
#include "client/voice/CapturePath.h"
#include "client/voice/FrameChannel.h"
#include "client/voice/FrameProcessor.h"
#include "client/voice/MicrophonePublication.h"
#include "client/voice/NoiseSuppressionCallback.h"
#include "client/voice/NoiseSuppressionGraph.h"
#include "client/voice/NoiseSuppressor.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <qcoro/qcorotask.h>

using namespace parlevo::voice;
using namespace parlevo::voice::testing;

namespace {

// The fixed seed makes every call return the same sequence, so failures repeat and thresholds do
// not wobble. Samples are spread evenly between -level and level.
std::vector<float> noise(std::size_t count, float level) {
    QRandomGenerator random(7);
    std::vector<float> samples(count);
    for (float& sample : samples) {
        sample = float(random.bounded(2.0) - 1.0) * level;
    }
    return samples;
}

// Summed in double so that many small squares do not get lost. This is a sum and not a mean, so
// only spans of equal length can be compared.
double energy(std::span<const float> samples) {
    double sum = 0;
    for (float s : samples) {
        sum += double(s) * s;
    }
    return sum;
}

// The expected conversion to 16 bits: 0.5 becomes 16384, while 1.0 scales to 32768 and is clamped
// to 32767, since the cast could not hold it. Tests compare the result exactly, so the capture
// path has to scale and round the same way.
std::vector<std::int16_t> pcm(std::span<const float> samples) {
    std::vector<std::int16_t> out;
    for (float s : samples) {
        out.push_back(std::int16_t(std::lrint(std::clamp(s * 32768.0f, -32768.0f, 32767.0f))));
    }
    return out;
}

// The processing side answers within microseconds; a yielding spin on the
// condition keeps this test fast where an event-loop wait would poll slowly.
template <typename Condition>
bool spinUntil(Condition condition) {
    // Five seconds is only the limit for a failure. The condition is tested before the clock and
    // runs again on every pass, so it may do work of its own, as the graph test's does.
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::yieldCurrentThread();
    }
    return true;
}

} // namespace

// Holds no fields: each test builds its own path and whatever else it needs, so the tests can run
// in any order or alone.
class TestMicrophonePipeline : public QObject {
    Q_OBJECT

private slots:
    // Follows one publication from connecting to unpublishing. The room has to be joined first,
    // because publishing without one fails.
    void publishCycleKeepsOneSource() {
        FakeMediaEngine engine;
        CapturePath path;
        QVERIFY(QCoro::waitFor(engine.connectToRoom(QStringLiteral("wss://media"),
                                                    QStringLiteral("t"), RoomOptions{})));
        MicrophonePublication microphone(engine, path);
        QSignalSpy published(&engine, &MediaEngine::localTrackPublished);
        const auto track = QCoro::waitFor(microphone.publish());
        QVERIFY2(track, qPrintable(track.error));
        QCOMPARE(published.count(), 1);
        QCOMPARE(engine.audioPublications.size(), 1);
        const auto& options = engine.audioPublications.front().options;
        QCOMPARE(options.name, QStringLiteral("microphone"));
        QCOMPARE(options.source, TrackSource::Microphone);
        QVERIFY(options.dtx);
        // A borrowed pointer to the fake's recording source. It is read again after unpublishing,
        // so the source must still have an owner then.
        auto* source =
            dynamic_cast<RecordingAudioSource*>(engine.audioPublications.front().source.get());
        QVERIFY(source);
        QCOMPARE(source->sampleRate(), 48000);
        QCOMPARE(source->channels(), 1);

        // Raw audio reaches the source whole frames at a time.
        const auto block = noise(700, 0.1f);
        path.process(block);
        // 700 samples hold one whole frame of 480; the other 220 must not show up here.
        QCOMPARE(source->samples(), pcm(std::span(block).first(480)));

        // Suppression on and off again: the same publication throughout.
        NoiseSuppressor suppressor(path);
        QVERIFY(suppressor.startNoiseSuppression(true));
        QVERIFY(path.suppressing());
        suppressor.stopNoiseSuppression();
        QVERIFY(!path.suppressing());
        QCOMPARE(engine.audioPublications.size(), 1);

        QVERIFY(microphone.setMuted(true));
        QCOMPARE(engine.mutedTracks.value(track.value->sid), true);
        QSignalSpy unpublished(&engine, &MediaEngine::localTrackUnpublished);
        QCoro::waitFor(microphone.unpublish());
        QCOMPARE(unpublished.count(), 1);
        QVERIFY(!microphone.isPublished());
        // Counted after unpublishing. The 960 samples that follow are two whole frames, so a path
        // still attached to the source would raise the count.
        const auto before = source->samples().size();
        path.process(noise(960, 0.1f));
        QCOMPARE(source->samples().size(), before);
        // The complete log in order, so an extra call fails the test as well, such as a second
        // createAudioSource while suppression was being switched.
        QCOMPARE(engine.calls, QStringList({QStringLiteral("connect wss://media t autoSubscribe=1"),
                                            QStringLiteral("createAudioSource 48000 1"),
                                            QStringLiteral("publishAudio microphone"),
                                            QStringLiteral("mute %1 on").arg(track.value->sid),
                                            QStringLiteral("unpublish %1").arg(track.value->sid)}));
    }

    // The engine is never connected here. The failed publish must leave nothing behind, and muting
    // then reports false because there is no track to mute.
    void publishWithoutRoomFails() {
        FakeMediaEngine engine;
        CapturePath path;
        MicrophonePublication microphone(engine, path);
        const auto track = QCoro::waitFor(microphone.publish());
        QVERIFY(!track);
        QVERIFY(!microphone.isPublished());
        QVERIFY(!microphone.setMuted(true));
    }

    void graphCleansNoiseOffTheRealTimeThread() {
        QString error;
        auto graph = NoiseSuppressionGraph::create(&error);
        QVERIFY2(graph, qPrintable(error));
        auto& callback = graph->callback();
        // 80 frames of 480 samples, which is 0.8 seconds at 48 kHz.
        const auto input = noise(480 * 80, 0.05f);
        std::vector<float> output(input.size());
        for (std::size_t at = 0; at < input.size(); at += 480) {
            // Each frame is answered before the next one is handed over, so at most one is in
            // processing and the speed of the machine does not affect the result.
            callback.process(&input[at], &output[at], 480);
            // Handles the answers without producing audio.
            QVERIFY(spinUntil([&] {
                callback.process(nullptr, nullptr, 0);
                return callback.inProcessing() == 0;
            }));
        }
        // The last 30 frames, well after RNNoise has settled. White noise is
        // the hardest case for it; the quality figures are another test's.
        const auto tail = std::size_t(480 * 30);
        // Energies are compared rather than samples, so a delay between input and output does not
        // matter. A loss of 10 dB means a tenth of the energy is left.
        const double loss = 10 * std::log10(energy(std::span(input).last(tail)) /
                                            energy(std::span(output).last(tail)));
        QVERIFY2(loss >= 10.0, qPrintable(QString::number(loss)));
    }

    // A frame RNNoise cannot clean still comes back, raw: suppression goes
    // on with the next frames instead of stopping once six failed.
    void framesThatCannotBeCleanedPlayRaw() {
        // Declared before the callback and the processor, which both use it, so it is destroyed
        // after them.
        FrameChannel channel;
        NoiseSuppressionCallback callback(channel);
        int attempts = 0;
        // Takes the place of the denoiser: it spoils the frame and reports failure, so any 0.5 in
        // the output would show that the spoiled copy was played.
        FrameProcessor processor(channel, [&attempts](FrameSamples& frame) {
            ++attempts;
            frame.fill(0.5f); // what a failed run leaves behind is not played
            return false;
        });
        processor.start();
        // The empty call comes first so that waiting answers are handled before the count is read.
        const auto answered = [&callback] {
            callback.process(nullptr, nullptr, 0);
            return callback.inProcessing() == 0;
        };

        // Twice the limit on frames in processing. If failed frames kept their place in that
        // count, the limit would be reached halfway and the rest would never be tried.
        constexpr int frames = NoiseSuppressionCallback::MaxInProcessing * 2;
        const auto input = noise(480 * frames, 0.1f);
        std::vector<float> output(input.size());
        for (std::size_t at = 0; at < input.size(); at += 480) {
            callback.process(&input[at], &output[at], 480);
            QTRY_VERIFY(answered());
        }
        // Every frame was still offered for cleaning, including those after the first failures.
        QCOMPARE(attempts, frames);
        // Each frame plays one frame later, exactly as captured.
        QVERIFY(std::equal(output.begin() + 480, output.end(), input.begin()));
    }

    // Switching suppression off takes the graph out of the path at once.
    void turningSuppressionOffDetachesTheGraph() {
        CapturePath path;
        auto source = std::make_shared<RecordingAudioSource>(48000, 1);
        path.setSource(source);
        NoiseSuppressor suppressor(path);
        QVERIFY(suppressor.startNoiseSuppression(true));
        QVERIFY(path.suppressing());

        // The return value tells whether suppression is running, not whether the request was
        // carried out, so switching off returns false.
        QVERIFY(!suppressor.startNoiseSuppression(false));
        QVERIFY(!suppressor.isActive());
        QVERIFY(!path.suppressing());
        const auto frame = noise(480, 0.2f);
        path.process(frame);
        // The very first frame after the switch comes out whole and unchanged, with no frame of
        // delay left over from the graph.
        QCOMPARE(source->samples(), pcm(frame));
    }

    // Two ways to end up without suppression, by choice and by failure. Both must give the same
    // raw audio.
    void bypass_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("graphFails");
        QTest::newRow("suppression off") << false << false;
        QTest::newRow("graph cannot start") << true << true;
    }

    void bypass() {
        QFETCH(bool, enabled);
        QFETCH(bool, graphFails);
        CapturePath path;
        auto source = std::make_shared<RecordingAudioSource>(48000, 1);
        path.setSource(source);
        int built = 0;
        // A factory that always fails, returning null with a reason, and counts how often it is
        // asked.
        NoiseSuppressor suppressor(path, [&](QString* error) {
            ++built;
            *error = QStringLiteral("module missing");
            return std::unique_ptr<NoiseSuppressionGraph>();
        });
        if (graphFails) {
            // Has to be registered before the call that logs. Qt Test compares the whole text,
            // including the factory's reason at the end, and fails the test if the warning never
            // comes.
            QTest::ignoreMessage(QtWarningMsg,
                                 "[RNNoise] AudioWorklet başlatılamadı, bypass: module missing");
        }
        QVERIFY(!suppressor.startNoiseSuppression(enabled));
        // With suppression off the graph must not even be built.
        QCOMPARE(built, graphFails ? 1 : 0);
        QVERIFY(!suppressor.isActive());
        QVERIFY(!path.suppressing());
        const auto frame = noise(480, 0.2f);
        path.process(frame);
        QCOMPARE(source->samples(), pcm(frame));
    }
};

QTEST_GUILESS_MAIN(TestMicrophonePipeline)
#include "tst_voice_microphone_pipeline.moc"
