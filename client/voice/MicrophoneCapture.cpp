/*
 * Runs a QAudioSource on a dedicated thread and feeds its samples to the capture path. start()
 * checks the device and format, starts the thread and builds the capture object there through a
 * blocking call; stop() destroys it on that same thread before ending the event loop. The holder
 * object marks a running capture and owns everything created on the thread.
 */
#include "client/voice/MicrophoneCapture.h"

#include "client/voice/AudioDevices.h"
#include "client/voice/CapturePath.h"

#include <QAudioSource>

namespace parlevo::voice {

namespace {

// Lives on the capture thread: the audio system delivers there, and every
// block goes straight into the capture path.
class CaptureWorker : public QObject {
public:
    CaptureWorker(CapturePath& path, const QAudioDevice& device, const QAudioFormat& format)
        : m_path(path)
        , m_source(device, format, this) {
        // About one 10 ms frame per wake-up keeps the added latency small.
        m_source.setBufferSize(format.bytesForDuration(20000));
    }

    // Opens the device and connects its readyRead signal, so read() runs from the capture thread's
    // event loop.
    bool start(QString* error) {
        m_device = m_source.start();
        if (!m_device || m_source.error() != QAudio::NoError) {
            *error = QStringLiteral("microphone capture failed to start (%1)")
                         .arg(int(m_source.error()));
            return false;
        }
        connect(m_device, &QIODevice::readyRead, this, [this] { read(); });
        return true;
    }

private:
    // With 4098 bytes waiting, 1024 samples are read and 2 bytes stay behind.
    void read() {
        // Reads whole samples only; a partial one waits for the next wake-up.
        const qint64 whole = m_device->bytesAvailable() / qint64(sizeof(float));
        if (whole <= 0) {
            return;
        }
        m_block.resize(std::size_t(whole));
        const qint64 got =
            m_device->read(reinterpret_cast<char*>(m_block.data()), whole * qint64(sizeof(float)));
        if (got > 0) {
            // The read may return less than asked for, so only the part actually filled is passed
            // on.
            m_path.process(std::span(m_block).first(std::size_t(got) / sizeof(float)));
        }
    }

    CapturePath& m_path;
    std::vector<float> m_block;
    QAudioSource m_source;
    QIODevice* m_device = nullptr;
};

} // namespace

MicrophoneCapture::MicrophoneCapture(CapturePath& path, QObject* parent)
    : QObject(parent)
    , m_path(path) {
    m_thread.setObjectName(QStringLiteral("Microphone"));
}

MicrophoneCapture::~MicrophoneCapture() {
    stop();
}

bool MicrophoneCapture::start(const QString& deviceId, QString* error) {
    stop();
    const QAudioDevice device = AudioDevices::input(deviceId);
    if (device.isNull()) {
        *error = QStringLiteral("no microphone");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(CapturePath::SampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        *error = QStringLiteral("the microphone cannot capture 48 kHz mono");
        return false;
    }
    m_thread.start(QThread::TimeCriticalPriority);
    bool started = false;
    // The audio object is created on the capture thread, under a holder that
    // lives there.
    auto* worker = new QObject;
    worker->moveToThread(&m_thread);
    // The call blocks until the lambda has finished, which is why it may capture locals and the
    // error pointer by reference.
    QMetaObject::invokeMethod(
        worker,
        [&, worker] {
            auto* capture = new CaptureWorker(m_path, device, format);
            capture->setParent(worker);
            started = capture->start(error);
        },
        Qt::BlockingQueuedConnection);
    // Set even after a failed start, so that stop() below finds the holder and deletes it with its
    // child.
    m_worker = worker;
    if (!started) {
        stop();
    }
    return started;
}

// Can be called when nothing runs, as start() and the destructor do. It must not be called from
// the capture thread, where the blocking call would deadlock.
void MicrophoneCapture::stop() {
    if (m_worker) {
        // Once this returns, the capture object is gone and no further block reaches the path from
        // it.
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
        m_worker = nullptr;
    }
    // Comes after the deletion, which needs the thread's event loop still running.
    m_thread.quit();
    m_thread.wait();
}

} // namespace parlevo::voice
