/*
 * Parses the join and leave sounds from WAV bytes at construction and gives each play its own sink
 * and buffer. A sound that cannot be read is logged at load and stays empty, so playing it does
 * nothing. m_playing counts the sinks not yet finished; a single finish step lowers it and
 * schedules the sink's deletion.
 */
#include "client/voice/RoomSounds.h"

#include "assets/AssetTable.h"
#include "client/voice/VoiceLog.h"

#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>

#include <algorithm>

namespace parlevo::voice {

namespace {

// The caller makes sure that four bytes exist at `at`.
quint32 u32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 u16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

std::optional<PcmSound> load(QStringView path) {
    const auto bytes = parlevo::assets::AssetTable::read(path);
    auto sound = bytes ? PcmSound::fromWav(*bytes) : std::nullopt;
    if (!sound) {
        qCWarning(lcVoice) << "[voice] room sound unreadable:" << path;
    }
    return sound;
}

} // namespace

double PcmSound::seconds() const {
    // durationForBytes() gives microseconds.
    return format.durationForBytes(qint32(data.size())) / 1e6;
}

std::optional<PcmSound> PcmSound::fromWav(const QByteArray& wav) {
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    PcmSound sound;
    bool haveFormat = false;
    // Walks the chunks behind the 12-byte header; each is a 4-byte id, a 4-byte little-endian size
    // and a body.
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = u32(wav, at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than are left rejects the whole sound.
        if (body + size > wav.size()) {
            return std::nullopt;
        }
        if (id == "fmt " && size >= 16) {
            // Format tag 1 is uncompressed PCM, and the bits per sample sit at offset 14, the last
            // two of the 16 bytes required above.
            if (u16(wav, body) != 1 || u16(wav, body + 14) != 16) {
                return std::nullopt;
            }
            sound.format.setChannelCount(u16(wav, body + 2));
            sound.format.setSampleRate(int(u32(wav, body + 4)));
            sound.format.setSampleFormat(QAudioFormat::Int16);
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            // Samples count only once a format is known; a data chunk in front of it is skipped.
            sound.data = wav.mid(body, size);
            return sound;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 6.
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

RoomSounds::RoomSounds(QObject* parent)
    : QObject(parent)
    , m_join(load(u"/sounds/voice/join.wav"))
    , m_leave(load(u"/sounds/voice/out.wav")) {}

bool RoomSounds::isLoaded(Sound which) const {
    return sound(which) != nullptr;
}

const PcmSound* RoomSounds::sound(Sound which) const {
    const auto& slot = which == Sound::Join ? m_join : m_leave;
    return slot ? &*slot : nullptr;
}

void RoomSounds::playRoomSound(Sound which, int volume) {
    const PcmSound* pcm = sound(which);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!pcm || device.isNull()) {
        return;
    }
    // The decoded bytes are shared, not copied, by each playing buffer.
    auto* sink = new QAudioSink(device, pcm->format, this);
    // The sink owns the buffer, so deleting the sink frees both.
    auto* buffer = new QBuffer(sink);
    buffer->setData(pcm->data);
    buffer->open(QIODevice::ReadOnly);
    sink->setVolume(std::clamp(volume, 0, 100) / 100.0);
    ++m_playing;
    // Ends once: at the end of the sound, on a failure, or when it never starts.
    auto finish = [this, sink] {
        // A failed start can be noticed by the state signal and by the check after start(); the
        // mark keeps m_playing from dropping twice.
        if (sink->property("finished").toBool()) {
            return;
        }
        sink->setProperty("finished", true);
        sink->disconnect(this);
        sink->deleteLater();
        --m_playing;
    };
    connect(sink, &QAudioSink::stateChanged, this, [finish](QAudio::State state) {
        // The sink turns idle when the buffer runs out, which is the normal end of a sound.
        if (state == QAudio::IdleState || state == QAudio::StoppedState) {
            finish();
        }
    });
    sink->start(buffer);
    if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
        finish();
    }
}

} // namespace parlevo::voice
