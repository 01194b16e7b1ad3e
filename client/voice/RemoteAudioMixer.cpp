/*
 * Queues incoming remote audio per participant and source, and sums the queues into the buffer
 * that playback asks for. Arriving frames, volume and mute changes and the mix itself take the
 * same mutex. Gains and mutes are keyed by identity alone, so they cover a participant's
 * microphone and screen share together. The clamped mix is also cut into 10 ms pieces for the echo
 * canceller.
 */
#include "client/voice/RemoteAudioMixer.h"

#include <algorithm>
#include <cmath>

namespace parlevo::voice {

namespace {

// Past this much queued audio a participant's oldest samples are dropped, so
// a burst from the network never turns into lasting delay.
constexpr std::size_t MaxQueued = RemoteAudioMixer::SampleRate / 5;
constexpr std::size_t ReverseFrame = RemoteAudioMixer::SampleRate / 100;

QString keyOf(const QString& identity, TrackSource source) {
    return identity + QLatin1Char('/') + QString::number(int(source));
}

} // namespace

void RemoteAudioMixer::remoteAudioFrame(const QString& identity, TrackSource source,
                                        const AudioFrame& frame) {
    if (frame.sampleRate != SampleRate || frame.channels < 1) {
        return;
    }
    std::lock_guard lock(m_lock);
    Queue& queue = m_queues[keyOf(identity, source)];
    queue.identity = identity;
    // Keeps the first channel only: stereo samples L R L R are queued as L L.
    for (std::size_t i = 0; i < frame.samples.size(); i += std::size_t(frame.channels)) {
        queue.samples.push_back(float(frame.samples[i]) / 32768.0f);
    }
    // The limit is 48000 / 5 = 9600 samples, or 200 ms.
    while (queue.samples.size() > MaxQueued) {
        queue.samples.pop_front();
    }
}

void RemoteAudioMixer::setVolume(const QString& identity, double percent) {
    // std::clamp would let NaN through, so a non-finite percent counts as 100; 250 is cut to 200
    // and gives a gain of 2.
    const float gain =
        float(std::clamp(std::isfinite(percent) ? percent : 100.0, 0.0, 200.0) / 100.0);
    std::lock_guard lock(m_lock);
    m_gains.insert(identity, gain);
}

void RemoteAudioMixer::setLocallyMuted(const QString& identity, bool muted) {
    std::lock_guard lock(m_lock);
    if (muted) {
        m_muted.insert(identity);
    } else {
        m_muted.remove(identity);
    }
}

void RemoteAudioMixer::removeParticipant(const QString& identity) {
    std::lock_guard lock(m_lock);
    // Compares the stored identity because the key also carries the source, and one participant
    // can have several queues.
    m_queues.removeIf([&](const auto& entry) { return entry.value().identity == identity; });
    m_gains.remove(identity);
    m_muted.remove(identity);
}

void RemoteAudioMixer::clear() {
    std::lock_guard lock(m_lock);
    m_queues.clear();
    m_gains.clear();
    m_muted.clear();
}

// Call with m_lock held; it cannot lock by itself, as mix() already owns the mutex.
float RemoteAudioMixer::gainOf(const QString& identity) const {
    if (m_muted.contains(identity)) {
        return 0.0f;
    }
    return m_gains.value(identity, 1.0f);
}

void RemoteAudioMixer::mix(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    std::lock_guard lock(m_lock);
    for (auto& queue : m_queues) {
        const float gain = gainOf(queue.identity);
        const std::size_t count = std::min(out.size(), queue.samples.size());
        for (std::size_t i = 0; i < count; ++i) {
            out[i] += queue.samples[i] * gain;
        }
        queue.samples.erase(queue.samples.begin(), queue.samples.begin() + qsizetype(count));
    }
    for (float& sample : out) {
        // Voices add up past full scale: 0.7 + 0.6 becomes 1.0 here.
        sample = std::clamp(sample, -1.0f, 1.0f);
    }
    feedEchoCanceller(out);
}

void RemoteAudioMixer::setEchoCanceller(std::shared_ptr<EchoCanceller> canceller) {
    std::lock_guard lock(m_lock);
    m_canceller = std::move(canceller);
    // A piece half collected for the previous canceller must not reach the new one.
    m_reverse.clear();
}

void RemoteAudioMixer::feedEchoCanceller(std::span<const float> out) {
    if (!m_canceller) {
        return;
    }
    // The remainder stays for the next mix: 1000 samples give two pieces of 480 and leave 40.
    for (float sample : out) {
        m_reverse.push_back(std::int16_t(std::lrint(sample * 32767.0f)));
        if (m_reverse.size() == ReverseFrame) {
            m_canceller->processPlayback(m_reverse, SampleRate, 1);
            m_reverse.clear();
        }
    }
}

} // namespace parlevo::voice
