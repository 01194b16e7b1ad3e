#pragma once

#include "client/voice/MediaTypes.h"

namespace parlevo::voice {

// The frame scaled down to fit inside `cap` with its aspect ratio kept; a
// frame that already fits comes back unchanged.
VideoFrame fitVideoFrame(const VideoFrame& frame, QSize cap);

} // namespace parlevo::voice
