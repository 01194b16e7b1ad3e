#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace parlevo::desktop {

// An absolute http or https address with a host, read the way a browser's
// address parser reads it (surrounding spaces dropped); nothing otherwise.
std::optional<QUrl> parseOpenableUrl(const QString& text);

// The host name as shown to the user before leaving the application: ASCII
// (punycode) so that look-alike letters cannot pass for a known site, and
// without a leading "www." label. Nothing when the address has no host.
std::optional<QString> displayHost(const QUrl& url);

} // namespace parlevo::desktop
