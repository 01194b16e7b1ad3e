#pragma once

#include <QString>
#include <QStringList>

namespace parlevo::host {

// The process arguments (program path included) are scanned in order; the
// first argument exactly equal to `hiddenArgument` means "start hidden" and
// ends the scan. Case and the number of dashes matter.
bool startsHidden(const QStringList& arguments, const QString& hiddenArgument);

} // namespace parlevo::host
