#pragma once

#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace parlevo::voice {

enum class TrackKind { Unknown, Audio, Video };
enum class TrackSource { Unknown, Camera, Microphone, ScreenShare, ScreenShareAudio };
enum class ConnectionQuality { Excellent, Good, Poor, Lost, Unknown };
enum class ConnectionState { Disconnected, Connected, Reconnecting };

struct TrackInfo {
    QString sid;
    QString name;
    TrackKind kind = TrackKind::Unknown;
    TrackSource source = TrackSource::Unknown;
    bool muted = false;
};

struct ParticipantInfo {
    QString identity;
    QString name;
    QList<TrackInfo> tracks;
};

// The room as it stands right after the connection is made.
struct RoomSnapshot {
    QString localIdentity;
    QList<ParticipantInfo> participants;
};

struct RoomOptions {
    bool autoSubscribe = true;
    bool dynacast = true;
};

struct AudioPublishOptions {
    QString name = QStringLiteral("microphone");
    TrackSource source = TrackSource::Microphone;
    bool dtx = true;
};

// The resolution cap is the source's own (frames beyond it are scaled down);
// the frame-rate and bitrate caps bind the encoder.
struct VideoPublishOptions {
    QString name = QStringLiteral("screen");
    TrackSource source = TrackSource::ScreenShare;
    double maxFrameRate = 30.0;
    quint64 maxBitrate = 3'000'000;
};

// 16-bit interleaved PCM.
struct AudioFrame {
    std::vector<std::int16_t> samples;
    int sampleRate = 48000;
    int channels = 1;
    int samplesPerChannel() const { return channels > 0 ? int(samples.size()) / channels : 0; }
};

// Tightly packed RGBA.
struct VideoFrame {
    QSize size;
    std::vector<std::uint8_t> rgba;
};

// An operation's outcome: a value, or the engine's error text.
template <typename T>
struct MediaResult {
    std::optional<T> value;
    QString error;
    explicit operator bool() const { return value.has_value(); }
    static MediaResult failure(QString message) { return {std::nullopt, std::move(message)}; }
};

struct Done {};

} // namespace parlevo::voice

Q_DECLARE_METATYPE(parlevo::voice::TrackInfo)
Q_DECLARE_METATYPE(parlevo::voice::ParticipantInfo)
Q_DECLARE_METATYPE(parlevo::voice::ConnectionQuality)
Q_DECLARE_METATYPE(parlevo::voice::ConnectionState)
