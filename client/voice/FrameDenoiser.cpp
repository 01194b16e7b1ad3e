/*
 * Scales a frame for RNNoise, denoises it and scales it back, all in the caller's buffer; a
 * failure returns before the scaling back.
 */
#include "client/voice/FrameDenoiser.h"

#include "client/voice/Rnnoise.h"

#include <algorithm>

namespace parlevo::voice {

bool denoiseFrame(Rnnoise& rnnoise, FrameSamples& frame) {
    for (float& sample : frame) {
        sample = std::clamp(sample * 32768.0f, -32768.0f, 32767.0f);
    }
    if (!rnnoise.processFrame(frame)) {
        return false;
    }
    for (float& sample : frame) {
        sample = std::clamp(sample / 32768.0f, -1.0f, 1.0f);
    }
    return true;
}

} // namespace parlevo::voice
