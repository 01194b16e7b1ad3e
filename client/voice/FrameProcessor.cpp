#include "client/voice/FrameProcessor.h"

#include "client/voice/FrameChannel.h"

#include <QSocketNotifier>

namespace parlevo::voice {

FrameProcessor::FrameProcessor(FrameChannel& channel, Cleaner clean)
    : m_channel(channel)
    , m_clean(std::move(clean)) {}

FrameProcessor::~FrameProcessor() = default;

void FrameProcessor::start() {
    m_notifier = new QSocketNotifier(m_channel.wakeDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FrameProcessor::drain);
    drain();
}

void FrameProcessor::drain() {
    m_channel.drainWake();
    while (auto message = m_channel.takeForProcessor()) {
        // Every frame is answered: one left unanswered would count against
        // the callback's limit for good, and after a few such failures
        // suppression would quietly stop. A frame that could not be cleaned
        // goes back as it came and plays raw.
        if (message->buffer && m_clean) {
            FrameSamples& frame = *message->buffer;
            const FrameSamples raw = frame;
            if (!m_clean(frame)) {
                frame = raw;
            }
        }
        // The buffer goes back with the answer; if the callback's queue is
        // full the frame simply plays raw.
        m_channel.postToCallback(ProcessedMessage{message->id, std::move(message->buffer)});
    }
}

} // namespace parlevo::voice
