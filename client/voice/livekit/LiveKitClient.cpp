/*
 * Carries protobuf requests to the LiveKit engine and sorts the events it sends back. A request is
 * answered at once, while longer operations finish later in an event whose async id callback()
 * waits for. Engine events enter through a static function that finds the client in a global
 * pointer. Stream media is handled right on the engine's thread; completions and general events
 * are queued to the client's thread and emitted there as signals.
 */
#include "client/voice/livekit/LiveKitClient.h"

#include "client/voice/VoiceLog.h"
#include "client/voice/livekit/LiveKitLibrary.h"

#include <QCoreApplication>
#include <qcoro/qcorosignal.h>

#include <atomic>

namespace parlevo::voice {

using namespace livekit::proto;

namespace {

std::atomic<LiveKitClient*> g_client{nullptr};

// Gives the id that ties a completion to its request; event kinds not listed here have none and go
// out as engineEvent.
std::optional<quint64> asyncIdOf(const FfiEvent& event) {
    switch (event.message_case()) {
    case FfiEvent::kConnect:
        return event.connect().async_id();
    case FfiEvent::kDisconnect:
        return event.disconnect().async_id();
    case FfiEvent::kDispose:
        return event.dispose().async_id();
    case FfiEvent::kPublishTrack:
        return event.publish_track().async_id();
    case FfiEvent::kUnpublishTrack:
        return event.unpublish_track().async_id();
    case FfiEvent::kCaptureAudioFrame:
        return event.capture_audio_frame().async_id();
    default:
        return std::nullopt;
    }
}

} // namespace

LiveKitClient* LiveKitClient::open(QString* error) {
    // One attempt per process: the engine cannot be initialised twice, and
    // a library that failed to load will not load later either.
    static QString failure;
    static LiveKitClient* client = [] {
        auto library = LiveKitLibrary::load(LiveKitLibrary::defaultPaths(), &failure);
        if (!library) {
            qCWarning(lcVoice) << "[voice] LiveKit engine unavailable:" << failure;
            return static_cast<LiveKitClient*>(nullptr);
        }
        auto* created = new LiveKitClient(library.release());
        // Stored before initialize(), because onEngineEvent() drops whatever arrives while the
        // pointer is still null.
        g_client.store(created);
        created->m_library->initialize(&LiveKitClient::onEngineEvent, false, "parlevo",
                                       qPrintable(QCoreApplication::applicationVersion()));
        return created;
    }();
    // The first failure is kept, so later calls report the same reason.
    if (!client && error) {
        *error = failure;
    }
    return client;
}

LiveKitClient::LiveKitClient(LiveKitLibrary* library)
    : m_library(library) {}

std::optional<FfiResponse> LiveKitClient::request(const FfiRequest& request, QString* error) {
    // The partial forms of serializing and parsing skip protobuf's check for required fields, so a
    // message that lacks one still gets through.
    const std::string bytes = request.SerializePartialAsString();
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    const std::uint64_t handle = m_library->request(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &data, &length);
    if (handle == 0) {
        if (error) {
            *error = QStringLiteral("the engine rejected the request");
        }
        return std::nullopt;
    }
    FfiResponse response;
    // Parsed before the handle is dropped: the bytes belong to the engine and may be gone
    // afterwards.
    const bool parsed = response.ParsePartialFromArray(data, int(length));
    m_library->dropHandle(handle);
    if (!parsed) {
        if (error) {
            *error = QStringLiteral("unreadable engine response");
        }
        return std::nullopt;
    }
    return response;
}

void LiveKitClient::dropHandle(quint64 handle) {
    if (handle != 0) {
        m_library->dropHandle(handle);
    }
}

// Sees only signals emitted after the wait begins. Completions are emitted through the event loop,
// so code on the client's thread must await this right after its request, without yielding in
// between. There is no timeout.
QCoro::Task<FfiEventPtr> LiveKitClient::callback(quint64 asyncId) {
    while (true) {
        const auto [id, event] = co_await qCoro(this, &LiveKitClient::asyncCallback);
        // Each waiter receives every completion and passes over those meant for others.
        if (id == asyncId) {
            co_return event;
        }
    }
}

void LiveKitClient::setStreamHandler(quint64 streamHandle, StreamHandler handler) {
    std::lock_guard lock(m_streamsLock);
    m_streams.insert(streamHandle, std::move(handler));
}

void LiveKitClient::removeStreamHandler(quint64 streamHandle) {
    std::lock_guard lock(m_streamsLock);
    m_streams.remove(streamHandle);
}

// A received frame holds a handle to an engine buffer, which has to be given back even if nobody
// uses the frame.
void LiveKitClient::dropFrameBuffer(const FfiEvent& event) {
    if (event.has_audio_stream_event() && event.audio_stream_event().has_frame_received()) {
        dropHandle(event.audio_stream_event().frame_received().frame().handle().id());
    } else if (event.has_video_stream_event() && event.video_stream_event().has_frame_received()) {
        dropHandle(event.video_stream_event().frame_received().buffer().handle().id());
    }
}

void LiveKitClient::onEngineEvent(const std::uint8_t* data, std::size_t length) {
    LiveKitClient* client = g_client.load();
    if (!client) {
        return;
    }
    // Parsed into a shared event because it outlives this call when it is queued to the client's
    // thread.
    auto event = std::make_shared<FfiEvent>();
    if (!event->ParsePartialFromArray(data, int(length))) {
        qCWarning(lcVoice) << "[voice] unreadable engine event dropped";
        return;
    }
    client->dispatch(std::move(event));
}

void LiveKitClient::dispatch(FfiEventPtr event) {
    quint64 stream = 0;
    if (event->has_audio_stream_event()) {
        stream = event->audio_stream_event().stream_handle();
    } else if (event->has_video_stream_event()) {
        stream = event->video_stream_event().stream_handle();
    }
    if (stream != 0) {
        // Media stays on the engine thread; copying a handler keeps the lock
        // short and lets the handler be removed while it runs.
        StreamHandler handler;
        {
            std::lock_guard lock(m_streamsLock);
            // The copy can still be running after removeStreamHandler() returns, so whatever the
            // handler captures must live long enough for that.
            handler = m_streams.value(stream);
        }
        if (handler) {
            // Nothing is dropped after this call: releasing the frame's buffer is up to the
            // handler.
            handler(*event);
        } else {
            dropFrameBuffer(*event);
        }
        return;
    }
    if (event->has_capture_audio_frame()) {
        // Nobody waits for these; only a failure is worth a line.
        if (event->capture_audio_frame().has_error()) {
            qCWarning(lcVoice) << "[voice] audio frame refused:"
                               << QString::fromStdString(event->capture_audio_frame().error());
        }
        return;
    }
    if (event->has_panic()) {
        // Logging does not end the matter; the panic still goes out as engineEvent below.
        qCCritical(lcVoice) << "[voice] LiveKit engine panic:"
                            << QString::fromStdString(event->panic().message());
    }
    // Queued so that receivers run on the client's thread and not inside the engine's call; the
    // captured pointer keeps the event alive until then.
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            if (const auto id = asyncIdOf(*event)) {
                emit asyncCallback(*id, event);
            } else {
                emit engineEvent(event);
            }
        },
        Qt::QueuedConnection);
}

} // namespace parlevo::voice
