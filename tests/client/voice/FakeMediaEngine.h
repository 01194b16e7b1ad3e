#pragma once

#include "client/voice/MediaEngine.h"

#include <mutex>

namespace parlevo::voice::testing {

// Keeps every frame it is given, for tests to inspect.
class RecordingAudioSource : public AudioSource {
public:
    RecordingAudioSource(int sampleRate, int channels)
        : m_sampleRate(sampleRate)
        , m_channels(channels) {}
    int sampleRate() const override { return m_sampleRate; }
    int channels() const override { return m_channels; }
    bool captureFrame(std::span<const std::int16_t> samples) override;
    std::vector<std::int16_t> samples() const;

private:
    int m_sampleRate;
    int m_channels;
    mutable std::mutex m_lock;
    std::vector<std::int16_t> m_samples;
};

// A media engine without a media server: records each call and answers it at
// once; tests script the room's events through the emit helpers.
class FakeMediaEngine : public MediaEngine {
    Q_OBJECT

public:
    struct PublishCall {
        std::shared_ptr<AudioSource> source;
        AudioPublishOptions options;
    };

    using MediaEngine::MediaEngine;

    bool isAvailable() const override { return true; }
    QString unavailableReason() const override { return {}; }
    QCoro::Task<MediaResult<RoomSnapshot>> connectToRoom(QString url, QString token,
                                                         RoomOptions options) override;
    QCoro::Task<> disconnectFromRoom() override;
    std::shared_ptr<AudioSource> createAudioSource(int sampleRate, int channels) override;
    QCoro::Task<MediaResult<TrackInfo>> publishAudioTrack(std::shared_ptr<AudioSource> source,
                                                          AudioPublishOptions options) override;
    std::shared_ptr<VideoSource> createVideoSource(QSize resolution) override;
    QCoro::Task<MediaResult<TrackInfo>> publishVideoTrack(std::shared_ptr<VideoSource> source,
                                                          VideoPublishOptions options) override;
    QCoro::Task<MediaResult<Done>> unpublishTrack(QString trackSid) override;
    bool setLocalTrackMuted(const QString& trackSid, bool muted) override;
    std::unique_ptr<EchoCanceller> createEchoCanceller() override { return nullptr; }
    void setRemoteAudioSink(RemoteAudioSink* sink) override { audioSink = sink; }
    void setRemoteVideoSink(RemoteVideoSink* sink) override { videoSink = sink; }

    // What was asked of the engine, in order ("connect", "publishAudio", ...).
    QStringList calls;
    QList<PublishCall> audioPublications;
    QHash<QString, bool> mutedTracks;
    QString failNextWith; // the next operation fails with this text
    RoomSnapshot room{QStringLiteral("me"), {}};
    RemoteAudioSink* audioSink = nullptr;
    RemoteVideoSink* videoSink = nullptr;

private:
    int m_nextTrack = 1;
    bool m_connected = false;
};

} // namespace parlevo::voice::testing
