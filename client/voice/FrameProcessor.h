#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace parlevo::voice {

class FrameChannel;
class Rnnoise;

// The processing side of noise suppression: answers every `process` message
// with a `processed` one carrying the same id and the cleaned samples. Lives
// on its own thread, woken by the channel.
class FrameProcessor : public QObject {
    Q_OBJECT

public:
    FrameProcessor(FrameChannel& channel, std::unique_ptr<Rnnoise> rnnoise);
    ~FrameProcessor() override;

    // Starts listening; call on the thread the processor lives on.
    void start();

private:
    void drain();

    FrameChannel& m_channel;
    std::unique_ptr<Rnnoise> m_rnnoise;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace parlevo::voice
