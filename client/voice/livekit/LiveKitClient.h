#pragma once

#include "livekit_ffi.pb.h"

#include <QHash>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>

namespace parlevo::voice {

class LiveKitLibrary;

using FfiEventPtr = std::shared_ptr<const livekit::proto::FfiEvent>;

// The bridge to the engine's request/callback protocol. The engine keeps one
// server per process and calls back through a plain function pointer, so
// there is exactly one client per process, created on the first open() and
// kept alive with the library.
class LiveKitClient : public QObject {
    Q_OBJECT

public:
    // The process's client, or null with the reason in `error` (the engine
    // library is missing or broken). Call from the thread that owns the event
    // loop the events should arrive on.
    static LiveKitClient* open(QString* error);

    // Any thread. Nothing, with the reason, when the engine rejects it.
    std::optional<livekit::proto::FfiResponse> request(const livekit::proto::FfiRequest& request,
                                                       QString* error = nullptr);
    void dropHandle(quint64 handle);
    // Releases the engine's buffer that a stream frame event owns.
    void dropFrameBuffer(const livekit::proto::FfiEvent& event);

    // Waits for the callback that answers `asyncId`. Call right after the
    // request on the event-loop thread: callbacks are delivered through the
    // loop, so none can slip past.
    QCoro::Task<FfiEventPtr> callback(quint64 asyncId);

    // Audio and video stream events of one stream, on engine threads.
    using StreamHandler = std::function<void(const livekit::proto::FfiEvent&)>;
    void setStreamHandler(quint64 streamHandle, StreamHandler handler);
    void removeStreamHandler(quint64 streamHandle);

signals:
    // Room and track events, on the event loop.
    void engineEvent(const parlevo::voice::FfiEventPtr& event);
    void asyncCallback(quint64 asyncId, const parlevo::voice::FfiEventPtr& event);

private:
    explicit LiveKitClient(LiveKitLibrary* library);
    static void onEngineEvent(const std::uint8_t* data, std::size_t length);
    void dispatch(FfiEventPtr event);

    LiveKitLibrary* m_library;
    std::mutex m_streamsLock;
    QHash<quint64, StreamHandler> m_streams;
};

} // namespace parlevo::voice
