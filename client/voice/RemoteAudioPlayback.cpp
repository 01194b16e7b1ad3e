/*
 * Lets an audio sink pull the remote mix through a read-only device that runs the mixer on every
 * read. Starting ends earlier playback, checks that the device accepts 48 kHz mono float, then
 * opens the feed and starts the sink on it. The sink holds a plain pointer to the feed, so stop()
 * releases the sink first.
 */
#include "client/voice/RemoteAudioPlayback.h"

#include "client/voice/AudioDevices.h"
#include "client/voice/RemoteAudioMixer.h"

#include <QAudioSink>
#include <QIODevice>

namespace parlevo::voice {

namespace {

// A never-ending stream of float samples read from the mixer.
class MixFeed : public QIODevice {
public:
    explicit MixFeed(RemoteAudioMixer& mixer)
        : m_mixer(mixer) {}
    bool isSequential() const override { return true; }
    // A constant 4800 samples, 100 ms: the feed never runs dry, because the mixer fills a read
    // with silence when nothing is queued.
    qint64 bytesAvailable() const override { return 4800 * qint64(sizeof(float)); }

protected:
    qint64 readData(char* data, qint64 size) override {
        // Whole samples only: a request for 10 bytes yields 2 floats, 8 bytes.
        const auto count = std::size_t(size) / sizeof(float);
        m_mixer.mix(std::span(reinterpret_cast<float*>(data), count));
        return qint64(count * sizeof(float));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    RemoteAudioMixer& m_mixer;
};

} // namespace

RemoteAudioPlayback::RemoteAudioPlayback(RemoteAudioMixer& mixer, QObject* parent)
    : QObject(parent)
    , m_mixer(mixer) {}

RemoteAudioPlayback::~RemoteAudioPlayback() {
    stop();
}

bool RemoteAudioPlayback::start(const QString& deviceId) {
    stop();
    const QAudioDevice device = AudioDevices::output(deviceId);
    QAudioFormat format;
    format.setSampleRate(RemoteAudioMixer::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (device.isNull() || !device.isFormatSupported(format)) {
        return false;
    }
    m_feed = std::make_unique<MixFeed>(m_mixer);
    m_feed->open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->start(m_feed.get());
    // start() returns nothing, so a failure shows only in error(); the half-built playback is then
    // taken down.
    if (m_sink->error() != QAudio::NoError) {
        stop();
        return false;
    }
    return true;
}

void RemoteAudioPlayback::stop() {
    if (m_sink) {
        m_sink->stop();
    }
    m_sink.reset();
    m_feed.reset();
}

} // namespace parlevo::voice
