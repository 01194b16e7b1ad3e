#include "client/desktop/DeepLink.h"

#include <QUrl>

namespace parlevo::desktop {

namespace {

std::optional<QString> nonEmpty(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// Browsers build these links from form-encoded queries, where "+" is a space.
QString formDecode(QString text) {
    text.replace(u'+', u' ');
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// The first value of `name` in an encoded query, decoded.
std::optional<QString> queryValue(const QString& encodedQuery, const QString& name) {
    const auto pairs = QStringView(encodedQuery).split(u'&', Qt::SkipEmptyParts);
    for (const QStringView pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        const QStringView key = equals < 0 ? pair : pair.left(equals);
        if (formDecode(key.toString()) == name) {
            return equals < 0 ? QString() : formDecode(pair.mid(equals + 1).toString());
        }
    }
    return std::nullopt;
}

std::optional<QString> trimmedQueryValue(const QUrl& url, const QString& name) {
    const auto value = queryValue(url.query(QUrl::FullyEncoded), name);
    return value ? nonEmpty(value->trimmed()) : std::nullopt;
}

} // namespace

DeepLinkResult parseDeepLinkUrl(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.scheme() != kDeepLinkScheme) {
        return {};
    }
    const QString host = parsed.host().toLower();
    if (host == u"auth") {
        return {trimmedQueryValue(parsed, QStringLiteral("code")),
                trimmedQueryValue(parsed, QStringLiteral("invite"))};
    }
    if (host == u"invite") {
        // The path stays percent-encoded: the code later becomes part of a
        // request path, where a decoded "/" or "?" would change the request.
        QString code = parsed.path(QUrl::FullyEncoded);
        qsizetype slashes = 0;
        while (slashes < code.size() && code[slashes] == u'/') {
            ++slashes;
        }
        code.remove(0, slashes);
        return {std::nullopt, nonEmpty(code.trimmed())};
    }
    return {};
}

DeepLinkResult parseDeepLink(const QStringList& urls) {
    for (const QString& url : urls) {
        DeepLinkResult result = parseDeepLinkUrl(url);
        if (!result.isEmpty()) {
            return result;
        }
    }
    return {};
}

} // namespace parlevo::desktop
