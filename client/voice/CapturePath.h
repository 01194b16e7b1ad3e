#pragma once

#include "client/voice/FrameMessages.h"
#include "client/voice/MediaSources.h"

#include <atomic>
#include <memory>
#include <span>

namespace parlevo::voice {

class NoiseSuppressionCallback;

// The microphone's way from the capture callback to the published source:
// 10 ms frames, echo cancellation, then either the noise-suppression callback
// (cleaned audio) or nothing (raw audio), into the same audio source, so the
// publication never changes when suppression is switched.
//
// process() runs on the real-time capture thread and never blocks. The
// setters run on one control thread; each returns once the real-time side
// can no longer see what it replaced, so the caller may destroy it.
class CapturePath {
public:
    static constexpr int SampleRate = 48000;
    static constexpr int FrameSize = NoiseFrameSize;

    CapturePath();
    ~CapturePath();

    void setSource(std::shared_ptr<AudioSource> source);
    // Shared with the playback, which feeds it the reverse stream.
    void setEchoCanceller(std::shared_ptr<EchoCanceller> canceller);
    void setNoiseSuppression(NoiseSuppressionCallback* callback);
    bool suppressing() const { return m_callback.load() != nullptr; }

    // One capture block, mono samples in -1..1, any length.
    void process(std::span<const float> block);

private:
    void processFrame();
    void quiesce() const;

    std::shared_ptr<AudioSource> m_sourceOwner;
    std::shared_ptr<EchoCanceller> m_cancellerOwner;
    std::atomic<AudioSource*> m_source{nullptr};
    std::atomic<EchoCanceller*> m_canceller{nullptr};
    std::atomic<NoiseSuppressionCallback*> m_callback{nullptr};
    std::atomic<bool> m_busy{false};

    FrameSamples m_frame{};
    int m_fill = 0;
    FrameSamples m_output{};
    std::array<std::int16_t, NoiseFrameSize> m_pcm{};
};

} // namespace parlevo::voice
