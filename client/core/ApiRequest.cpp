/*
 * Fills in a request's query and body and turns the request into a URL. Escaping happens at two
 * points: identifiers while the path is put together, query names and values only when the URL is
 * built.
 */
#include "client/core/ApiRequest.h"

#include "client/core/ApiError.h"

namespace parlevo::core {

ApiRequest& ApiRequest::withQuery(const QString& name, const std::optional<QString>& value) {
    // A present but empty string still counts as a value and goes out as `name=`.
    if (value)
        query.append({name, *value});
    return *this;
}

ApiRequest& ApiRequest::withBody(QJsonValue value) {
    body = std::move(value);
    return *this;
}

QString pathSegment(const QString& identifier) {
    // Percent-encoding leaves dots as they are, so these two would otherwise act as path steps.
    if (identifier.isEmpty() || identifier == u"." || identifier == u"..")
        throw ApiError::local(QStringLiteral("client.identifier_invalid"));
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

QUrl buildUrl(const QUrl& restBase, const ApiRequest& request) {
    QString text = restBase.toString(QUrl::FullyEncoded) + request.path;
    if (!request.query.isEmpty()) {
        QStringList items;
        // Escaping both sides keeps separators inside a value from splitting it: `q` with `a&b`
        // becomes `q=a%26b`.
        for (const auto& [name, value] : request.query)
            items.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' +
                                             QUrl::toPercentEncoding(value)));
        text += u'?' + items.join(u'&');
    }
    return QUrl(text, QUrl::StrictMode);
}

} // namespace parlevo::core
