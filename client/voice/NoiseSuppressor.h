#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace parlevo::voice {

class CapturePath;
class NoiseSuppressionGraph;

// Starts and stops the one noise-suppression graph of a capture path. When
// suppression is off or the graph cannot start, the path carries the raw
// microphone (bypass): the user is heard, only without suppression.
class NoiseSuppressor {
public:
    using GraphFactory = std::function<std::unique_ptr<NoiseSuppressionGraph>(QString* error)>;

    explicit NoiseSuppressor(CapturePath& path, GraphFactory factory = {});
    ~NoiseSuppressor();

    // True when cleaned audio now flows; false for the bypass.
    bool startNoiseSuppression(bool noiseSuppressionEnabled);
    void stopNoiseSuppression();
    bool isActive() const { return m_graph != nullptr; }

private:
    CapturePath& m_path;
    GraphFactory m_factory;
    std::unique_ptr<NoiseSuppressionGraph> m_graph;
};

} // namespace parlevo::voice
