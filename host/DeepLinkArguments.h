#pragma once

#include <QString>
#include <QStringList>

namespace parlevo::host {

// The arguments after the program path that are links of `scheme` (the
// scheme compared without regard to case), in order. The desktop entry
// passes the clicked link as one argument.
QStringList deepLinkArguments(const QStringList& arguments, const QString& scheme);

} // namespace parlevo::host
