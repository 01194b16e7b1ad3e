/*
 * Declares the stateless conversions between engine schema values and the client's media types,
 * with overloads chosen by argument type.
 */
#pragma once

#include "client/voice/MediaTypes.h"
#include "livekit_ffi.pb.h"

namespace parlevo::voice {

// Engine schema values into the engine-neutral types of MediaEngine.
TrackSource fromProto(livekit::proto::TrackSource source);
// The one conversion towards the engine; Unknown becomes SOURCE_UNKNOWN.
livekit::proto::TrackSource toProto(TrackSource source);
TrackKind fromProto(livekit::proto::TrackKind kind);
ConnectionQuality fromProto(livekit::proto::ConnectionQuality quality);
ConnectionState fromProto(livekit::proto::ConnectionState state);
TrackInfo fromProto(const livekit::proto::TrackPublicationInfo& publication);
QString disconnectReasonText(livekit::proto::DisconnectReason reason);

} // namespace parlevo::voice
