/*
 * Measures the RNNoise denoiser on synthesized speech and noise that are prepared once, before the
 * tests. The measuring tests cut this material into frames, pass them in order through a denoiser
 * instance and compare energies or exact bits. An instance carries state from frame to frame, so
 * separate runs use separate instances.
 */
#include "RnnoiseModule.h"
#include "TestSpeech.h"
#include "client/voice/FrameDenoiser.h"
#include "client/voice/Rnnoise.h"

#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace parlevo::voice;
using namespace parlevo::voice::testing;

namespace {

constexpr int Rate = 48000;
// Length of the stretch without speech at each end: 1.5 seconds, or 72000 samples. The tests use
// it to tell noise alone from speech.
constexpr double PadSeconds = 1.5;

// Everything through the processing side frame by frame, as the pipeline does.
std::vector<float> denoise(const std::vector<float>& input) {
    // A new instance for each call, so nothing learned from earlier input affects the result. An
    // empty vector means that creation or one of the frames failed, which callers check first.
    auto rnnoise = Rnnoise::create();
    std::vector<float> output;
    if (!rnnoise) {
        return output;
    }
    FrameSamples frame;
    // A last piece shorter than a frame is dropped, so the output can be shorter than the input:
    // with frames of 480, 1000 samples give 960. Callers therefore count back from the size of the
    // output.
    for (std::size_t at = 0; at + NoiseFrameSize <= input.size(); at += NoiseFrameSize) {
        std::copy_n(input.begin() + qsizetype(at), NoiseFrameSize, frame.begin());
        if (!denoiseFrame(*rnnoise, frame)) {
            return {};
        }
        output.insert(output.end(), frame.begin(), frame.end());
    }
    return output;
}

// Covers from up to but not including to, cut off at the end of the samples.
double energy(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        sum += double(samples[i]) * samples[i];
    }
    return sum;
}

// For ratios of energy, not amplitude: a ratio of 100 gives 20 dB.
double decibels(double ratio) {
    return 10.0 * std::log10(ratio);
}

} // namespace

// The speech and noise are filled in by initTestCase and only read afterwards, so the tests do not
// depend on each other.
class TestRnnoise : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests and skips them all if a check in here fails.
    void initTestCase() {
        m_speech = speech(QStringLiteral("The quick brown fox jumps over the lazy dog. Voice "
                                         "rooms should sound clear even when the fan is loud."),
                          PadSeconds);
        // The two pads take three of these four seconds, so more than one second of speech is
        // certain.
        QVERIFY2(m_speech.size() > std::size_t(4 * Rate),
                 "espeak-ng and sox come with tools/setup");
        // A steady fan-like hiss over the whole stretch.
        m_noise = pinkNoise(m_speech.size(), 0.05);
        // The two are added sample by sample under one index, so their lengths must match.
        QCOMPARE(m_noise.size(), m_speech.size());
    }

    void noiseOnlyStretchesLoseTwentyDecibels() {
        std::vector<float> noisy(m_speech.size());
        for (std::size_t i = 0; i < noisy.size(); ++i) {
            noisy[i] = m_speech[i] + m_noise[i];
        }
        const std::vector<float> cleaned = denoise(noisy);
        QVERIFY(!cleaned.empty());
        // The leading and trailing stretches, after half a second to settle.
        const auto pad = std::size_t(PadSeconds * Rate);
        const auto settle = std::size_t(Rate / 2);
        // The trailing pad without its first half second. It starts 72000 - 24000 = 48000 samples
        // before the end, so it is as long as the leading stretch from 24000 to 72000.
        const std::size_t tail = cleaned.size() - pad + settle;
        // Both sums use positions taken from the cleaned signal, so they cover the same samples
        // before and after.
        const double before = energy(noisy, settle, pad) + energy(noisy, tail, cleaned.size());
        const double after = energy(cleaned, settle, pad) + energy(cleaned, tail, cleaned.size());
        // The floor avoids a division by zero if the output is completely silent. The 20 dB asked
        // for below means a hundredth of the energy.
        const double loss = decibels(before / std::max(after, 1e-12));
        qInfo("noise-only stretches: %.1f dB quieter", loss);
        QVERIFY2(loss >= 20.0, qPrintable(QString::number(loss)));
    }

    void cleanSpeechKeepsItsEnergy() {
        const std::vector<float> cleaned = denoise(m_speech);
        QVERIFY(!cleaned.empty());
        const auto pad = std::size_t(PadSeconds * Rate);
        // Only the part between the pads is compared. The 3 dB allowed either way is about a
        // factor of two in energy.
        const std::size_t end = cleaned.size() - pad;
        const double change = decibels(energy(cleaned, pad, end) / energy(m_speech, pad, end));
        qInfo("clean speech energy change: %+.2f dB", change);
        QVERIFY2(std::abs(change) <= 3.0, qPrintable(QString::number(change)));
    }

    // The native kernels must round exactly as the module does: speech in
    // noise through one instance of each, compared bit for bit.
    void nativeKernelsMatchTheTranslation() {
        auto native = Rnnoise::create();
        auto translated = Rnnoise::create();
        QVERIFY(native && translated);
        // The kernel switch is global, and a failing check returns from the test early; the guard
        // puts the switch back in that case too.
        const auto reset = qScopeGuard([] { parlevo_rnnoise_use_translated_kernels(0); });
        FrameSamples a;
        FrameSamples b;
        int voiced = 0;
        for (std::size_t at = 0; at + NoiseFrameSize <= m_speech.size(); at += NoiseFrameSize) {
            for (std::size_t i = 0; i < a.size(); ++i) {
                a[i] = m_speech[at + i] + m_noise[at + i];
            }
            b = a;
            // Set before each run because the two instances take turns within the loop. Each sees
            // every frame in the same order, so their states stay comparable.
            parlevo_rnnoise_use_translated_kernels(0);
            QVERIFY(denoiseFrame(*native, a));
            parlevo_rnnoise_use_translated_kernels(1);
            QVERIFY(denoiseFrame(*translated, b));
            QVERIFY2(std::memcmp(a.data(), b.data(), sizeof a) == 0,
                     qPrintable(QStringLiteral("frame at sample %1").arg(at)));
            // Counts frames that still have a sample above 0.05 after cleaning.
            voiced += std::any_of(a.begin(), a.end(), [](float s) { return std::abs(s) > 0.05f; });
        }
        // Not a trivially silent comparison.
        QVERIFY(voiced > 50);
    }

    void rejectsFramesOfOtherLengths() {
        auto rnnoise = Rnnoise::create();
        QVERIFY(rnnoise);
        // One sample short of a frame. The frame must be refused, and the value checked afterwards
        // shows that its first sample was left alone.
        std::vector<float> frame(479, 100.0f);
        QVERIFY(!rnnoise->processFrame(frame));
        QCOMPARE(frame.front(), 100.0f);
    }

private:
    std::vector<float> m_speech;
    std::vector<float> m_noise;
};

QTEST_GUILESS_MAIN(TestRnnoise)
#include "tst_voice_rnnoise.moc"
