/*
 * Makes test sound by running command line tools in a temporary directory and reading the result
 * back. Speech passes through two files, a WAV and then headerless samples, while noise needs only
 * the second. The result is copied into a vector before the directory is deleted on return.
 */
#include "TestSpeech.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace parlevo::voice::testing {

namespace {

// sox applies these to the file name that follows, so they must stand directly before the output
// path. readRaw depends on the 32-bit floats chosen here.
const QStringList RawFloat = {QStringLiteral("-t"), QStringLiteral("raw"),
                              QStringLiteral("-e"), QStringLiteral("floating-point"),
                              QStringLiteral("-b"), QStringLiteral("32"),
                              QStringLiteral("-r"), QStringLiteral("48000"),
                              QStringLiteral("-c"), QStringLiteral("1")};

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start gives false here, as does one still running after 60 seconds.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

std::vector<float> readRaw(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // The division drops an incomplete last sample: 10 bytes give 2 floats.
    std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

} // namespace

std::vector<float> speech(const QString& text, double padSeconds) {
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    const QString raw = dir.filePath(QStringLiteral("speech.raw"));
    // The WAV must exist before sox runs. The gain step sets the peak to -6 dBFS, about 0.5, and
    // then pad adds silence at both ends: 0.5 seconds is 24000 samples each.
    if (!dir.isValid() ||
        !run(QStringLiteral("espeak-ng"),
             {QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-w"), wav, text}) ||
        !run(QStringLiteral("sox"),
             QStringList{wav} + RawFloat +
                 QStringList{raw, QStringLiteral("gain"), QStringLiteral("-n"),
                             QStringLiteral("-6"), QStringLiteral("pad"),
                             QString::number(padSeconds), QString::number(padSeconds)})) {
        return {};
    }
    return readRaw(raw);
}

// The s suffix makes sox count samples, not seconds: 48000 becomes 48000s, one second of noise.
std::vector<float> pinkNoise(std::size_t samples, double amplitude) {
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("noise.raw"));
    // -R: the same noise on every run.
    if (!dir.isValid() ||
        !run(QStringLiteral("sox"),
             QStringList{QStringLiteral("-R"), QStringLiteral("-n")} + RawFloat +
                 QStringList{raw, QStringLiteral("synth"), QString::number(samples) + u's',
                             QStringLiteral("pinknoise"), QStringLiteral("vol"),
                             QString::number(amplitude)})) {
        return {};
    }
    return readRaw(raw);
}

} // namespace parlevo::voice::testing
