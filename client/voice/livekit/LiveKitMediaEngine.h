#pragma once

#include "client/voice/MediaEngine.h"
#include "client/voice/livekit/OwnedHandle.h"

#include <atomic>
#include <unordered_map>
#include <vector>

namespace livekit::proto {
class FfiEvent;
class OwnedTrack;
class RoomEvent;
class TrackPublishOptions;
} // namespace livekit::proto

namespace parlevo::voice {

class LiveKitClient;
using FfiEventPtr = std::shared_ptr<const livekit::proto::FfiEvent>;

// MediaEngine over LiveKit's native engine. Requests go out from the calling
// thread; callbacks come back through the Qt event loop, matched by their
// async id. Without a usable engine library it stays in the voice-unavailable
// state and every operation fails with the reason.
class LiveKitMediaEngine : public MediaEngine {
    Q_OBJECT

public:
    explicit LiveKitMediaEngine(QObject* parent = nullptr);
    ~LiveKitMediaEngine() override;

    bool isAvailable() const override { return m_client != nullptr; }
    QString unavailableReason() const override { return m_unavailableReason; }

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

    std::unique_ptr<EchoCanceller> createEchoCanceller() override;
    void setRemoteAudioSink(RemoteAudioSink* sink) override;
    void setRemoteVideoSink(RemoteVideoSink* sink) override;

    bool inRoom() const { return bool(m_room); }

private:
    struct LocalTrack {
        OwnedHandle track;
        OwnedHandle publication;
        std::shared_ptr<void> source;
    };
    struct RemoteStream {
        OwnedHandle track;
        OwnedHandle stream;
    };

    QCoro::Task<MediaResult<TrackInfo>> publish(quint64 trackHandle, std::shared_ptr<void> source,
                                                const livekit::proto::TrackPublishOptions& options);
    std::optional<OwnedHandle> createTrack(bool audio, const QString& name, quint64 sourceHandle,
                                           QString* error);
    void onEngineEvent(const FfiEventPtr& event);
    void onRoomEvent(const livekit::proto::RoomEvent& event);
    void onTrackSubscribed(const QString& identity, const livekit::proto::OwnedTrack& track);
    void openAudioStream(const QString& identity, TrackSource source, RemoteStream& remote);
    void openVideoStream(const QString& identity, const QString& sid, RemoteStream& remote);
    void rememberPublication(const TrackInfo& track);
    void clearRoom();

    LiveKitClient* m_client = nullptr;
    QString m_unavailableReason;
    OwnedHandle m_room;
    OwnedHandle m_localParticipant;
    QString m_localIdentity;
    std::vector<OwnedHandle> m_participants;                   // and remote publications
    std::unordered_map<QString, LocalTrack> m_localTracks;     // by track sid
    std::unordered_map<QString, RemoteStream> m_remoteStreams; // by track sid
    std::unordered_map<QString, TrackInfo> m_remotePublications;
    // Shared with the stream handlers, which run on engine threads and may
    // outlive a frame's worth of this object.
    std::shared_ptr<std::atomic<RemoteAudioSink*>> m_audioSink;
    std::shared_ptr<std::atomic<RemoteVideoSink*>> m_videoSink;
};

} // namespace parlevo::voice
