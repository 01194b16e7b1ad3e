#pragma once

#include "client/voice/MediaSources.h"
#include "client/voice/MediaTypes.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>

namespace parlevo::voice {

// What the voice session needs from a media engine, and nothing more: one
// room at a time, local tracks from native sources, remote media and the
// room's events. Events arrive on the Qt event loop; remote media goes to
// the sinks on engine threads.
class MediaEngine : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False when the engine cannot run here (the voice-unavailable state);
    // every operation then fails with unavailableReason().
    virtual bool isAvailable() const = 0;
    virtual QString unavailableReason() const = 0;

    virtual QCoro::Task<MediaResult<RoomSnapshot>> connectToRoom(QString url, QString token,
                                                                 RoomOptions options) = 0;
    virtual QCoro::Task<> disconnectFromRoom() = 0;

    virtual std::shared_ptr<AudioSource> createAudioSource(int sampleRate, int channels) = 0;
    virtual QCoro::Task<MediaResult<TrackInfo>>
    publishAudioTrack(std::shared_ptr<AudioSource> source, AudioPublishOptions options) = 0;
    virtual std::shared_ptr<VideoSource> createVideoSource(QSize resolution) = 0;
    virtual QCoro::Task<MediaResult<TrackInfo>>
    publishVideoTrack(std::shared_ptr<VideoSource> source, VideoPublishOptions options) = 0;
    virtual QCoro::Task<MediaResult<Done>> unpublishTrack(QString trackSid) = 0;
    virtual bool setLocalTrackMuted(const QString& trackSid, bool muted) = 0;

    virtual std::unique_ptr<EchoCanceller> createEchoCanceller() = 0;
    // The sinks must outlive the engine's use of them (until replaced).
    virtual void setRemoteAudioSink(RemoteAudioSink* sink) = 0;
    virtual void setRemoteVideoSink(RemoteVideoSink* sink) = 0;

signals:
    void participantConnected(const parlevo::voice::ParticipantInfo& participant);
    void participantDisconnected(const QString& identity);
    void trackPublished(const QString& identity, const parlevo::voice::TrackInfo& track);
    void trackUnpublished(const QString& identity, const QString& trackSid);
    void trackSubscribed(const QString& identity, const parlevo::voice::TrackInfo& track);
    void trackUnsubscribed(const QString& identity, const QString& trackSid);
    void trackMuted(const QString& identity, const QString& trackSid);
    void trackUnmuted(const QString& identity, const QString& trackSid);
    void localTrackPublished(const QString& trackSid);
    void localTrackUnpublished(const QString& trackSid);
    void activeSpeakersChanged(const QStringList& identities);
    void connectionQualityChanged(const QString& identity,
                                  parlevo::voice::ConnectionQuality quality);
    void connectionStateChanged(parlevo::voice::ConnectionState state);
    // The room is gone for good (the engine's own reconnection gave up, the
    // server ended it, or disconnectFromRoom finished).
    void disconnected(const QString& reason);
};

} // namespace parlevo::voice
