#include "client/voice/livekit/LiveKitLibrary.h"
#include "client/voice/livekit/LiveKitMediaEngine.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace parlevo::voice;

class TestLiveKitEngine : public QObject {
    Q_OBJECT

private slots:
    void brokenLibrariesAreReported_data() {
        QTest::addColumn<bool>("missingShim");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("reason");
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
            frame[i] = std::int16_t((i % 48) * 200);
        }
        for (int i = 0; i < 5; ++i) {
            QVERIFY(source->captureFrame(frame));
        }
        // Half a sample per channel is not a frame.
        QVERIFY(!LiveKitMediaEngine().createAudioSource(48000, 2)->captureFrame(
            std::span<const std::int16_t>(frame.data(), 3)));
    }

    void echoCancellerProcessesBothDirections() {
        LiveKitMediaEngine engine;
        auto canceller = engine.createEchoCanceller();
        QVERIFY(canceller);
        std::vector<std::int16_t> frame(480, 1000);
        QVERIFY(canceller->processPlayback(frame, 48000, 1));
        QVERIFY(canceller->processCapture(frame, 48000, 1));
    }

    void unreachableServerFailsCleanly() {
        LiveKitMediaEngine engine;
        QSignalSpy disconnected(&engine, &MediaEngine::disconnected);
        // Nothing listens on the discard port of the loopback address.
        const auto result = QCoro::waitFor(engine.connectToRoom(
            QStringLiteral("ws://127.0.0.1:9"), QStringLiteral("token"), RoomOptions{}));
        QVERIFY(!result);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!engine.inRoom());
        QCOMPARE(disconnected.count(), 0);
        // A clean state: nothing to publish into, and leaving is a no-op.
        const auto published = QCoro::waitFor(
            engine.publishAudioTrack(engine.createAudioSource(48000, 1), AudioPublishOptions{}));
        QVERIFY(!published);
        QCoro::waitFor(engine.disconnectFromRoom());
        QVERIFY(!engine.inRoom());
    }
};

QTEST_GUILESS_MAIN(TestLiveKitEngine)
#include "tst_voice_livekit_engine.moc"
