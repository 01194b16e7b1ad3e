#pragma once

#include "client/voice/FrameMessages.h"

#include <QtGlobal>

namespace parlevo::voice {

class FrameChannel;

// The real-time half of noise suppression. It cuts the capture into
// 480-sample frames, sends them for cleaning and plays cleaned frames when
// they come back in time, raw ones when they are late, so the output stays at
// most about three frames behind the input and no frame is reordered or
// skipped. It never blocks, and it allocates only while frame buffers are
// lost to the processing side: buffers that come back are kept for the next
// frames sent.
class NoiseSuppressionCallback {
public:
    static constexpr int FrameSize = NoiseFrameSize;
    static constexpr int TargetDelayFrames = 2;
    static constexpr int MaxInProcessing = 6;

    explicit NoiseSuppressionCallback(FrameChannel& channel);

    // One audio callback with mono blocks of `length` samples; a null block
    // stands for a missing channel and produces nothing.
    void process(const float* input, float* output, qsizetype length);

    int inProcessing() const { return m_inProcessing; }
    bool enabled() const { return m_enabled; }

private:
    // Frames alive at once never span more than a few ids; the table covers
    // the fallback and ready maps keyed by id without allocating.
    static constexpr int SlotCount = 32;
    struct Slot {
        qint64 id = -1;
        bool fallback = false;
        bool readyRaw = false;
        FrameSamples raw{};
        FrameBuffer cleaned;
    };

    void handleMessages();
    void handleProcessed(ProcessedMessage& message);
    void queueFrame();
    void chooseOutputFrame();
    void finishProcessing();
    Slot& slotFor(qint64 id) { return m_slots[static_cast<std::size_t>(id % SlotCount)]; }
    void clear(Slot& slot);
    void keepBuffer(FrameBuffer buffer);
    FrameBuffer takeBuffer();

    FrameChannel& m_channel;
    FrameSamples m_input{};
    int m_inputFill = 0;
    FrameSamples m_output{};
    int m_outputRead = 0;
    bool m_hasOutput = false;
    bool m_enabled = true;
    int m_inProcessing = 0;
    qint64 m_nextInputId = 0;
    qint64 m_nextOutputId = 0;
    std::array<Slot, SlotCount> m_slots{};
    // Buffers back from processing, for the next frames sent: never more
    // than there are slots to hold them.
    std::array<FrameBuffer, SlotCount> m_spare{};
    std::size_t m_spareCount = 0;
};

} // namespace parlevo::voice
