/*
 * Translates values between the engine's protobuf schema and the client's own media types, so
 * callers of these functions need not switch on schema enums. The functions keep no state. The
 * TrackInfo overload builds on the enum overloads, which C++ picks by argument type. Enum values
 * that a switch does not list fall to a default result instead of failing.
 */
#include "client/voice/livekit/LiveKitConversions.h"

namespace parlevo::voice {

namespace proto = livekit::proto;

TrackSource fromProto(proto::TrackSource source) {
    switch (source) {
    case proto::SOURCE_CAMERA:
        return TrackSource::Camera;
    case proto::SOURCE_MICROPHONE:
        return TrackSource::Microphone;
    case proto::SOURCE_SCREENSHARE:
        return TrackSource::ScreenShare;
    case proto::SOURCE_SCREENSHARE_AUDIO:
        return TrackSource::ScreenShareAudio;
    default:
        return TrackSource::Unknown;
    }
}

// Unknown is spelled out instead of a default label, so a compiler with switch warnings on can
// point at an enumerator added later. The return after the switch then covers it.
proto::TrackSource toProto(TrackSource source) {
    switch (source) {
    case TrackSource::Camera:
        return proto::SOURCE_CAMERA;
    case TrackSource::Microphone:
        return proto::SOURCE_MICROPHONE;
    case TrackSource::ScreenShare:
        return proto::SOURCE_SCREENSHARE;
    case TrackSource::ScreenShareAudio:
        return proto::SOURCE_SCREENSHARE_AUDIO;
    case TrackSource::Unknown:
        break;
    }
    return proto::SOURCE_UNKNOWN;
}

TrackKind fromProto(proto::TrackKind kind) {
    switch (kind) {
    case proto::KIND_AUDIO:
        return TrackKind::Audio;
    case proto::KIND_VIDEO:
        return TrackKind::Video;
    default:
        return TrackKind::Unknown;
    }
}

ConnectionQuality fromProto(proto::ConnectionQuality quality) {
    switch (quality) {
    case proto::QUALITY_EXCELLENT:
        return ConnectionQuality::Excellent;
    case proto::QUALITY_GOOD:
        return ConnectionQuality::Good;
    case proto::QUALITY_POOR:
        return ConnectionQuality::Poor;
    case proto::QUALITY_LOST:
        return ConnectionQuality::Lost;
    default:
        return ConnectionQuality::Unknown;
    }
}

// A state not listed here is reported as Disconnected, since this overload has no separate unknown
// result.
ConnectionState fromProto(proto::ConnectionState state) {
    switch (state) {
    case proto::CONN_CONNECTED:
        return ConnectionState::Connected;
    case proto::CONN_RECONNECTING:
        return ConnectionState::Reconnecting;
    default:
        return ConnectionState::Disconnected;
    }
}

// The values are passed by position, so their order must follow TrackInfo: sid, name, kind,
// source, muted.
TrackInfo fromProto(const proto::TrackPublicationInfo& publication) {
    return {QString::fromStdString(publication.sid()), QString::fromStdString(publication.name()),
            fromProto(publication.kind()), fromProto(publication.source()), publication.muted()};
}

// Uses the schema's own enumerator name in lower case, so the text changes if the schema renames a
// value. Protobuf returns an empty name for a number it does not know.
QString disconnectReasonText(proto::DisconnectReason reason) {
    return QString::fromStdString(proto::DisconnectReason_Name(reason)).toLower();
}

} // namespace parlevo::voice
