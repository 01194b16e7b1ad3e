#include "client/voice/Rnnoise.h"

#include "RnnoiseModule.h"
#include "client/voice/VoiceLog.h"

namespace parlevo::voice {

static_assert(Rnnoise::FrameSize == PARLEVO_RNNOISE_FRAME_SIZE);

std::unique_ptr<Rnnoise> Rnnoise::create() {
    ParlevoRnnoise* module = parlevo_rnnoise_create();
    if (!module) {
        return nullptr;
    }
    return std::unique_ptr<Rnnoise>(new Rnnoise(module));
}

Rnnoise::Rnnoise(ParlevoRnnoise* module)
    : m_module(module) {}

Rnnoise::~Rnnoise() {
    parlevo_rnnoise_destroy(m_module);
}

bool Rnnoise::processFrame(std::span<float> frame) {
    if (frame.size() != FrameSize) {
        qCWarning(lcRnnoise) << "[RNNoise] frame of" << frame.size() << "samples rejected";
        return false;
    }
    const int trap = parlevo_rnnoise_process(m_module, frame.data());
    if (trap != 0) {
        // Frames come a hundred a second and a module that traps once tends
        // to go on trapping: one line says it.
        if (!m_trapReported) {
            m_trapReported = true;
            qCWarning(lcRnnoise) << "[RNNoise] module trapped:" << trap
                                 << "(frames it cannot clean play raw)";
        }
        return false;
    }
    return true;
}

} // namespace parlevo::voice
