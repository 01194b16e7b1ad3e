#include "client/voice/FrameProcessor.h"

#include "client/voice/FrameChannel.h"
#include "client/voice/FrameDenoiser.h"
#include "client/voice/Rnnoise.h"

#include <QSocketNotifier>

namespace parlevo::voice {

FrameProcessor::FrameProcessor(FrameChannel& channel, std::unique_ptr<Rnnoise> rnnoise)
    : m_channel(channel)
    , m_rnnoise(std::move(rnnoise)) {}

FrameProcessor::~FrameProcessor() = default;

void FrameProcessor::start() {
    m_notifier = new QSocketNotifier(m_channel.wakeDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FrameProcessor::drain);
    drain();
}

void FrameProcessor::drain() {
    m_channel.drainWake();
    while (auto message = m_channel.takeForProcessor()) {
        if (!m_rnnoise || !message->buffer) {
            continue;
        }
        if (!denoiseFrame(*m_rnnoise, *message->buffer)) {
            continue;
        }
        // The buffer goes back with the answer; if the callback's queue is
        // full the frame simply plays raw.
        m_channel.postToCallback(ProcessedMessage{message->id, std::move(message->buffer)});
    }
}

} // namespace parlevo::voice
