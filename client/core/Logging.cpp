#include "client/core/Logging.h"

Q_LOGGING_CATEGORY(lcApi, "parlevo.core.api")
Q_LOGGING_CATEGORY(lcSession, "parlevo.core.session")
Q_LOGGING_CATEGORY(lcSettings, "parlevo.core.settings")
Q_LOGGING_CATEGORY(lcI18n, "parlevo.core.i18n")
Q_LOGGING_CATEGORY(lcHub, "parlevo.core.hub", QtWarningMsg)
// One line per event at debug level: off unless QT_LOGGING_RULES asks for it.
Q_LOGGING_CATEGORY(lcHubEvents, "parlevo.core.hub.events", QtInfoMsg)
