/*
 * Defines the "parlevo.host" logging category behind the name lcHost.
 */
#include "host/HostLog.h"

namespace parlevo::host {
Q_LOGGING_CATEGORY(lcHost, "parlevo.host")
}
