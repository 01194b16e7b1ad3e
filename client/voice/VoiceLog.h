#pragma once

#include <QLoggingCategory>

// Lines carry the "[voice]" or "[RNNoise]" tag whichever category is on.
Q_DECLARE_LOGGING_CATEGORY(lcVoice)
Q_DECLARE_LOGGING_CATEGORY(lcRnnoise)
