#pragma once

#include <QObject>

#include <memory>

class QAudioSink;
class QIODevice;

namespace parlevo::voice {

class RemoteAudioMixer;

// Plays the remote mix on an output device (48 kHz mono), pulling from the
// mixer whenever the device wants more.
class RemoteAudioPlayback : public QObject {
    Q_OBJECT

public:
    explicit RemoteAudioPlayback(RemoteAudioMixer& mixer, QObject* parent = nullptr);
    ~RemoteAudioPlayback() override;

    // The device with that id or the default one; false when none can play.
    bool start(const QString& deviceId);
    void stop();

private:
    RemoteAudioMixer& m_mixer;
    std::unique_ptr<QIODevice> m_feed;
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace parlevo::voice
