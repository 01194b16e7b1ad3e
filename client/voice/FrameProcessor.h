#pragma once

#include "client/voice/FrameMessages.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace parlevo::voice {

class FrameChannel;

// The processing side of noise suppression: answers every `process` message
// with a `processed` one carrying the same id and the cleaned samples, or
// the raw ones when cleaning fails, so that the callback's count of frames
// in processing always falls again. Lives on its own thread, woken by the
// channel.
class FrameProcessor : public QObject {
    Q_OBJECT

public:
    // Cleans one frame in place; false when it could not (whatever it left
    // in the frame is then discarded).
    using Cleaner = std::function<bool(FrameSamples&)>;

    FrameProcessor(FrameChannel& channel, Cleaner clean);
    ~FrameProcessor() override;

    // Starts listening; call on the thread the processor lives on.
    void start();

private:
    void drain();

    FrameChannel& m_channel;
    Cleaner m_clean;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace parlevo::voice
