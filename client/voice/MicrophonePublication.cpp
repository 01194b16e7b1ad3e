/*
 * Publishes one microphone source through the media engine and keeps the track id it gets back;
 * that id alone decides whether the microphone counts as published. The capture path receives the
 * source before the publish request is awaited. Unpublishing detaches the path first, then
 * withdraws the track.
 */
#include "client/voice/MicrophonePublication.h"

#include "client/voice/CapturePath.h"
#include "client/voice/MediaEngine.h"

namespace parlevo::voice {

MicrophonePublication::MicrophonePublication(MediaEngine& engine, CapturePath& path)
    : m_engine(&engine)
    , m_path(path) {}

MicrophonePublication::~MicrophonePublication() {
    m_path.setSource(nullptr);
}

QCoro::Task<MediaResult<TrackInfo>> MicrophonePublication::publish() {
    if (!m_engine) {
        co_return MediaResult<TrackInfo>::failure(QStringLiteral("no media engine"));
    }
    // A source left from a failed publish is used again on the next try.
    if (!m_source) {
        m_source = m_engine->createAudioSource(CapturePath::SampleRate, 1);
        if (!m_source) {
            co_return MediaResult<TrackInfo>::failure(
                QStringLiteral("audio source could not be created"));
        }
        m_path.setSource(m_source);
    }
    auto result = co_await m_engine->publishAudioTrack(m_source, AudioPublishOptions{});
    if (result) {
        m_trackSid = result.value->sid;
    }
    co_return result;
}

QCoro::Task<> MicrophonePublication::unpublish() {
    m_path.setSource(nullptr);
    m_source.reset();
    // Emptied before the await, so a second call made meanwhile finds no id and sends no second
    // request.
    const QString sid = std::exchange(m_trackSid, QString());
    if (m_engine && !sid.isEmpty()) {
        co_await m_engine->unpublishTrack(sid);
    }
}

bool MicrophonePublication::setMuted(bool muted) {
    return m_engine && isPublished() && m_engine->setLocalTrackMuted(m_trackSid, muted);
}

} // namespace parlevo::voice
