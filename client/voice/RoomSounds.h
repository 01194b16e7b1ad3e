#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>

#include <optional>

namespace parlevo::voice {

// A decoded PCM WAV file.
struct PcmSound {
    QAudioFormat format;
    QByteArray data;
    double seconds() const;
    // Nothing for anything but uncompressed 16-bit PCM.
    static std::optional<PcmSound> fromWav(const QByteArray& wav);
};

// The two room sounds, decoded once from the asset table. Every play is a
// fresh copy at the room sound-effects volume; copies may overlap, each is
// released when it ends, and one that cannot start is dropped silently.
class RoomSounds : public QObject {
    Q_OBJECT

public:
    enum class Sound { Join, Leave };

    explicit RoomSounds(QObject* parent = nullptr);

    bool isLoaded(Sound sound) const;
    const PcmSound* sound(Sound sound) const;
    // `volume` is roomSoundEffectsVolume, 0..100.
    void playRoomSound(Sound sound, int volume);
    int playing() const { return m_playing; }

private:
    std::optional<PcmSound> m_join;
    std::optional<PcmSound> m_leave;
    int m_playing = 0;
};

} // namespace parlevo::voice
