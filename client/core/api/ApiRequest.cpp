/*
 * Assembles a request's URL in steps: route fills a pattern with escaped identifiers, then
 * buildUrl joins the path to the REST base and appends the query. A null path means refused;
 * buildUrl does not check for it, so ApiClient::send does so first.
 */
#include "client/core/api/ApiRequest.h"

#include "client/core/api/ApiError.h"

namespace parlevo::core {

ApiRequest& ApiRequest::withQuery(const QString& name, const std::optional<QString>& value) {
    // An empty string counts as a value and is sent as "name=".
    if (value)
        query.append({name, *value});
    return *this;
}

ApiRequest& ApiRequest::withBody(QJsonValue value) {
    body = std::move(value);
    return *this;
}

QString pathSegment(const QString& identifier) {
    // Percent-encoding leaves dots as they are, so these two would act as path steps.
    if (identifier.isEmpty() || identifier == u"." || identifier == u"..")
        return QString();
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

QString route(QStringView pattern, std::initializer_list<QString> identifiers) {
    QString path;
    auto next = identifiers.begin();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = pattern.indexOf(u"{}", from);
        if (at < 0)
            break;
        path += pattern.mid(from, at - from);
        // Fewer identifiers than "{}" marks refuse the path; extra ones are ignored.
        if (next == identifiers.end())
            return QString();
        const QString segment = pathSegment(*next++);
        if (segment.isNull())
            return QString();
        path += segment;
        // For "/users/{}/note", at is 7 and from becomes 9, just past the braces.
        from = at + 2;
    }
    path += pattern.mid(from);
    return path;
}

QUrl buildUrl(const QUrl& restBase, const ApiRequest& request) {
    QString text = restBase.toString(QUrl::FullyEncoded) + request.path;
    if (!request.query.isEmpty()) {
        QStringList items;
        for (const auto& [name, value] : request.query)
            items.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' +
                                             QUrl::toPercentEncoding(value)));
        text += u'?' + items.join(u'&');
    }
    return QUrl(text, QUrl::StrictMode);
}

} // namespace parlevo::core
