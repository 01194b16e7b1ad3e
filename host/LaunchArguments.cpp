/*
 * Decides by plain string equality whether a launch asked to start without showing its window.
 */
#include "host/LaunchArguments.h"

namespace parlevo::host {

bool startsHidden(const QStringList& arguments, const QString& hiddenArgument) {
    for (const QString& argument : arguments) {
        if (argument == hiddenArgument) {
            return true;
        }
    }
    return false;
}

} // namespace parlevo::host
