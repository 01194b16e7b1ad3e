/*
 * Regroups capture blocks of any length into fixed frames and passes each through the optional
 * stages to the source. Control and capture threads share only atomic pointers and a busy flag: a
 * setter swaps the pointer, then waits in quiesce() until a running block has ended.
 */
#include "client/voice/CapturePath.h"

#include "client/voice/NoiseSuppressionCallback.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace parlevo::voice {

namespace {

void toPcm(const FrameSamples& samples, std::array<std::int16_t, NoiseFrameSize>& pcm) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A sample of 1.0 scales to 32768, one more than 16 bits hold; the clamp makes it 32767.
        pcm[i] = std::int16_t(std::lrint(std::clamp(samples[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
}

} // namespace

CapturePath::CapturePath() = default;

CapturePath::~CapturePath() {
    m_callback.store(nullptr);
    m_source.store(nullptr);
    m_canceller.store(nullptr);
    quiesce();
}

void CapturePath::setSource(std::shared_ptr<AudioSource> source) {
    // The old source stays alive in this local until quiesce() has returned, since a running block
    // may still use it.
    auto previous = std::exchange(m_sourceOwner, std::move(source));
    m_source.store(m_sourceOwner.get());
    quiesce();
}

void CapturePath::setEchoCanceller(std::shared_ptr<EchoCanceller> canceller) {
    auto previous = std::exchange(m_cancellerOwner, std::move(canceller));
    m_canceller.store(m_cancellerOwner.get());
    quiesce();
}

void CapturePath::setNoiseSuppression(NoiseSuppressionCallback* callback) {
    m_callback.store(callback);
    quiesce();
}

// Works only after the new pointer is stored: a block that starts later raises the flag first and
// then loads the new pointer. Both use the default sequentially consistent order, which this
// relies on.
void CapturePath::quiesce() const {
    // The real-time side holds the flag for one block at most.
    while (m_busy.load()) {
        std::this_thread::yield();
    }
}

void CapturePath::process(std::span<const float> block) {
    m_busy.store(true);
    for (float sample : block) {
        // The fill level survives between calls: from empty, 1024 samples give two frames and
        // leave 64 waiting.
        m_frame[static_cast<std::size_t>(m_fill++)] = sample;
        if (m_fill == FrameSize) {
            processFrame();
            m_fill = 0;
        }
    }
    m_busy.store(false);
}

void CapturePath::processFrame() {
    if (EchoCanceller* canceller = m_canceller.load()) {
        toPcm(m_frame, m_pcm);
        // On failure the float frame is left as it was, so the audio goes on without cancellation.
        if (canceller->processCapture(m_pcm, SampleRate, 1)) {
            for (std::size_t i = 0; i < m_pcm.size(); ++i) {
                m_frame[i] = float(m_pcm[i]) / 32768.0f;
            }
        }
    }
    const FrameSamples* out = &m_frame;
    if (NoiseSuppressionCallback* callback = m_callback.load()) {
        callback->process(m_frame.data(), m_output.data(), FrameSize);
        out = &m_output;
    }
    if (AudioSource* source = m_source.load()) {
        toPcm(*out, m_pcm);
        source->captureFrame(m_pcm);
    }
}

} // namespace parlevo::voice
