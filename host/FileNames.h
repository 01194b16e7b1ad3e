#pragma once

#include <QByteArray>
#include <QString>

namespace parlevo::host {

// The name suggested in the save dialog for a downloaded attachment: no
// path separators, control characters or reserved device names, never empty.
QString sanitizeFileName(const QString& fileName);

// A chosen path as text; bytes that are not valid UTF-8 become U+FFFD.
QString targetPathToString(const QByteArray& nativePath);

} // namespace parlevo::host
