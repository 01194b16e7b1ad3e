#pragma once

#include "client/voice/MediaSources.h"
#include "client/voice/livekit/LiveKitClient.h"
#include "client/voice/livekit/OwnedHandle.h"

namespace parlevo::voice {

// The engine's native audio source. Its own audio processing is off: echo
// cancellation runs in LiveKitEchoCanceller on the capture, and noise
// suppression is RNNoise's.
class LiveKitAudioSource : public AudioSource {
public:
    static std::shared_ptr<LiveKitAudioSource> create(LiveKitClient* client, int sampleRate,
                                                      int channels);
    int sampleRate() const override { return m_sampleRate; }
    int channels() const override { return m_channels; }
    bool captureFrame(std::span<const std::int16_t> samples) override;
    quint64 handle() const { return m_handle.id(); }

    LiveKitAudioSource(LiveKitClient* client, OwnedHandle handle, int sampleRate, int channels);

private:
    LiveKitClient* m_client;
    OwnedHandle m_handle;
    int m_sampleRate;
    int m_channels;
};

class LiveKitVideoSource : public VideoSource {
public:
    static std::shared_ptr<LiveKitVideoSource> create(LiveKitClient* client, QSize resolution);
    QSize resolution() const override { return m_resolution; }
    bool captureFrame(const VideoFrame& frame) override;
    quint64 handle() const { return m_handle.id(); }

    LiveKitVideoSource(LiveKitClient* client, OwnedHandle handle, QSize resolution);

private:
    LiveKitClient* m_client;
    OwnedHandle m_handle;
    QSize m_resolution;
};

// The engine's audio processing module: echo cancellation on, gain control,
// high-pass filter and its own noise suppression off.
class LiveKitEchoCanceller : public EchoCanceller {
public:
    static std::unique_ptr<LiveKitEchoCanceller> create(LiveKitClient* client);
    bool processCapture(std::span<std::int16_t> samples, int sampleRate, int channels) override;
    bool processPlayback(std::span<std::int16_t> samples, int sampleRate, int channels) override;

    LiveKitEchoCanceller(LiveKitClient* client, OwnedHandle handle);

private:
    LiveKitClient* m_client;
    OwnedHandle m_handle;
};

} // namespace parlevo::voice
