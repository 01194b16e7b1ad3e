/*
 * Defines the lcChat logging category, which filter rules address as "parlevo.chat".
 */
#include "client/chat/ChatLog.h"

Q_LOGGING_CATEGORY(lcChat, "parlevo.chat")
