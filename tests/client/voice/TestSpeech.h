#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace parlevo::voice::testing {

// Real sound for the audio tests, made by the Debian tools that tools/setup
// installs: speech from espeak-ng and noise from sox, as 48 kHz mono floats.
// Empty when a tool is missing or fails.
std::vector<float> speech(const QString& text, double padSeconds);
std::vector<float> pinkNoise(std::size_t samples, double amplitude);

} // namespace parlevo::voice::testing
