/*
 * Defines separate logging categories for voice and RNNoise, so each can be filtered by itself.
 */
#include "client/voice/VoiceLog.h"

Q_LOGGING_CATEGORY(lcVoice, "parlevo.voice")
Q_LOGGING_CATEGORY(lcRnnoise, "parlevo.voice.rnnoise")
