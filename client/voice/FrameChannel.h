#pragma once

#include "client/voice/FrameMessages.h"
#include "client/voice/SpscQueue.h"

#include <optional>

namespace parlevo::voice {

// The message port between NoiseSuppressionCallback (real-time side) and the
// frame processor. Posting towards the processor also writes one byte to a
// non-blocking pipe, so the processor can sleep on a socket notifier instead
// of polling; the real-time side never blocks on it.
class FrameChannel {
public:
    FrameChannel();
    ~FrameChannel();
    FrameChannel(const FrameChannel&) = delete;
    FrameChannel& operator=(const FrameChannel&) = delete;

    // Real-time side.
    bool postToProcessor(ProcessMessage& message);
    std::optional<CallbackMessage> takeForCallback() { return m_toCallback.pop(); }

    // Processing side.
    std::optional<ProcessMessage> takeForProcessor() { return m_toProcessor.pop(); }
    bool postToCallback(CallbackMessage message);
    // Readable whenever process messages may be waiting; drainWake() empties it.
    int wakeDescriptor() const { return m_wake[0]; }
    void drainWake();

private:
    // At most 6 frames are ever in processing; the rest is head room.
    SpscQueue<ProcessMessage, 16> m_toProcessor;
    SpscQueue<CallbackMessage, 64> m_toCallback;
    int m_wake[2] = {-1, -1};
};

} // namespace parlevo::voice
