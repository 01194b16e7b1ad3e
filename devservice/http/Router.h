#pragma once

#include "devservice/http/ApiExchange.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace devservice {

// Method + path-pattern table. Patterns look like
// "/api/servers/{serverId}/channels"; a placeholder matches one non-empty
// path segment.
class Router {
public:
    enum class Access { Public, Signed };
    using Handler = std::function<ApiResponse(const ApiRequest&)>;
    // Answers once, later, from the event loop.
    using Reply = std::function<void(ApiResponse)>;
    // A handler that waits on something outside the service (a fetch)
    // before it can answer. It runs outside any transaction and raises no
    // hub events: it must not write. Refusals it finds at once it may
    // still throw.
    using DeferredHandler = std::function<void(const ApiRequest&, Reply)>;

    static constexpr qsizetype defaultMaxBodyBytes = 1024 * 1024;

    struct Match {
        enum class Kind { Found, NoPath, NoMethod } kind = Kind::NoPath;
        Access access = Access::Signed;
        const Handler* handler = nullptr;
        const DeferredHandler* deferred = nullptr;
        qsizetype maxBodyBytes = defaultMaxBodyBytes;
        QHash<QString, QString> params;
    };

    void add(HttpMethod method, const QString& pattern, Access access, Handler handler,
             qsizetype maxBodyBytes = defaultMaxBodyBytes);
    void addDeferred(HttpMethod method, const QString& pattern, Access access,
                     DeferredHandler handler);
    void get(const QString& pattern, Handler handler) {
        add(HttpMethod::Get, pattern, Access::Signed, std::move(handler));
    }
    void post(const QString& pattern, Handler handler) {
        add(HttpMethod::Post, pattern, Access::Signed, std::move(handler));
    }
    void put(const QString& pattern, Handler handler) {
        add(HttpMethod::Put, pattern, Access::Signed, std::move(handler));
    }
    void patch(const QString& pattern, Handler handler) {
        add(HttpMethod::Patch, pattern, Access::Signed, std::move(handler));
    }
    void del(const QString& pattern, Handler handler) {
        add(HttpMethod::Delete, pattern, Access::Signed, std::move(handler));
    }

    Match match(HttpMethod method, const QString& path) const;

private:
    struct Route {
        HttpMethod method;
        QStringList segments;
        Access access;
        Handler handler;
        DeferredHandler deferred;
        qsizetype maxBodyBytes;
    };
    QList<Route> m_routes;
};

} // namespace devservice
