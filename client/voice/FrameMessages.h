#pragma once

#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <variant>

namespace parlevo::voice {

inline constexpr int NoiseFrameSize = 480;

using FrameSamples = std::array<float, NoiseFrameSize>;
// A frame buffer changes owner with the message that carries it, so the two
// sides never touch the same samples.
using FrameBuffer = std::unique_ptr<FrameSamples>;

// Callback to processing side: one raw frame, samples in -1..1.
struct ProcessMessage {
    qint64 id = 0;
    FrameBuffer buffer;
};

// Processing side to callback. An id that is not a number is modelled as an
// empty optional.
struct ProcessedMessage {
    std::optional<qint64> id;
    FrameBuffer buffer;
};

struct ToggleMessage {
    bool enabled = true;
};

using CallbackMessage = std::variant<ProcessedMessage, ToggleMessage>;

} // namespace parlevo::voice
