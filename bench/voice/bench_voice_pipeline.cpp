// The microphone pipeline in real time: capture blocks -> noise-suppression
// callback (RNNoise on its worker thread) -> the engine's native audio source.
// Reports the latency it adds, measured on clicks, and the CPU it uses.
#include "client/voice/CapturePath.h"
#include "client/voice/MediaSources.h"
#include "client/voice/NoiseSuppressionGraph.h"
#include "client/voice/livekit/LiveKitMediaEngine.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace parlevo::voice;

namespace {

constexpr int Rate = 48000;
// A block length the audio system might choose: not a divisor of 480.
constexpr int Block = 441;
constexpr int Seconds = 6;
// The input is 288,000 samples long and its first half second has no click, so it holds eleven
// clicks, at samples 24,000 to 264,000.
constexpr int ClickEvery = Rate / 2;

// Keeps what reaches the published source, and passes it on to the engine.
class TappedSource : public AudioSource {
public:
    // The engine may be null: frames are then only recorded, and captureFrame() reports success.
    explicit TappedSource(std::shared_ptr<AudioSource> engine)
        : m_engine(std::move(engine)) {}
    int sampleRate() const override { return Rate; }
    int channels() const override { return 1; }
    bool captureFrame(std::span<const std::int16_t> samples) override {
        {
            // Lets samples() run on another thread than the one delivering frames. The lock is
            // released before the engine is called, so a slow engine does not hold up a reader.
            std::lock_guard lock(m_lock);
            m_samples.insert(m_samples.end(), samples.begin(), samples.end());
        }
        return !m_engine || m_engine->captureFrame(samples);
    }
    std::vector<std::int16_t> samples() {
        // Hands out a copy, so the caller can go through it without the lock.
        std::lock_guard lock(m_lock);
        return m_samples;
    }

private:
    std::shared_ptr<AudioSource> m_engine;
    std::mutex m_lock;
    std::vector<std::int16_t> m_samples;
};

// User plus system time of the whole process, so work done on other threads, such as the
// suppression worker, counts too.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Clicks: a 5 ms voiced burst (harmonics of 200 Hz) with a sharp onset,
// something RNNoise lets through, on a faint noise floor.
std::vector<float> clicks() {
    std::vector<float> samples(std::size_t(Rate) * Seconds);
    std::uint32_t seed = 3;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The unsigned product wraps by design, and the fixed seed gives the same noise in each
        // run. The top 24 bits become a value in [0, 1), so the floor stays within 0.0005 of zero,
        // far below the 0.1 at which main() detects a click.
        seed = seed * 1664525u + 1013904223u;
        samples[i] = 0.001f * (float(seed >> 8) / float(1 << 24) - 0.5f);
        const std::size_t phase = i % ClickEvery;
        if (i >= std::size_t(ClickEvery) && phase < 240) {
            float burst = 0;
            for (int k = 1; k <= 8; ++k) {
                burst += std::sin(2 * 3.14159265f * 200.0f * float(k * phase) / Rate) / float(k);
            }
            samples[i] += 0.3f * burst;
        }
    }
    return samples;
}

// Index of the first sample at or after `from` whose magnitude passes `level`.
std::ptrdiff_t onset(std::span<const float> samples, std::size_t from, float level) {
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (std::abs(samples[i]) >= level) {
            return std::ptrdiff_t(i);
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LiveKitMediaEngine engine;
    auto tapped = std::make_shared<TappedSource>(
        engine.isAvailable() ? engine.createAudioSource(Rate, 1) : nullptr);
    if (!engine.isAvailable()) {
        std::printf("engine unavailable (%s): source not fed to the engine\n",
                    qPrintable(engine.unavailableReason()));
    }
    QString error;
    auto graph = NoiseSuppressionGraph::create(&error);
    if (!graph) {
        std::fprintf(stderr, "graph: %s\n", qPrintable(error));
        return 1;
    }
    CapturePath path;
    path.setSource(tapped);
    path.setNoiseSuppression(&graph->callback());

    // Built before the clocks are read, so making the input does not count as pipeline CPU.
    const auto input = clicks();
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    // Only whole blocks are sent: 653 of them, 287,973 samples, which leaves out the last 27.
    for (std::size_t at = 0; at + Block <= input.size(); at += Block) {
        // Each deadline follows from the previous deadline, not from the current time, so the time
        // spent in process() does not add up to a slower feed. Integer division makes a block
        // 9,187 us.
        next += std::chrono::microseconds(1000000LL * Block / Rate);
        path.process(std::span(input).subspan(at, Block));
        std::this_thread::sleep_until(next);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuBefore;

    const auto pcm = tapped->samples();
    std::vector<float> output(pcm.size());
    // Brings the output back to the scale of the input, so the same onset level fits both.
    std::transform(pcm.begin(), pcm.end(), output.begin(),
                   [](std::int16_t s) { return float(s) / 32768.0f; });
    std::vector<double> latenciesMs;
    // A click counts only if a full period of output follows it. The one at 264,000 would need
    // 288,000 samples, more than were fed.
    for (std::size_t click = ClickEvery; click + ClickEvery <= output.size(); click += ClickEvery) {
        // The burst rises from zero and passes 0.1 two samples after the click. Measuring from the
        // input's own onset keeps that rise out of the latency.
        const auto in = onset(input, click, 0.1f);
        const auto out = onset(output, click, 0.1f);
        // onset() searches to the end of the output, so without the upper bound a suppressed click
        // would be paired with a later one. An output onset 1,440 samples after the input's gives
        // 30 ms.
        if (in >= 0 && out >= 0 && out < std::ptrdiff_t(click + ClickEvery)) {
            latenciesMs.push_back(double(out - in) * 1000.0 / Rate);
        }
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const double block = 1000.0 * Block / Rate;
    if (latenciesMs.empty()) {
        std::printf("latency: no click came through\n");
    } else {
        std::printf("added latency on clicks: min %.1f ms, max %.1f ms over %zu clicks "
                    "(target <= 30 ms + one %.1f ms block = %.1f ms)\n",
                    latenciesMs.front(), latenciesMs.back(), latenciesMs.size(), block,
                    30.0 + block);
    }
    std::printf("CPU of capture -> RNNoise -> source at 48 kHz: %.2f %% of one core "
                "(%.2f s CPU over %.2f s; target < 5 %%)\n",
                100.0 * cpu / wall, cpu, wall);
    // The path was given the address of the graph's callback, so it is detached while the graph
    // still exists.
    path.setNoiseSuppression(nullptr);
    return 0;
}
