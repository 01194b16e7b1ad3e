/*
 * Numbers each captured frame, sends it to the processing side and plays frames back strictly in
 * number order. A block first takes in replies, then handles each sample by writing one output
 * sample and storing one input sample. A frame's slot holds its raw copy and, once it returns, the
 * cleaned one; the output side picks between them.
 */
#include "client/voice/NoiseSuppressionCallback.h"

#include "client/voice/FrameChannel.h"

#include <algorithm>

namespace parlevo::voice {

NoiseSuppressionCallback::NoiseSuppressionCallback(FrameChannel& channel)
    : m_channel(channel) {}

void NoiseSuppressionCallback::process(const float* input, float* output, qsizetype length) {
    handleMessages();
    if (!input || !output) {
        return;
    }
    for (qsizetype i = 0; i < length; ++i) {
        // Asked again at each sample until a frame is ready, so silence can end in mid-block,
        // right after queueFrame() fills a slot.
        if (!m_hasOutput || m_outputRead >= FrameSize) {
            chooseOutputFrame();
        }
        output[i] = m_hasOutput ? m_output[static_cast<std::size_t>(m_outputRead++)] : 0.0f;
        m_input[static_cast<std::size_t>(m_inputFill++)] = input[i];
        if (m_inputFill == FrameSize) {
            queueFrame();
            m_inputFill = 0;
        }
    }
}

void NoiseSuppressionCallback::handleMessages() {
    while (auto message = m_channel.takeForCallback()) {
        if (auto* processed = std::get_if<ProcessedMessage>(&*message)) {
            handleProcessed(*processed);
        } else {
            m_enabled = std::get<ToggleMessage>(*message).enabled;
        }
    }
}

void NoiseSuppressionCallback::handleProcessed(ProcessedMessage& message) {
    // Late and empty replies lower the count too, since each frame sent raised it by one.
    finishProcessing();
    // Its slot was already played from the fallback frame: too late.
    if (!message.id || *message.id < m_nextOutputId || !message.buffer) {
        keepBuffer(std::move(message.buffer));
        return;
    }
    const qint64 id = *message.id;
    Slot& slot = slotFor(id);
    // Ids 32 apart share a slot: a reply for frame 5 must not land in a slot that now holds frame
    // 37.
    if (slot.id != id) {
        if (slot.id >= 0) {
            keepBuffer(std::move(message.buffer));
            return;
        }
        slot.id = id;
    }
    slot.cleaned = std::move(message.buffer);
    slot.fallback = false;
}

void NoiseSuppressionCallback::finishProcessing() {
    m_inProcessing = std::max(0, m_inProcessing - 1);
}

void NoiseSuppressionCallback::queueFrame() {
    const qint64 id = m_nextInputId++;
    Slot& slot = slotFor(id);
    clear(slot);
    slot.id = id;
    slot.raw = m_input;
    if (!m_enabled || m_inProcessing >= MaxInProcessing) {
        slot.readyRaw = true;
        return;
    }
    ProcessMessage message{id, takeBuffer()};
    *message.buffer = m_input;
    // A frame that cannot be sent will get no reply, so its raw copy is playable at once.
    if (!m_channel.postToProcessor(message)) {
        keepBuffer(std::move(message.buffer));
        slot.readyRaw = true;
        return;
    }
    // The raw copy now waits for the cleaned one until the delay limit is passed.
    slot.fallback = true;
    ++m_inProcessing;
}

void NoiseSuppressionCallback::chooseOutputFrame() {
    m_hasOutput = false;
    const qint64 id = m_nextOutputId;
    Slot& slot = slotFor(id);
    if (slot.id != id) {
        return;
    }
    if (slot.cleaned) {
        m_output = *slot.cleaned;
    } else if (slot.readyRaw || (slot.fallback && m_nextInputId - id > TargetDelayFrames)) {
        // With a delay of 2, frame 0 plays raw once m_nextInputId is 3, after frames 0, 1 and 2
        // were queued.
        m_output = slot.raw;
    } else {
        return;
    }
    clear(slot);
    m_hasOutput = true;
    m_outputRead = 0;
    ++m_nextOutputId;
}

void NoiseSuppressionCallback::clear(Slot& slot) {
    slot.id = -1;
    slot.fallback = false;
    slot.readyRaw = false;
    keepBuffer(std::move(slot.cleaned));
}

void NoiseSuppressionCallback::keepBuffer(FrameBuffer buffer) {
    if (buffer && m_spareCount < m_spare.size()) {
        m_spare[m_spareCount++] = std::move(buffer);
    }
}

FrameBuffer NoiseSuppressionCallback::takeBuffer() {
    if (m_spareCount > 0) {
        return std::move(m_spare[--m_spareCount]);
    }
    return std::make_unique<FrameSamples>();
}

} // namespace parlevo::voice
