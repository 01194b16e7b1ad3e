/*
 * Runs one media room at a time over the process's LiveKitClient. Requests go out as protobuf
 * messages, slow answers are awaited as callbacks, and room events pass through onEngineEvent()
 * and leave as signals. connectToRoom() fills the room state that publishing, muting and the event
 * code rely on, and clearRoom() drops it. Remote media takes another path: a subscribed track
 * opens a stream whose handler runs on engine threads, copies the frame and gives it to the
 * current sink. A coroutine may resume after this object is gone, so code after a wait must know
 * it still exists before using members.
 */
#include "client/voice/livekit/LiveKitMediaEngine.h"

#include "client/voice/VoiceLog.h"
#include "client/voice/livekit/LiveKitClient.h"
#include "client/voice/livekit/LiveKitConversions.h"
#include "client/voice/livekit/LiveKitSources.h"

#include <QPointer>

namespace parlevo::voice {

namespace proto = livekit::proto;

namespace {

// Requested for remote audio in Hz. Frames still carry the rate the engine reports with them.
constexpr int RemoteAudioRate = 48000;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// The fallback covers refusals without a text, such as a response that arrives but is of the wrong
// kind.
template <typename T>
MediaResult<T> failure(const QString& error, const char* fallback) {
    return MediaResult<T>::failure(error.isEmpty() ? QString::fromLatin1(fallback) : error);
}

} // namespace

// The sink pointers live in shared atomics because stream handlers hold copies of the shared_ptr.
// A handler can therefore still read the atomic while this object is being destroyed.
LiveKitMediaEngine::LiveKitMediaEngine(QObject* parent)
    : MediaEngine(parent)
    , m_audioSink(std::make_shared<std::atomic<RemoteAudioSink*>>(nullptr))
    , m_videoSink(std::make_shared<std::atomic<RemoteVideoSink*>>(nullptr)) {
    // Without a client the object stays usable: the reason is kept and later handed to callers by
    // the operations that need the engine.
    m_client = LiveKitClient::open(&m_unavailableReason);
    if (m_client) {
        connect(m_client, &LiveKitClient::engineEvent, this, &LiveKitMediaEngine::onEngineEvent);
    }
}

// m_room is only ever filled through a client, so a set room implies a non-null m_client.
LiveKitMediaEngine::~LiveKitMediaEngine() {
    if (m_room) {
        // Leaving is asynchronous; the request alone tells the engine.
        proto::FfiRequest request;
        request.mutable_disconnect()->set_room_handle(m_room.id());
        m_client->request(request);
    }
    // Also runs when there is no client. The stream map is empty then, so m_client is not
    // dereferenced.
    clearRoom();
}

// The arguments are taken by value because the coroutine may suspend before it reads them, and a
// reference could dangle by then.
QCoro::Task<MediaResult<RoomSnapshot>> LiveKitMediaEngine::connectToRoom(QString url, QString token,
                                                                         RoomOptions options) {
    using Result = MediaResult<RoomSnapshot>;
    if (!m_client) {
        co_return Result::failure(m_unavailableReason);
    }
    // Taken before the first wait, because leaving the old room already suspends and the engine
    // object may be deleted meanwhile.
    QPointer<LiveKitMediaEngine> self(this);
    if (m_room) {
        co_await disconnectFromRoom();
        if (!self) {
            co_return Result::failure(QStringLiteral("media engine closed"));
        }
    }
    proto::FfiRequest request;
    auto* connect = request.mutable_connect();
    connect->set_url(url.toStdString());
    connect->set_token(token.toStdString());
    auto* roomOptions = connect->mutable_options();
    roomOptions->set_auto_subscribe(options.autoSubscribe);
    roomOptions->set_dynacast(options.dynacast);
    roomOptions->set_adaptive_stream(false);
    QString error;
    const auto response = m_client->request(request, &error);
    if (!response || !response->has_connect()) {
        co_return failure<RoomSnapshot>(error, "connect request refused");
    }
    // No other wait stands between the request and this one, as callback() demands. The event
    // pointer stays in a local because the reference below points into it.
    const FfiEventPtr event = co_await m_client->callback(response->connect().async_id());
    const auto& callback = event->connect();
    // From here on `this` may be gone, so this branch uses locals and asks open() for the client
    // instead of reading m_client.
    if (!self) {
        if (callback.has_result()) {
            // Nobody is left to hold the room: release it in the engine.
            LiveKitClient* client = LiveKitClient::open(nullptr);
            client->dropHandle(callback.result().room().handle().id());
        }
        co_return Result::failure(QStringLiteral("media engine closed"));
    }
    if (!callback.has_result()) {
        const QString reason = text(callback.error());
        qCWarning(lcVoice) << "[voice] media room connection failed:" << reason;
        co_return failure<RoomSnapshot>(reason, "connection failed");
    }
    const auto& result = callback.result();
    // The engine hands over handles that must be dropped again. OwnedHandle ties each to a member,
    // so clearRoom() releases them.
    m_room = OwnedHandle(m_client, result.room().handle().id());
    m_localParticipant = OwnedHandle(m_client, result.local_participant().handle().id());
    m_localIdentity = text(result.local_participant().info().identity());
    RoomSnapshot snapshot{m_localIdentity, {}};
    for (const auto& entry : result.participants()) {
        // Participant and publication handles share this one list and are released together in
        // clearRoom().
        m_participants.push_back(OwnedHandle(m_client, entry.participant().handle().id()));
        const auto& info = entry.participant().info();
        ParticipantInfo participant{text(info.identity()), text(info.name()), {}};
        for (const auto& publication : entry.publications()) {
            m_participants.push_back(OwnedHandle(m_client, publication.handle().id()));
            const TrackInfo track = fromProto(publication.info());
            // People already in the room have published before we joined. Their tracks are
            // recorded now so that onTrackSubscribed() can look up the source.
            rememberPublication(track);
            participant.tracks.append(track);
        }
        snapshot.participants.append(participant);
    }
    co_return Result{snapshot, {}};
}

// Local state is dropped before the wait, and after it nothing but the local handle is touched.
// The coroutine can thus finish even if the engine object is deleted meanwhile.
QCoro::Task<> LiveKitMediaEngine::disconnectFromRoom() {
    if (!m_room) {
        co_return;
    }
    // Events of the room being left are no longer ours; the handle itself
    // lives until the engine confirms.
    OwnedHandle room = std::move(m_room);
    clearRoom();
    proto::FfiRequest request;
    request.mutable_disconnect()->set_room_handle(room.id());
    const auto response = m_client->request(request);
    // If the engine refuses the request there is no callback to wait for, and the room handle is
    // released on return.
    if (response && response->has_disconnect()) {
        co_await m_client->callback(response->disconnect().async_id());
    }
}

std::shared_ptr<AudioSource> LiveKitMediaEngine::createAudioSource(int sampleRate, int channels) {
    if (!m_client) {
        return nullptr;
    }
    return LiveKitAudioSource::create(m_client, sampleRate, channels);
}

std::shared_ptr<VideoSource> LiveKitMediaEngine::createVideoSource(QSize resolution) {
    if (!m_client) {
        return nullptr;
    }
    return LiveKitVideoSource::create(m_client, resolution);
}

// Creates the engine's track object for a source; publishing it is a separate request. `error` is
// passed to request() alone, so a response of the wrong kind returns nothing without a text here
// and the caller's fallback applies.
std::optional<OwnedHandle> LiveKitMediaEngine::createTrack(bool audio, const QString& name,
                                                           quint64 sourceHandle, QString* error) {
    proto::FfiRequest request;
    if (audio) {
        request.mutable_create_audio_track()->set_name(name.toStdString());
        request.mutable_create_audio_track()->set_source_handle(sourceHandle);
    } else {
        request.mutable_create_video_track()->set_name(name.toStdString());
        request.mutable_create_video_track()->set_source_handle(sourceHandle);
    }
    const auto response = m_client->request(request, error);
    if (!response) {
        return std::nullopt;
    }
    if (audio && response->has_create_audio_track()) {
        return OwnedHandle(m_client, response->create_audio_track().track().handle().id());
    }
    if (!audio && response->has_create_video_track()) {
        return OwnedHandle(m_client, response->create_video_track().track().handle().id());
    }
    return std::nullopt;
}

QCoro::Task<MediaResult<TrackInfo>>
LiveKitMediaEngine::publishAudioTrack(std::shared_ptr<AudioSource> source,
                                      AudioPublishOptions options) {
    // The cast gives null both for a null source and for one made by another engine. Only a
    // LiveKit source has a handle the engine can use.
    auto* native = dynamic_cast<LiveKitAudioSource*>(source.get());
    if (!m_client || !m_localParticipant || !native) {
        co_return MediaResult<TrackInfo>::failure(
            !m_client ? m_unavailableReason : QStringLiteral("not in a room or foreign source"));
    }
    QString error;
    auto track = createTrack(true, options.name, native->handle(), &error);
    if (!track) {
        co_return failure<TrackInfo>(error, "audio track could not be created");
    }
    proto::TrackPublishOptions publishOptions;
    publishOptions.set_source(toProto(options.source));
    publishOptions.set_dtx(options.dtx);
    publishOptions.set_red(true);
    // The track itself stays in this coroutine while publish() waits, which keeps its handle
    // valid. If publishing fails, it is released when the coroutine ends.
    const quint64 trackHandle = track->id();
    auto result = co_await publish(trackHandle, std::move(source), publishOptions);
    // publish() fails when the engine object has gone, so a success also means m_localTracks still
    // exists. It has already made the entry with publication and source; the track handle is added
    // here for setLocalTrackMuted().
    if (result) {
        m_localTracks[result.value->sid].track = std::move(*track);
    }
    co_return result;
}

QCoro::Task<MediaResult<TrackInfo>>
LiveKitMediaEngine::publishVideoTrack(std::shared_ptr<VideoSource> source,
                                      VideoPublishOptions options) {
    // As with audio, null and foreign sources both end up as a null pointer and are refused below.
    auto* native = dynamic_cast<LiveKitVideoSource*>(source.get());
    if (!m_client || !m_localParticipant || !native) {
        co_return MediaResult<TrackInfo>::failure(
            !m_client ? m_unavailableReason : QStringLiteral("not in a room or foreign source"));
    }
    QString error;
    auto track = createTrack(false, options.name, native->handle(), &error);
    if (!track) {
        co_return failure<TrackInfo>(error, "video track could not be created");
    }
    proto::TrackPublishOptions publishOptions;
    publishOptions.set_source(toProto(options.source));
    // With simulcast off a single encoding is sent, and the bitrate and frame rate limits below
    // apply to it.
    publishOptions.set_simulcast(false);
    auto* encoding = publishOptions.mutable_video_encoding();
    encoding->set_max_bitrate(options.maxBitrate);
    encoding->set_max_framerate(options.maxFrameRate);
    const quint64 trackHandle = track->id();
    auto result = co_await publish(trackHandle, std::move(source), publishOptions);
    // Completes the entry that publish() created under the same sid. Without this step the track
    // handle would be released at the end of the coroutine.
    if (result) {
        m_localTracks[result.value->sid].track = std::move(*track);
    }
    co_return result;
}

// Shared by audio and video. The source arrives as shared_ptr<void> because it is only kept alive
// here, never used. `options` is a reference and is read before the wait.
QCoro::Task<MediaResult<TrackInfo>>
LiveKitMediaEngine::publish(quint64 trackHandle, std::shared_ptr<void> source,
                            const proto::TrackPublishOptions& options) {
    proto::FfiRequest request;
    auto* publish = request.mutable_publish_track();
    publish->set_local_participant_handle(m_localParticipant.id());
    publish->set_track_handle(trackHandle);
    *publish->mutable_options() = options;
    QString error;
    const auto response = m_client->request(request, &error);
    if (!response || !response->has_publish_track()) {
        co_return failure<TrackInfo>(error, "publish request refused");
    }
    QPointer<LiveKitMediaEngine> self(this);
    const FfiEventPtr event = co_await m_client->callback(response->publish_track().async_id());
    const auto& callback = event->publish_track();
    // An error reply is handled before the check on `self`, since it carries no handle to release
    // and needs no member.
    if (!callback.has_publication()) {
        co_return failure<TrackInfo>(text(callback.error()), "publish failed");
    }
    // The publication arrived too late for anyone to own it, so its handle is dropped through the
    // process's client.
    if (!self) {
        LiveKitClient::open(nullptr)->dropHandle(callback.publication().handle().id());
        co_return MediaResult<TrackInfo>::failure(QStringLiteral("media engine closed"));
    }
    const TrackInfo info = fromProto(callback.publication().info());
    // Creates the entry on first use of the sid. It holds the source for as long as the track is
    // listed, even if the caller lets go of its own pointer.
    LocalTrack& local = m_localTracks[info.sid];
    local.publication = OwnedHandle(m_client, callback.publication().handle().id());
    local.source = std::move(source);
    co_return MediaResult<TrackInfo>{info, {}};
}

// The sid is taken by value because it is needed again after the wait.
QCoro::Task<MediaResult<Done>> LiveKitMediaEngine::unpublishTrack(QString trackSid) {
    if (!m_client || !m_localParticipant || !m_localTracks.contains(trackSid)) {
        co_return MediaResult<Done>::failure(!m_client ? m_unavailableReason
                                                       : QStringLiteral("no such local track"));
    }
    proto::FfiRequest request;
    auto* unpublish = request.mutable_unpublish_track();
    unpublish->set_local_participant_handle(m_localParticipant.id());
    unpublish->set_track_sid(trackSid.toStdString());
    unpublish->set_stop_on_unpublish(true);
    QString error;
    const auto response = m_client->request(request, &error);
    if (!response || !response->has_unpublish_track()) {
        co_return failure<Done>(error, "unpublish request refused");
    }
    QPointer<LiveKitMediaEngine> self(this);
    const FfiEventPtr event = co_await m_client->callback(response->unpublish_track().async_id());
    // The entry goes even when the engine reports an error below, so a second call with this sid
    // answers "no such local track". Erasing it also releases the track, the publication and our
    // share of the source.
    if (self) {
        m_localTracks.erase(trackSid);
    }
    if (event->unpublish_track().has_error()) {
        co_return failure<Done>(text(event->unpublish_track().error()), "unpublish failed");
    }
    co_return MediaResult<Done>{Done{}, {}};
}

// Does not wait for a callback: true means the engine answered the mute request. A sid that is not
// in m_localTracks gives false.
bool LiveKitMediaEngine::setLocalTrackMuted(const QString& trackSid, bool muted) {
    const auto it = m_localTracks.find(trackSid);
    if (!m_client || it == m_localTracks.end()) {
        return false;
    }
    proto::FfiRequest request;
    request.mutable_local_track_mute()->set_track_handle(it->second.track.id());
    request.mutable_local_track_mute()->set_mute(muted);
    const auto response = m_client->request(request);
    return response && response->has_local_track_mute();
}

std::unique_ptr<EchoCanceller> LiveKitMediaEngine::createEchoCanceller() {
    if (!m_client) {
        return nullptr;
    }
    return LiveKitEchoCanceller::create(m_client);
}

// Takes effect with the next frame that reads the pointer, without reopening streams. With null,
// frames are still copied and released but go nowhere.
void LiveKitMediaEngine::setRemoteAudioSink(RemoteAudioSink* sink) {
    m_audioSink->store(sink);
}

void LiveKitMediaEngine::setRemoteVideoSink(RemoteVideoSink* sink) {
    m_videoSink->store(sink);
}

// The client is shared by the process, so the room handle decides whether an event belongs here.
// During disconnectFromRoom() m_room is already empty, which drops late events of the old room.
void LiveKitMediaEngine::onEngineEvent(const FfiEventPtr& event) {
    if (event->has_room_event() && m_room && event->room_event().room_handle() == m_room.id()) {
        onRoomEvent(event->room_event());
    }
}

// Where a case changes stored state, it does so before emitting, so a slot that calls back into
// the engine finds the new state.
void LiveKitMediaEngine::onRoomEvent(const proto::RoomEvent& event) {
    switch (event.message_case()) {
    case proto::RoomEvent::kParticipantConnected: {
        const auto& owned = event.participant_connected().info();
        // The event passes on a handle, so it is taken into ownership even though the signal needs
        // only identity and name.
        m_participants.push_back(OwnedHandle(m_client, owned.handle().id()));
        emit participantConnected({text(owned.info().identity()), text(owned.info().name()), {}});
        break;
    }
    case proto::RoomEvent::kParticipantDisconnected:
        emit participantDisconnected(text(event.participant_disconnected().participant_identity()));
        break;
    case proto::RoomEvent::kLocalTrackPublished:
        emit localTrackPublished(text(event.local_track_published().track_sid()));
        break;
    case proto::RoomEvent::kLocalTrackUnpublished:
        emit localTrackUnpublished(text(event.local_track_unpublished().publication_sid()));
        break;
    case proto::RoomEvent::kTrackPublished: {
        const auto& published = event.track_published();
        m_participants.push_back(OwnedHandle(m_client, published.publication().handle().id()));
        const TrackInfo track = fromProto(published.publication().info());
        // Must be recorded before the track is subscribed, because the subscription code takes the
        // source from this record.
        rememberPublication(track);
        emit trackPublished(text(published.participant_identity()), track);
        break;
    }
    case proto::RoomEvent::kTrackUnpublished: {
        const QString sid = text(event.track_unpublished().publication_sid());
        m_remotePublications.erase(sid);
        emit trackUnpublished(text(event.track_unpublished().participant_identity()), sid);
        break;
    }
    case proto::RoomEvent::kTrackSubscribed:
        onTrackSubscribed(text(event.track_subscribed().participant_identity()),
                          event.track_subscribed().track());
        break;
    case proto::RoomEvent::kTrackUnsubscribed: {
        const QString sid = text(event.track_unsubscribed().track_sid());
        if (const auto it = m_remoteStreams.find(sid); it != m_remoteStreams.end()) {
            // The stream is empty if it could not be opened. Otherwise its handler is removed
            // first, as its id is needed for that and is lost once the entry is erased.
            if (it->second.stream) {
                m_client->removeStreamHandler(it->second.stream.id());
            }
            m_remoteStreams.erase(it);
        }
        emit trackUnsubscribed(text(event.track_unsubscribed().participant_identity()), sid);
        break;
    }
    case proto::RoomEvent::kTrackMuted:
        emit trackMuted(text(event.track_muted().participant_identity()),
                        text(event.track_muted().track_sid()));
        break;
    case proto::RoomEvent::kTrackUnmuted:
        emit trackUnmuted(text(event.track_unmuted().participant_identity()),
                          text(event.track_unmuted().track_sid()));
        break;
    case proto::RoomEvent::kActiveSpeakersChanged: {
        QStringList identities;
        // The event's list is passed on whole, so an empty one gives an empty QStringList.
        for (const auto& identity : event.active_speakers_changed().participant_identities()) {
            identities.append(text(identity));
        }
        emit activeSpeakersChanged(identities);
        break;
    }
    case proto::RoomEvent::kConnectionQualityChanged:
        emit connectionQualityChanged(
            text(event.connection_quality_changed().participant_identity()),
            fromProto(event.connection_quality_changed().quality()));
        break;
    case proto::RoomEvent::kConnectionStateChanged:
        emit connectionStateChanged(fromProto(event.connection_state_changed().state()));
        break;
    // The reconnect events and the general state event feed the same signal, so a listener should
    // accept the same state twice in a row.
    case proto::RoomEvent::kReconnecting:
        emit connectionStateChanged(ConnectionState::Reconnecting);
        break;
    case proto::RoomEvent::kReconnected:
        emit connectionStateChanged(ConnectionState::Connected);
        break;
    case proto::RoomEvent::kDisconnected: {
        const QString reason = disconnectReasonText(event.disconnected().reason());
        qCInfo(lcVoice) << "[voice] media room disconnected:" << reason;
        // The room is cleared before the signal, so a slot may call connectToRoom() at once
        // without first going through disconnectFromRoom().
        m_room.reset();
        clearRoom();
        emit disconnected(reason);
        break;
    }
    default:
        break;
    }
}

void LiveKitMediaEngine::rememberPublication(const TrackInfo& track) {
    // A repeated sid replaces the stored record; a plain insert would keep the outdated one.
    m_remotePublications.insert_or_assign(track.sid, track);
}

// Merges two records: the source comes from the remembered publication, while sid, name, kind and
// muted come from the subscription. Without a remembered publication the source keeps TrackInfo's
// default.
void LiveKitMediaEngine::onTrackSubscribed(const QString& identity,
                                           const proto::OwnedTrack& owned) {
    const QString sid = text(owned.info().sid());
    const auto known = m_remotePublications.find(sid);
    TrackInfo track = known != m_remotePublications.end() ? known->second : TrackInfo{};
    track.sid = sid;
    track.name = text(owned.info().name());
    track.kind = fromProto(owned.info().kind());
    track.muted = owned.info().muted();
    // Creates the entry that the open functions fill in through the reference. It is keyed by sid
    // so that unsubscribing can find it.
    RemoteStream& remote = m_remoteStreams[sid];
    remote.track = OwnedHandle(m_client, owned.handle().id());
    if (track.kind == TrackKind::Audio) {
        openAudioStream(identity, track.source, remote);
    } else if (track.kind == TrackKind::Video) {
        openVideoStream(identity, sid, remote);
    }
    // Emitted even if no stream was opened, for instance for a track of unknown kind or after the
    // engine refused the stream.
    emit trackSubscribed(identity, track);
}

// Asks the engine for mono at RemoteAudioRate and installs the handler that feeds the audio sink.
// On refusal remote.stream stays empty, which the cleanup code checks for.
void LiveKitMediaEngine::openAudioStream(const QString& identity, TrackSource source,
                                         RemoteStream& remote) {
    proto::FfiRequest request;
    auto* stream = request.mutable_new_audio_stream();
    stream->set_track_handle(remote.track.id());
    stream->set_type(proto::AUDIO_STREAM_NATIVE);
    stream->set_sample_rate(RemoteAudioRate);
    stream->set_num_channels(1);
    const auto response = m_client->request(request);
    if (!response || !response->has_new_audio_stream()) {
        qCWarning(lcVoice) << "[voice] remote audio stream could not be opened for" << identity;
        return;
    }
    remote.stream = OwnedHandle(m_client, response->new_audio_stream().stream().handle().id());
    // Captures copies and not `this`, because the handler runs on engine threads and may overlap
    // with this object's destruction.
    m_client->setStreamHandler(remote.stream.id(), [client = m_client, sink = m_audioSink, identity,
                                                    source](const proto::FfiEvent& event) {
        const auto& streamEvent = event.audio_stream_event();
        // Stream events without a frame have nothing to copy or release.
        if (!streamEvent.has_frame_received()) {
            return;
        }
        const auto& owned = streamEvent.frame_received().frame();
        const auto& info = owned.info();
        AudioFrame frame;
        frame.sampleRate = int(info.sample_rate());
        frame.channels = int(info.num_channels());
        const auto* data =
            reinterpret_cast<const std::int16_t*>(static_cast<std::uintptr_t>(info.data_ptr()));
        // The count covers all channels: 480 samples per channel in mono makes 480 values, in
        // stereo 960. The copy must come before dropHandle(), because the data belongs to the
        // engine's buffer.
        frame.samples.assign(data, data + info.samples_per_channel() * info.num_channels());
        client->dropHandle(owned.handle().id());
        // Loaded once into a local, so the null check and the call use the same pointer even if
        // the sink is changed in between.
        if (RemoteAudioSink* target = sink->load()) {
            target->remoteAudioFrame(identity, source, frame);
        }
    });
}

// The video counterpart of openAudioStream(). Its frames are labelled with the track's sid, where
// audio frames carry the track source.
void LiveKitMediaEngine::openVideoStream(const QString& identity, const QString& sid,
                                         RemoteStream& remote) {
    proto::FfiRequest request;
    auto* stream = request.mutable_new_video_stream();
    stream->set_track_handle(remote.track.id());
    stream->set_type(proto::VIDEO_STREAM_NATIVE);
    stream->set_format(proto::RGBA);
    // Asks for rows without padding. The handler copies the picture as one block and would shear
    // it if rows were longer than width times 4 bytes.
    stream->set_normalize_stride(true);
    const auto response = m_client->request(request);
    if (!response || !response->has_new_video_stream()) {
        qCWarning(lcVoice) << "[voice] remote video stream could not be opened for" << identity;
        return;
    }
    remote.stream = OwnedHandle(m_client, response->new_video_stream().stream().handle().id());
    m_client->setStreamHandler(remote.stream.id(), [client = m_client, sink = m_videoSink, identity,
                                                    sid](const proto::FfiEvent& event) {
        const auto& streamEvent = event.video_stream_event();
        if (!streamEvent.has_frame_received()) {
            return;
        }
        const auto& owned = streamEvent.frame_received().buffer();
        const auto& info = owned.info();
        VideoFrame frame;
        frame.size = QSize(int(info.width()), int(info.height()));
        const auto* data =
            reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(info.data_ptr()));
        // RGBA takes 4 bytes a pixel, so 1280 by 720 copies 3,686,400 bytes. The cast comes first
        // so that the product is computed in std::size_t. As with audio, the engine's buffer is
        // released only after the copy.
        frame.rgba.assign(data, data + std::size_t(info.width()) * info.height() * 4);
        client->dropHandle(owned.handle().id());
        if (RemoteVideoSink* target = sink->load()) {
            target->remoteVideoFrame(identity, sid, frame);
        }
    });
}

// Shared by the destructor, disconnectFromRoom() and the engine's own disconnect event. It emits
// nothing and does no harm when repeated, since empty containers and handles are simply cleared
// again.
void LiveKitMediaEngine::clearRoom() {
    for (const auto& [sid, remote] : m_remoteStreams) {
        if (remote.stream) {
            // Handlers are removed while the stream handles still exist, since their ids are the
            // keys. Clearing the map first would leave the handlers registered in the client.
            m_client->removeStreamHandler(remote.stream.id());
        }
    }
    m_remoteStreams.clear();
    m_remotePublications.clear();
    m_localTracks.clear();
    m_participants.clear();
    m_localParticipant.reset();
    m_localIdentity.clear();
    // The room handle goes last, after the handles obtained through it. When called from
    // disconnectFromRoom() it has already been moved out, and that coroutine holds it until the
    // engine confirms.
    m_room.reset();
}

} // namespace parlevo::voice
