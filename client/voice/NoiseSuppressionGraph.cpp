/*
 * Builds a noise-suppression graph step by step: the RNNoise module, a channel with a valid wake
 * descriptor, then the processor, which is moved to its own thread and started there by a queued
 * call. If the module or the channel fails, the caller gets null and a reason. Destruction ends
 * the worker thread first.
 */
#include "client/voice/NoiseSuppressionGraph.h"

#include "client/voice/FrameDenoiser.h"
#include "client/voice/FrameProcessor.h"
#include "client/voice/Rnnoise.h"

namespace parlevo::voice {

NoiseSuppressionGraph::NoiseSuppressionGraph() = default;

std::unique_ptr<NoiseSuppressionGraph> NoiseSuppressionGraph::create(QString* error) {
    auto rnnoise = Rnnoise::create();
    if (!rnnoise) {
        *error = QStringLiteral("RNNoise module could not be instantiated");
        return nullptr;
    }
    if (std::unique_ptr<NoiseSuppressionGraph> graph(new NoiseSuppressionGraph);
        graph->m_channel.wakeDescriptor() >= 0) {
        graph->m_thread.setObjectName(QStringLiteral("RNNoise"));
        graph->m_processor = new FrameProcessor(
            graph->m_channel, [rnnoise = std::shared_ptr<Rnnoise>(std::move(rnnoise))](
                                  FrameSamples& frame) { return denoiseFrame(*rnnoise, frame); });
        graph->m_processor->moveToThread(&graph->m_thread);
        // The processor lives on the worker thread, so it is deleted there when the thread
        // finishes.
        QObject::connect(&graph->m_thread, &QThread::finished, graph->m_processor,
                         &QObject::deleteLater);
        graph->m_thread.start();
        QMetaObject::invokeMethod(graph->m_processor, &FrameProcessor::start, Qt::QueuedConnection);
        // The processing side switches the callback on once the graph stands.
        graph->m_channel.postToCallback(ToggleMessage{true});
        return graph;
    }
    *error = QStringLiteral("frame channel could not be opened");
    return nullptr;
}

NoiseSuppressionGraph::~NoiseSuppressionGraph() {
    m_thread.quit();
    // The processor holds a reference to m_channel, so the thread must be over before the members
    // are destroyed.
    m_thread.wait();
}

} // namespace parlevo::voice
