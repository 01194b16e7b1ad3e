/*
 * Creates audio sources, video sources and echo cancellers in the engine and passes them frames.
 * Each create() sends one request through LiveKitClient and wraps the handle id from the reply in
 * an OwnedHandle, so the engine object is dropped together with the C++ object. Later calls quote
 * that id and hand over raw addresses with sizes. The client pointer is kept without ownership and
 * is used again when the handle is dropped, so the client must outlive these objects.
 */
#include "client/voice/livekit/LiveKitSources.h"

#include "client/voice/VideoFrameFit.h"
#include "client/voice/VoiceLog.h"

namespace parlevo::voice {

using namespace livekit::proto;

namespace {

// Requests carry addresses as plain 64-bit integers, which keep nothing alive: the memory behind
// one must stay valid until request() returns.
quint64 pointerOf(const void* data) {
    return static_cast<quint64>(reinterpret_cast<std::uintptr_t>(data));
}

} // namespace

// Returns null when the engine gives no usable reply. The rate and channel count are stored
// because every captured buffer is described with them again; channels must be above zero, as
// captureFrame() divides by it.
std::shared_ptr<LiveKitAudioSource> LiveKitAudioSource::create(LiveKitClient* client,
                                                               int sampleRate, int channels) {
    FfiRequest request;
    auto* source = request.mutable_new_audio_source();
    source->set_type(AUDIO_SOURCE_NATIVE);
    auto* options = source->mutable_options();
    options->set_echo_cancellation(false);
    options->set_noise_suppression(false);
    options->set_auto_gain_control(false);
    source->set_sample_rate(quint32(sampleRate));
    source->set_num_channels(quint32(channels));
    // At 48000 Hz, 50 ms is 2400 samples per channel.
    source->set_queue_size_ms(50);
    QString error;
    const auto response = client->request(request, &error);
    // A reply of another kind counts as a failure too, since there would be no handle to own.
    if (!response || !response->has_new_audio_source()) {
        qCWarning(lcVoice) << "[voice] audio source could not be created:" << error;
        return nullptr;
    }
    return std::make_shared<LiveKitAudioSource>(
        client, OwnedHandle(client, response->new_audio_source().source().handle().id()),
        sampleRate, channels);
}

LiveKitAudioSource::LiveKitAudioSource(LiveKitClient* client, OwnedHandle handle, int sampleRate,
                                       int channels)
    : m_client(client)
    , m_handle(std::move(handle))
    , m_sampleRate(sampleRate)
    , m_channels(channels) {}

bool LiveKitAudioSource::captureFrame(std::span<const std::int16_t> samples) {
    // The span counts samples over all channels, so it must hold whole sample groups: with two
    // channels 960 samples pass, while 961 are refused before any request is built.
    if (samples.empty() || samples.size() % std::size_t(m_channels) != 0) {
        return false;
    }
    FfiRequest request;
    auto* capture = request.mutable_capture_audio_frame();
    capture->set_source_handle(m_handle.id());
    auto* buffer = capture->mutable_buffer();
    // The engine copies the samples before the request returns.
    buffer->set_data_ptr(pointerOf(samples.data()));
    buffer->set_num_channels(quint32(m_channels));
    buffer->set_sample_rate(quint32(m_sampleRate));
    // With 960 samples on two channels this is 480.
    buffer->set_samples_per_channel(quint32(samples.size() / std::size_t(m_channels)));
    const auto response = m_client->request(request);
    // True means that the engine answered with the matching reply; the reply's contents are not
    // looked at.
    return response && response->has_capture_audio_frame();
}

std::shared_ptr<LiveKitVideoSource> LiveKitVideoSource::create(LiveKitClient* client,
                                                               QSize resolution) {
    FfiRequest request;
    auto* source = request.mutable_new_video_source();
    source->set_type(VIDEO_SOURCE_NATIVE);
    source->mutable_resolution()->set_width(quint32(resolution.width()));
    source->mutable_resolution()->set_height(quint32(resolution.height()));
    source->set_is_screencast(true);
    QString error;
    const auto response = client->request(request, &error);
    if (!response || !response->has_new_video_source()) {
        qCWarning(lcVoice) << "[voice] video source could not be created:" << error;
        return nullptr;
    }
    return std::make_shared<LiveKitVideoSource>(
        client, OwnedHandle(client, response->new_video_source().source().handle().id()),
        resolution);
}

LiveKitVideoSource::LiveKitVideoSource(LiveKitClient* client, OwnedHandle handle, QSize resolution)
    : m_client(client)
    , m_handle(std::move(handle))
    , m_resolution(resolution) {}

bool LiveKitVideoSource::captureFrame(const VideoFrame& input) {
    // Four bytes per pixel, widened before multiplying so that large sizes don't overflow int:
    // 1280 by 720 needs 3686400 bytes. A negative dimension would wrap to a meaningless value
    // here, but isEmpty() below rejects it first. A buffer longer than needed is accepted.
    const auto bytes = std::size_t(input.size.width()) * std::size_t(input.size.height()) * 4;
    if (input.size.isEmpty() || input.rgba.size() < bytes) {
        return false;
    }
    // The engine copies the pixels before the request returns.
    const VideoFrame frame = fitVideoFrame(input, m_resolution);
    FfiRequest request;
    auto* capture = request.mutable_capture_video_frame();
    capture->set_source_handle(m_handle.id());
    capture->set_timestamp_us(0);
    capture->set_rotation(VIDEO_ROTATION_0);
    auto* buffer = capture->mutable_buffer();
    buffer->set_type(RGBA);
    // Dimensions come from the fitted frame, not from the input or m_resolution, because they must
    // describe the pixels actually passed.
    buffer->set_width(quint32(frame.size.width()));
    buffer->set_height(quint32(frame.size.height()));
    // Points into the local frame, which therefore has to live until request() has returned.
    buffer->set_data_ptr(pointerOf(frame.rgba.data()));
    // Rows are tightly packed, so a 1280-pixel row takes 5120 bytes.
    buffer->set_stride(quint32(frame.size.width() * 4));
    const auto response = m_client->request(request);
    return response && response->has_capture_video_frame();
}

std::unique_ptr<LiveKitEchoCanceller> LiveKitEchoCanceller::create(LiveKitClient* client) {
    FfiRequest request;
    auto* apm = request.mutable_new_apm();
    apm->set_echo_canceller_enabled(true);
    apm->set_gain_controller_enabled(false);
    apm->set_high_pass_filter_enabled(false);
    apm->set_noise_suppression_enabled(false);
    QString error;
    const auto response = client->request(request, &error);
    if (!response || !response->has_new_apm()) {
        qCWarning(lcVoice) << "[voice] echo canceller could not be created:" << error;
        return nullptr;
    }
    return std::make_unique<LiveKitEchoCanceller>(
        client, OwnedHandle(client, response->new_apm().apm().handle().id()));
}

LiveKitEchoCanceller::LiveKitEchoCanceller(LiveKitClient* client, OwnedHandle handle)
    : m_client(client)
    , m_handle(std::move(handle)) {}

// Takes a mutable span because only success or failure is returned: the processed samples can
// reach the caller only through the same memory.
bool LiveKitEchoCanceller::processCapture(std::span<std::int16_t> samples, int sampleRate,
                                          int channels) {
    FfiRequest request;
    auto* process = request.mutable_apm_process_stream();
    process->set_apm_handle(m_handle.id());
    process->set_data_ptr(pointerOf(samples.data()));
    // The size is in bytes here, unlike the per-channel sample count of captureFrame(): 480 mono
    // samples give 960.
    process->set_size(quint32(samples.size_bytes()));
    process->set_sample_rate(quint32(sampleRate));
    process->set_num_channels(quint32(channels));
    const auto response = m_client->request(request);
    // A matching reply may still carry an error, so both are checked.
    return response && response->has_apm_process_stream() &&
           !response->apm_process_stream().has_error();
}

// Feeds the audio being played to the same engine module as processCapture(). The canceller needs
// this reference signal to recognise the echo in the capture, so both streams must go through one
// object.
bool LiveKitEchoCanceller::processPlayback(std::span<std::int16_t> samples, int sampleRate,
                                           int channels) {
    FfiRequest request;
    auto* process = request.mutable_apm_process_reverse_stream();
    process->set_apm_handle(m_handle.id());
    process->set_data_ptr(pointerOf(samples.data()));
    process->set_size(quint32(samples.size_bytes()));
    process->set_sample_rate(quint32(sampleRate));
    process->set_num_channels(quint32(channels));
    const auto response = m_client->request(request);
    return response && response->has_apm_process_reverse_stream() &&
           !response->apm_process_reverse_stream().has_error();
}

} // namespace parlevo::voice
