#pragma once

#include <QObject>
#include <QThread>

namespace parlevo::voice {

class CapturePath;

// Captures one microphone at 48 kHz mono on its own thread and hands every
// block to the capture path. The audio system's own processing is not asked
// for: echo cancellation is the engine's, noise suppression RNNoise's, and
// there is no automatic gain.
class MicrophoneCapture : public QObject {
    Q_OBJECT

public:
    explicit MicrophoneCapture(CapturePath& path, QObject* parent = nullptr);
    ~MicrophoneCapture() override;

    // The device with that id, or the default one for an empty or unknown
    // id. False, with the reason in `error`, when capture cannot start.
    bool start(const QString& deviceId, QString* error);
    void stop();
    bool isRunning() const { return m_worker != nullptr; }

private:
    CapturePath& m_path;
    QThread m_thread;
    QObject* m_worker = nullptr;
};

} // namespace parlevo::voice
