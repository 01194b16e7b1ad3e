/*
 * Answers engine calls from a few members instead of a network. Each engine method here logs
 * itself in calls before it decides the outcome, so refused calls show up too. connectToRoom and
 * disconnectFromRoom switch m_connected, which publishAudioTrack requires; connecting and audio
 * publishing both use up failNextWith. Video publishing never succeeds.
 */
#include "FakeMediaEngine.h"

namespace parlevo::voice::testing {

bool RecordingAudioSource::captureFrame(std::span<const std::int16_t> samples) {
    std::lock_guard lock(m_lock);
    m_samples.insert(m_samples.end(), samples.begin(), samples.end());
    return true;
}

std::vector<std::int16_t> RecordingAudioSource::samples() const {
    // Same lock as captureFrame, so a test may read while another thread still captures; the
    // returned copy no longer changes.
    std::lock_guard lock(m_lock);
    return m_samples;
}

QCoro::Task<MediaResult<RoomSnapshot>> FakeMediaEngine::connectToRoom(QString url, QString token,
                                                                      RoomOptions options) {
    calls.append(QStringLiteral("connect %1 %2 autoSubscribe=%3")
                     .arg(url, token, options.autoSubscribe ? u"1" : u"0"));
    // The exchange empties the text, so one scripted failure hits one operation and a retry can
    // succeed. m_connected keeps its old value.
    if (!failNextWith.isEmpty()) {
        co_return MediaResult<RoomSnapshot>::failure(std::exchange(failNextWith, {}));
    }
    m_connected = true;
    co_return MediaResult<RoomSnapshot>{room, {}};
}

QCoro::Task<> FakeMediaEngine::disconnectFromRoom() {
    calls.append(QStringLiteral("disconnect"));
    m_connected = false;
    co_return;
}

std::shared_ptr<AudioSource> FakeMediaEngine::createAudioSource(int sampleRate, int channels) {
    calls.append(QStringLiteral("createAudioSource %1 %2").arg(sampleRate).arg(channels));
    return std::make_shared<RecordingAudioSource>(sampleRate, channels);
}

QCoro::Task<MediaResult<TrackInfo>>
FakeMediaEngine::publishAudioTrack(std::shared_ptr<AudioSource> source,
                                   AudioPublishOptions options) {
    calls.append(QStringLiteral("publishAudio %1").arg(options.name));
    // A missing connection wins over a scripted failure and leaves failNextWith set for a later
    // call.
    if (!m_connected || !failNextWith.isEmpty()) {
        co_return MediaResult<TrackInfo>::failure(m_connected ? std::exchange(failNextWith, {})
                                                              : QStringLiteral("not connected"));
    }
    audioPublications.append({source, options});
    // Ids run TR_1, TR_2 and so on; a refused publish returns earlier and uses up no number.
    const TrackInfo track{QStringLiteral("TR_%1").arg(m_nextTrack++), options.name,
                          TrackKind::Audio, options.source, false};
    // Emitted before co_return, so listeners learn the sid before the awaiting caller has its
    // result.
    emit localTrackPublished(track.sid);
    co_return MediaResult<TrackInfo>{track, {}};
}

std::shared_ptr<VideoSource> FakeMediaEngine::createVideoSource(QSize resolution) {
    calls.append(
        QStringLiteral("createVideoSource %1x%2").arg(resolution.width()).arg(resolution.height()));
    return nullptr;
}

QCoro::Task<MediaResult<TrackInfo>>
FakeMediaEngine::publishVideoTrack(std::shared_ptr<VideoSource>, VideoPublishOptions options) {
    calls.append(QStringLiteral("publishVideo %1").arg(options.name));
    co_return MediaResult<TrackInfo>::failure(QStringLiteral("no video in the fake"));
}

QCoro::Task<MediaResult<Done>> FakeMediaEngine::unpublishTrack(QString trackSid) {
    calls.append(QStringLiteral("unpublish %1").arg(trackSid));
    // Drops the mute state with the track, so mutedTracks keeps no entry for this sid.
    mutedTracks.remove(trackSid);
    emit localTrackUnpublished(trackSid);
    co_return MediaResult<Done>{Done{}, {}};
}

bool FakeMediaEngine::setLocalTrackMuted(const QString& trackSid, bool muted) {
    calls.append(QStringLiteral("mute %1 %2").arg(trackSid, muted ? u"on" : u"off"));
    mutedTracks.insert(trackSid, muted);
    return true;
}

} // namespace parlevo::voice::testing
