#include "client/voice/livekit/LiveKitMediaEngine.h"

#include <QTest>
#include <qcoro/qcorotask.h>

using namespace parlevo::voice;

// Runs with PARLEVO_LIVEKIT_FFI_LIBRARY pointing at a file that does not
// exist: the voice-unavailable state, in which every operation fails cleanly.
class TestEngineUnavailable : public QObject {
    Q_OBJECT

private slots:
    void everyOperationFailsWithTheReason() {
        LiveKitMediaEngine engine;
        QVERIFY(!engine.isAvailable());
        QVERIFY2(engine.unavailableReason().contains(QStringLiteral("could not be loaded")),
                 qPrintable(engine.unavailableReason()));

        const auto room = QCoro::waitFor(engine.connectToRoom(
            QStringLiteral("wss://media.example"), QStringLiteral("token"), RoomOptions{}));
        QVERIFY(!room);
        QCOMPARE(room.error, engine.unavailableReason());
        QVERIFY(!engine.createAudioSource(48000, 1));
        QVERIFY(!engine.createVideoSource(QSize(1280, 720)));
        QVERIFY(!engine.createEchoCanceller());
        QVERIFY(!QCoro::waitFor(engine.publishAudioTrack(nullptr, AudioPublishOptions{})));
        QVERIFY(!QCoro::waitFor(engine.unpublishTrack(QStringLiteral("TR_1"))));
        QVERIFY(!engine.setLocalTrackMuted(QStringLiteral("TR_1"), true));
        QCoro::waitFor(engine.disconnectFromRoom());
        // A second engine in the same process sees the same state.
        QCOMPARE(LiveKitMediaEngine().unavailableReason(), engine.unavailableReason());
    }
};

QTEST_GUILESS_MAIN(TestEngineUnavailable)
#include "tst_voice_engine_unavailable.moc"
