#pragma once

#include "client/voice/FrameMessages.h"

namespace parlevo::voice {

class Rnnoise;

// The processing side's work on one frame in -1..1: into the 16-bit range
// RNNoise expects (clamped), denoised in place, back into -1..1 (clamped).
// False when RNNoise fails; the frame is then unusable.
bool denoiseFrame(Rnnoise& rnnoise, FrameSamples& frame);

} // namespace parlevo::voice
