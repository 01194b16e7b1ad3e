#include "client/voice/NoiseSuppressor.h"

#include "client/voice/CapturePath.h"
#include "client/voice/NoiseSuppressionGraph.h"
#include "client/voice/VoiceLog.h"

namespace parlevo::voice {

NoiseSuppressor::NoiseSuppressor(CapturePath& path, GraphFactory factory)
    : m_path(path)
    , m_factory(factory ? std::move(factory) : GraphFactory(&NoiseSuppressionGraph::create)) {}

NoiseSuppressor::~NoiseSuppressor() {
    stopNoiseSuppression();
}

bool NoiseSuppressor::startNoiseSuppression(bool noiseSuppressionEnabled) {
    // At most one graph, and none at all while suppression is off: a graph
    // left attached would go on cleaning the microphone.
    stopNoiseSuppression();
    if (!noiseSuppressionEnabled) {
        return false;
    }
    QString error;
    m_graph = m_factory(&error);
    if (!m_graph) {
        qCWarning(lcRnnoise).noquote() << "[RNNoise] AudioWorklet başlatılamadı, bypass:" << error;
        stopNoiseSuppression();
        return false;
    }
    m_path.setNoiseSuppression(&m_graph->callback());
    return true;
}

void NoiseSuppressor::stopNoiseSuppression() {
    // The capture path lets go of the callback before the graph goes.
    m_path.setNoiseSuppression(nullptr);
    m_graph.reset();
}

} // namespace parlevo::voice
