#pragma once

#include <memory>
#include <span>

struct ParlevoRnnoise;

namespace parlevo::voice {

// One RNNoise module instance with its denoise state: created, fed 480-sample
// frames in the 16-bit range, destroyed with the object.
class Rnnoise {
public:
    static constexpr int FrameSize = 480;

    // Nothing when the module cannot be instantiated.
    static std::unique_ptr<Rnnoise> create();
    ~Rnnoise();
    Rnnoise(const Rnnoise&) = delete;
    Rnnoise& operator=(const Rnnoise&) = delete;

    // Denoises one frame in place. False (frame untouched) for any length
    // other than FrameSize or when the module traps.
    bool processFrame(std::span<float> frame);

private:
    explicit Rnnoise(ParlevoRnnoise* module);
    ParlevoRnnoise* m_module;
    bool m_trapReported = false;
};

} // namespace parlevo::voice
