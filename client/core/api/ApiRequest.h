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

    static ApiRequest get(QString path) { return {"GET", std::move(path)}; }
    static ApiRequest del(QString path) { return {"DELETE", std::move(path)}; }
    static ApiRequest post(QString path) { return {"POST", std::move(path)}; }
    static ApiRequest post(QString path, QJsonValue body) {
        return ApiRequest{"POST", std::move(path)}.withBody(std::move(body));
    }
    static ApiRequest put(QString path, QJsonValue body) {
        return ApiRequest{"PUT", std::move(path)}.withBody(std::move(body));
    }
    static ApiRequest put(QString path) { return {"PUT", std::move(path)}; }
    static ApiRequest patch(QString path, QJsonValue body) {
        return ApiRequest{"PATCH", std::move(path)}.withBody(std::move(body));
    }
    static ApiRequest del(QString path, QJsonValue body) {
        return ApiRequest{"DELETE", std::move(path)}.withBody(std::move(body));
    }

    // Adds a query item only when there is a value.
    ApiRequest& withQuery(const QString& name, const std::optional<QString>& value);
    ApiRequest& withBody(QJsonValue value);
};

// A path identifier from the service, inserted as one path segment. Anything
// that could step out of its segment (slashes, dots, query marks) is escaped;
// an empty or dot identifier gives a null string.
QString pathSegment(const QString& identifier);

// A catalogue path: each "{}" of the pattern replaced by one identifier as a
// path segment. Null when an identifier is refused; such a request fails
// without being sent.
QString route(QStringView pattern, std::initializer_list<QString> identifiers);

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
