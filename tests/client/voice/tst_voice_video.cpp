/*
 * Checks how frames are scaled down to fit a size cap, and which frames the native video source
 * accepts. Both tests use frames of one solid colour, so results can be checked by exact byte
 * values.
 */
#include "client/voice/VideoFrameFit.h"
#include "client/voice/livekit/LiveKitMediaEngine.h"

#include <QTest>

using namespace parlevo::voice;

namespace {

// Four bytes per pixel in the order RGBA, rows without padding. Scaling a single colour must give
// the same colour back, whatever the filter.
VideoFrame solid(QSize size) {
    VideoFrame frame;
    frame.size = size;
    // Opaque mid grey.
    for (int i = 0; i < size.width() * size.height(); ++i) {
        frame.rgba.insert(frame.rgba.end(), {0x80, 0x80, 0x80, 0xff});
    }
    return frame;
}

} // namespace

class TestVideo : public QObject {
    Q_OBJECT

private slots:
    void framesFitTheCap_data() {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<QSize>("cap");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("4K into 1080p")
            << QSize(3840, 2160) << QSize(1920, 1080) << QSize(1920, 1080);
        // The tighter side decides the scale: 1920 / 5120 = 0.375, and 1440 * 0.375 = 540.
        QTest::newRow("ultra-wide keeps its aspect")
            << QSize(5120, 1440) << QSize(1920, 1080) << QSize(1920, 540);
        // Here the height decides: 1080 * 1080 / 1920 = 607.5, and the fraction is dropped.
        QTest::newRow("portrait keeps its aspect")
            << QSize(1080, 1920) << QSize(1920, 1080) << QSize(607, 1080);
        // Frames under the cap are never enlarged.
        QTest::newRow("already small") << QSize(1280, 720) << QSize(1920, 1080) << QSize(1280, 720);
    }

    void framesFitTheCap() {
        QFETCH(QSize, input);
        QFETCH(QSize, cap);
        QFETCH(QSize, expected);
        const VideoFrame fitted = fitVideoFrame(solid(input), cap);
        QCOMPARE(fitted.size, expected);
        QCOMPARE(fitted.rgba.size(), std::size_t(expected.width()) * expected.height() * 4);
        // Half the size is width * height * 2, which always lands on a colour byte and not on
        // alpha. The last byte is the alpha of the last pixel.
        QCOMPARE(int(fitted.rgba[fitted.rgba.size() / 2]), 0x80);
        QCOMPARE(int(fitted.rgba.back()), 0xff);
    }

    void nativeVideoSourceTakesFrames() {
        LiveKitMediaEngine engine;
        auto source = engine.createVideoSource(QSize(640, 360));
        QVERIFY(source);
        QVERIFY(source->captureFrame(solid(QSize(640, 360))));
        // A frame larger than the source was created for is still accepted.
        QVERIFY(source->captureFrame(solid(QSize(1920, 1080))));
        VideoFrame truncated = solid(QSize(64, 64));
        // 64 x 64 pixels need 16384 bytes. With only 100 left the frame must be refused, since
        // reading it by its stated size would run past the buffer.
        truncated.rgba.resize(100);
        QVERIFY(!source->captureFrame(truncated));
    }
};

QTEST_GUILESS_MAIN(TestVideo)
#include "tst_voice_video.moc"
