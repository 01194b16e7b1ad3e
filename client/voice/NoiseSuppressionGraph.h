#pragma once

#include "client/voice/FrameChannel.h"
#include "client/voice/NoiseSuppressionCallback.h"

#include <QString>
#include <QThread>

#include <memory>

namespace parlevo::voice {

class FrameProcessor;

// One noise-suppression graph: a fresh RNNoise instance and denoise state,
// its processor on a worker thread, and the real-time callback that the
// capture path runs. At most one exists per window.
class NoiseSuppressionGraph {
public:
    // Nothing, with the reason in `error`, when any part cannot start.
    static std::unique_ptr<NoiseSuppressionGraph> create(QString* error);
    ~NoiseSuppressionGraph();
    NoiseSuppressionGraph(const NoiseSuppressionGraph&) = delete;
    NoiseSuppressionGraph& operator=(const NoiseSuppressionGraph&) = delete;

    // Run only by the capture path's real-time thread.
    NoiseSuppressionCallback& callback() { return m_callback; }

private:
    NoiseSuppressionGraph();

    FrameChannel m_channel;
    NoiseSuppressionCallback m_callback{m_channel};
    QThread m_thread;
    FrameProcessor* m_processor = nullptr;
};

} // namespace parlevo::voice
