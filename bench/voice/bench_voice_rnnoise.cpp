// RNNoise per-frame cost and real-time factor of our wasm2c build, next to
// the same rnnoise.wasm run by Node (V8) in the same run.
#include "client/voice/FrameMessages.h"
#include "client/voice/Rnnoise.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <time.h>
#include <vector>

using namespace parlevo::voice;

namespace {

constexpr int Frames = 3000;
// A frame is 480 samples, 10 ms at RNNoise's 48 kHz. The first 200 of the 3,000 frames are
// processed but not timed, which leaves 2,800 measurements.
constexpr int WarmUp = 200;

struct Figures {
    double meanUs = 0;
    double p99Us = 0;
    double cpuUs = 0; // CPU time per frame, unaffected by other processes
};

// Counts the calling thread only, so it has to be read on the thread that runs processFrame().
double threadCpuUs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// The same deterministic input as the V8 script: a tone in noise.
std::vector<float> input() {
    std::vector<float> samples(std::size_t(480) * Frames);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The mask keeps 31 bits, so dividing by 0x7fffffff gives 0 to 1 and the noise stays
        // within 1,500 of zero. The samples are floats on the 16-bit scale, which is what RNNoise
        // expects, not -1 to 1.
        seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
        samples[i] =
            float(8000 * std::sin(double(i) * 0.0314) + 3000 * (double(seed) / 0x7fffffff - 0.5));
    }
    return samples;
}

// Times each processFrame() call by the wall clock for the mean and p99, and takes CPU time once
// across all the counted frames. Ends the process with status 1 when RNNoise cannot be created.
Figures ours() {
    auto rnnoise = Rnnoise::create();
    if (!rnnoise) {
        std::fprintf(stderr, "RNNoise could not be created\n");
        std::exit(1);
    }
    const auto samples = input();
    std::vector<double> times;
    FrameSamples frame;
    double cpuStart = 0;
    for (int f = 0; f < Frames; ++f) {
        // Read before the first counted frame, so the CPU figure covers the same 2,800 frames as
        // the timings. Unlike them it also includes the copying and clock reads of the loop.
        if (f == WarmUp) {
            cpuStart = threadCpuUs();
        }
        // Outside the timed span, so filling the frame does not count towards its wall time.
        std::copy_n(samples.begin() + f * 480, 480, frame.begin());
        const auto start = std::chrono::steady_clock::now();
        rnnoise->processFrame(frame);
        const auto end = std::chrono::steady_clock::now();
        if (f >= WarmUp) {
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    const double cpu = (threadCpuUs() - cpuStart) / double(Frames - WarmUp);
    std::sort(times.begin(), times.end());
    // The p99 needs the sorted order: of 2,800 timings it takes index 2,772, which leaves 27 above
    // it.
    return {std::accumulate(times.begin(), times.end(), 0.0) / double(times.size()),
            times[std::size_t(double(times.size()) * 0.99)], cpu};
}

// Gives no value when Node is not found, exits with an error or takes longer than two minutes.
// main() then reports our figures alone.
std::optional<Figures> v8() {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(node, {QStringLiteral(PARLEVO_BENCH_V8_SCRIPT),
                         QStringLiteral(PARLEVO_RNNOISE_WASM), QString::number(Frames)});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    Figures figures;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const auto parts = line.split(' ');
        // Picks up lines such as "mean_us 50.0" and skips others. cpuUs stays 0 here, and main()
        // does not print it for V8.
        if (parts.size() == 2 && parts[0] == "mean_us") {
            figures.meanUs = parts[1].toDouble();
        } else if (parts.size() == 2 && parts[0] == "p99_us") {
            figures.p99Us = parts[1].toDouble();
        }
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Figures native = ours();
    // A frame lasts 10,000 us, so a mean of 50 us is a real-time factor of 200.
    std::printf("rnnoise wasm2c: mean %.1f us/frame, p99 %.1f us, real-time factor %.0fx "
                "(CPU time %.1f us/frame, %.0fx)\n",
                native.meanUs, native.p99Us, 10000.0 / native.meanUs, native.cpuUs,
                10000.0 / native.cpuUs);
    // Node starts only after ours() has returned, so the two runs do not compete for the
    // processor.
    if (const auto reference = v8()) {
        std::printf("rnnoise V8:     mean %.1f us/frame, p99 %.1f us, real-time factor %.0fx\n",
                    reference->meanUs, reference->p99Us, 10000.0 / reference->meanUs);
        std::printf("wasm2c / V8 time ratio: %.2f (target <= 1.00)\n",
                    native.meanUs / reference->meanUs);
    } else {
        std::printf("rnnoise V8: node not available, no reference\n");
    }
    return 0;
}
