#pragma once

#include "client/voice/MediaSources.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <memory>
#include <mutex>

namespace parlevo::voice {

class EchoCanceller;

// Mixes every remote participant's audio (microphone and screen-share audio)
// into one 48 kHz mono stream, each participant at its own volume (0-200 %)
// and silent when muted locally. Frames arrive on engine threads; mix() runs
// on the playback thread; the lock is held only to copy samples.
class RemoteAudioMixer : public RemoteAudioSink {
public:
    static constexpr int SampleRate = 48000;

    void remoteAudioFrame(const QString& identity, TrackSource source,
                          const AudioFrame& frame) override;

    // Percent, clamped to 0..200 (100 plays unchanged).
    void setVolume(const QString& identity, double percent);
    void setLocallyMuted(const QString& identity, bool muted);
    void removeParticipant(const QString& identity);
    void clear();

    // The next `out.size()` samples of the mix, in -1..1; silence where a
    // participant has nothing queued.
    void mix(std::span<float> out);

    // The mix is also the echo canceller's reverse stream; null to stop.
    void setEchoCanceller(std::shared_ptr<EchoCanceller> canceller);

private:
    struct Queue {
        QString identity;
        std::deque<float> samples;
    };
    float gainOf(const QString& identity) const;
    void feedEchoCanceller(std::span<const float> out);

    mutable std::mutex m_lock;
    QHash<QString, Queue> m_queues; // by identity + source
    QHash<QString, float> m_gains;
    QSet<QString> m_muted;
    std::shared_ptr<EchoCanceller> m_canceller;
    std::vector<std::int16_t> m_reverse;
};

} // namespace parlevo::voice
