/*
 * Shrinks an RGBA frame to a size cap through QImage and returns its pixels packed row after row
 * without gaps.
 */
#include "client/voice/VideoFrameFit.h"

#include <QImage>

namespace parlevo::voice {

VideoFrame fitVideoFrame(const VideoFrame& frame, QSize cap) {
    // An empty cap sets no limit.
    if (cap.isEmpty() ||
        (frame.size.width() <= cap.width() && frame.size.height() <= cap.height())) {
        return frame;
    }
    // The image borrows the frame's pixels instead of copying them.
    const QImage image(frame.rgba.data(), frame.size.width(), frame.size.height(),
                       frame.size.width() * 4, QImage::Format_RGBA8888);
    // A 1920x1080 frame under a 1280x1280 cap becomes 1280x720.
    const QImage scaled = image.scaled(cap, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGBA8888);
    VideoFrame fitted;
    fitted.size = scaled.size();
    fitted.rgba.resize(std::size_t(scaled.width()) * std::size_t(scaled.height()) * 4);
    for (int y = 0; y < scaled.height(); ++y) {
        std::memcpy(fitted.rgba.data() + std::size_t(y) * std::size_t(scaled.width()) * 4,
                    scaled.constScanLine(y), std::size_t(scaled.width()) * 4);
    }
    return fitted;
}

} // namespace parlevo::voice
