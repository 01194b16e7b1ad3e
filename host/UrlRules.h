#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace parlevo::host {

// Parses an absolute URL the way a browser's address parser does for the
// addresses we accept: surrounding spaces and control characters are
// dropped, tabs and line breaks removed, spaces in the path percent-encoded,
// scheme and host lower-cased. Relative references and special-scheme URLs
// without a host are refused.
std::optional<QUrl> parseAbsoluteUrl(const QString& input);

// True for exactly the schemes http and https (after parsing).
bool isHttpUrl(const QUrl& url);

// The parser's serialisation: what is handed to the system opener.
QString serializeUrl(const QUrl& url);

} // namespace parlevo::host
