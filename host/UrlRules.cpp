/*
 * Builds a normalised absolute QUrl from loose text, tests it for the web schemes and writes it
 * out in encoded form. The scheme tests compare against lower-case names and so depend on QUrl
 * lower-casing the scheme while parsing.
 */
#include "host/UrlRules.h"

namespace parlevo::host {

namespace {

bool isC0OrSpace(QChar c) {
    return c.unicode() <= 0x20;
}

bool isSpecialScheme(const QString& scheme) {
    return scheme == u"http" || scheme == u"https" || scheme == u"ws" || scheme == u"wss" ||
           scheme == u"ftp" || scheme == u"file";
}

} // namespace

std::optional<QUrl> parseAbsoluteUrl(const QString& input) {
    qsizetype begin = 0;
    qsizetype end = input.size();
    while (begin < end && isC0OrSpace(input[begin])) {
        ++begin;
    }
    while (end > begin && isC0OrSpace(input[end - 1])) {
        --end;
    }
    QString text = input.mid(begin, end - begin);
    text.remove(u'\t');
    text.remove(u'\n');
    text.remove(u'\r');
    if (text.isEmpty()) {
        return std::nullopt;
    }

    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    if (isSpecialScheme(url.scheme()) && url.scheme() != u"file" && url.host().isEmpty()) {
        return std::nullopt;
    }
    if ((url.scheme() == u"http" || url.scheme() == u"https") && url.path().isEmpty()) {
        url.setPath(QStringLiteral("/"));
    }
    return url;
}

bool isHttpUrl(const QUrl& url) {
    return url.scheme() == u"http" || url.scheme() == u"https";
}

QString serializeUrl(const QUrl& url) {
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
}

} // namespace parlevo::host
