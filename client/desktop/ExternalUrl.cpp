/*
 * Decides which link texts may be opened as web addresses and derives the short host name shown
 * for them.
 */
#include "client/desktop/ExternalUrl.h"

namespace parlevo::desktop {

std::optional<QUrl> parseOpenableUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    // QUrl lower-cases the scheme, so "HTTPS" passes too.
    if (url.scheme() != u"http" && url.scheme() != u"https") {
        return std::nullopt;
    }
    // "https:foo" parses, but a browser refuses a web address without a host.
    if (url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QString> displayHost(const QUrl& url) {
    // The encoded form gives an international host name in its ASCII spelling.
    QString host = url.host(QUrl::FullyEncoded);
    if (host.startsWith(QLatin1StringView("www."), Qt::CaseInsensitive)) {
        host.remove(0, 4);
    }
    if (host.isEmpty()) {
        return std::nullopt;
    }
    return host;
}

} // namespace parlevo::desktop
