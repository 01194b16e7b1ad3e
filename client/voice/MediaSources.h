#pragma once

#include "client/voice/MediaTypes.h"

namespace parlevo::voice {

// A native audio source whose frames a local track publishes. Fed from the
// capture thread; implementations are thread-safe.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Interleaved 16-bit samples; false when the engine refused them.
    virtual bool captureFrame(std::span<const std::int16_t> samples) = 0;
};

// A native video source (screen share). Thread-safe like AudioSource.
class VideoSource {
public:
    virtual ~VideoSource() = default;
    virtual QSize resolution() const = 0;
    virtual bool captureFrame(const VideoFrame& frame) = 0;
};

// Receives every subscribed remote audio track's PCM, on engine threads.
class RemoteAudioSink {
public:
    virtual ~RemoteAudioSink() = default;
    virtual void remoteAudioFrame(const QString& identity, TrackSource source,
                                  const AudioFrame& frame) = 0;
};

// Receives remote video frames, on engine threads.
class RemoteVideoSink {
public:
    virtual ~RemoteVideoSink() = default;
    virtual void remoteVideoFrame(const QString& identity, const QString& trackSid,
                                  const VideoFrame& frame) = 0;
};

// The engine's audio processing module for the capture: echo cancellation
// with the playback as the reverse stream. Both calls take 10 ms frames.
class EchoCanceller {
public:
    virtual ~EchoCanceller() = default;
    virtual bool processCapture(std::span<std::int16_t> samples, int sampleRate, int channels) = 0;
    virtual bool processPlayback(std::span<std::int16_t> samples, int sampleRate, int channels) = 0;
};

} // namespace parlevo::voice
