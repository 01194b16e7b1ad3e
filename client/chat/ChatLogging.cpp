/*
 * Defines the lcChat category that InviteOpener.cpp logs its warnings to.
 */
#include "client/chat/ChatLogging.h"

Q_LOGGING_CATEGORY(lcChat, "parlevo.chat")
