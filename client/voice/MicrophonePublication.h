#pragma once

#include "client/voice/MediaTypes.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <memory>

namespace parlevo::voice {

class AudioSource;
class CapturePath;
class MediaEngine;

// The session's single microphone track: a 48 kHz mono native source fed by
// the capture path, published as "microphone" with DTX. Switching noise
// suppression changes what the path feeds into the same source, never the
// publication.
class MicrophonePublication {
public:
    MicrophonePublication(MediaEngine& engine, CapturePath& path);
    ~MicrophonePublication();

    QCoro::Task<MediaResult<TrackInfo>> publish();
    QCoro::Task<> unpublish();
    bool setMuted(bool muted);
    bool isPublished() const { return !m_trackSid.isEmpty(); }
    QString trackSid() const { return m_trackSid; }

private:
    QPointer<MediaEngine> m_engine;
    CapturePath& m_path;
    std::shared_ptr<AudioSource> m_source;
    QString m_trackSid;
};

} // namespace parlevo::voice
