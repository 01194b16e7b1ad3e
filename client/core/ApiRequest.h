#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace parlevo::core {

class CancelSignal;

// One REST call, relative to the REST base.
struct ApiRequest {
    QByteArray method;
    QString path; // already built from escaped segments, starting with '/'
    QList<std::pair<QString, QString>> query;
    std::optional<QJsonValue> body;
    QPointer<CancelSignal> cancel; // optional; only link previews use it

    // Adds a query item only when there is a value.
    ApiRequest& withQuery(const QString& name, const std::optional<QString>& value);
    ApiRequest& withBody(QJsonValue value);
};

// A path identifier from the service, inserted as one path segment. Anything
// that could step out of its segment (slashes, dots, query marks) is escaped,
// and an empty or dot identifier is refused.
QString pathSegment(const QString& identifier);

// The REST base plus path and query; query values fully escaped.
QUrl buildUrl(const QUrl& restBase, const ApiRequest& request);

// The raw outcome of one HTTP exchange.
struct HttpResponse {
    std::optional<int> status; // none when no response arrived
    QByteArray body;

    bool isNetworkError() const { return !status.has_value(); }
    bool isSuccess() const { return status && *status >= 200 && *status <= 299; }
};

} // namespace parlevo::core
