/*
 * Takes each request from Qt through routing to a written answer. handleRequest first settles
 * WebSocket upgrades, then calls dispatch, which matches the route, checks size and token, and
 * either returns a finished response or hands back a start function for a deferred route. Ordinary
 * handlers run inside dispatch, with writes in a transaction whose events are delivered after the
 * commit. Deferred handlers run from handleRequest and answer through a reply callback, possibly
 * after it has returned.
 */
#include "devservice/http/HttpServer.h"

#include "devservice/core/ServiceContext.h"
#include "devservice/http/ServiceError.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>

namespace devservice {

Q_LOGGING_CATEGORY(lcHttp, "parlevo.devservice.http")

namespace {

HttpMethod toMethod(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return HttpMethod::Get;
    case QHttpServerRequest::Method::Post:
        return HttpMethod::Post;
    case QHttpServerRequest::Method::Put:
        return HttpMethod::Put;
    case QHttpServerRequest::Method::Patch:
        return HttpMethod::Patch;
    case QHttpServerRequest::Method::Delete:
        return HttpMethod::Delete;
    // Methods such as HEAD and OPTIONS land here. Since Other is not Get, dispatch would treat a
    // route matched this way as a write.
    default:
        return HttpMethod::Other;
    }
}

// Returns the first header of that name. An absent header and an empty one look the same to the
// caller.
QString header(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(value);
    }
    return {};
}

ApiResponse errorResponse(const ServiceError& error) {
    return ApiResponse::json(error.body(), error.status());
}

void write(QHttpServerResponder& responder, const ApiResponse& response) {
    const auto status = static_cast<QHttpServerResponder::StatusCode>(response.status);
    if (response.isRaw) {
        responder.writeStatusLine(status);
        responder.writeHeader("Content-Type", response.rawType);
        for (const auto& [name, value] : response.headers)
            responder.writeHeader(name, value);
        // Writing the answer piece by piece leaves the length to this code; the other two branches
        // use responder calls that take care of it.
        responder.writeHeader("Content-Length", QByteArray::number(response.raw.size()));
        responder.writeBody(response.raw);
        return;
    }
    if (!response.hasBody) {
        responder.write(status);
        return;
    }
    // A body that is neither array nor object, such as a string or null, goes out as {} because
    // toObject gives an empty object for it.
    const QByteArray body =
        response.body.isArray()
            ? QJsonDocument(response.body.toArray()).toJson(QJsonDocument::Compact)
            : QJsonDocument(response.body.toObject()).toJson(QJsonDocument::Compact);
    responder.write(body, "application/json; charset=utf-8", status);
}

} // namespace

// The router and the context are held by reference and must outlive the server.
HttpServer::HttpServer(Router& router, ServiceContext& context,
                       std::function<void(HubBatch)> deliverEvents, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
    , m_context(context)
    , m_deliverEvents(std::move(deliverEvents)) {}

Jwt::Identity HttpServer::bearerIdentity(ServiceContext& context,
                                         const QString& authorizationHeader) {
    static const QString prefix = QStringLiteral("Bearer ");
    // The scheme matches in any case, so "bearer x" works as well; the token starts after the 7
    // characters of the prefix.
    if (!authorizationHeader.startsWith(prefix, Qt::CaseInsensitive))
        return {};
    const auto identity = context.jwt.identify(authorizationHeader.mid(prefix.size()).trimmed());
    // A token that still verifies is not enough: its user must exist, so tokens of removed
    // accounts stop working.
    if (!identity || !context.users.exists(identity->userId))
        return {};
    return *identity;
}

std::optional<ApiResponse> HttpServer::dispatch(const QHttpServerRequest& request,
                                                std::function<void(Router::Reply)>* start) {
    ApiRequest api;
    api.method = toMethod(request.method());
    api.path = request.url().path();
    api.query = request.query();
    api.body = request.body();
    api.contentType = header(request, "content-type").toLatin1();
    const auto match = m_router.match(api.method, api.path);
    // Unknown routes take the ordinary limit, so a large body never reaches
    // anything but the routes made for one.
    const qsizetype maxBody =
        match.kind == Router::Match::Kind::Found ? match.maxBodyBytes : Router::defaultMaxBodyBytes;
    // Size is judged before the route result and the token, so an oversized body to an unknown
    // path gets 413, not 404.
    if (api.body.size() > maxBody)
        return ApiResponse::json(errorBody(QStringLiteral("request.body_too_large"),
                                           QStringLiteral("The request body is too large."),
                                           QJsonObject{{"maxBytes", maxBody}}),
                                 413);
    if (match.kind == Router::Match::Kind::NoPath)
        return ApiResponse::json(
            errorBody(QStringLiteral("request.not_found"), QStringLiteral("No such endpoint.")),
            404);
    if (match.kind == Router::Match::Kind::NoMethod)
        return ApiResponse::json(
            errorBody(QStringLiteral("request.method_not_allowed"),
                      QStringLiteral("The endpoint does not take this method.")),
            405);
    api.params = match.params;
    // On other routes the user id stays empty even when the request carries a token.
    if (match.access == Router::Access::Signed) {
        const auto identity = bearerIdentity(m_context, header(request, "authorization"));
        api.userId = identity.userId;
        api.sessionId = identity.sessionId;
        if (api.userId.isEmpty())
            return ApiResponse::json(errorBody(QStringLiteral("auth.authentication_required"),
                                               QStringLiteral("A valid access token is required.")),
                                     401);
    }
    // Deferred routes leave before the transaction below: they get no automatic commit, event
    // delivery or error handling here. handleRequest catches what they throw while starting.
    if (match.deferred) {
        // The match is local and gone when the closure runs, so the pointer to the handler is
        // copied out; the handler it points to must still exist then. The request moves into the
        // closure, which lives only until handleRequest returns, so a handler that answers later
        // must not keep a reference to it.
        const Router::DeferredHandler* handler = match.deferred;
        *start = [handler, api = std::move(api)](Router::Reply reply) {
            (*handler)(api, std::move(reply));
        };
        return std::nullopt;
    }
    const bool writes = api.method != HttpMethod::Get;
    try {
        // Reads run without a transaction and deliver no events, so a GET handler must neither
        // change data nor queue events.
        if (!writes)
            return (*match.handler)(api);
        // Declared outside the block so that the response survives it while the transaction object
        // is destroyed before any event is delivered.
        ApiResponse response;
        {
            Transaction tx(m_context.db);
            // A handler that throws skips the commit and goes straight to the catch blocks.
            response = (*match.handler)(api);
            tx.commit();
        }
        // Taken only now, so that clients told of a change can already read it.
        m_deliverEvents(m_context.events.take());
        return response;
    } catch (const ServiceError& error) {
        // Events queued before the failure describe changes that were not committed; left in the
        // queue they could go out with the next successful write.
        m_context.events.discard();
        return errorResponse(error);
    } catch (const std::exception& error) {
        m_context.events.discard();
        // The exception text goes to the log only; the client gets a general message.
        qCWarning(lcHttp) << "request failed:" << api.path << error.what();
        return ApiResponse::json(errorBody(QStringLiteral("server.internal_error"),
                                           QStringLiteral("The request could not be completed.")),
                                 500);
    }
}

bool HttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Responses go out as separate header and body writes; without this,
    // Nagle's algorithm and delayed acknowledgements stall each by ~40 ms.
    // Set once per connection, not with a system call on every request.
    static const char* const lowDelaySet = "parlevo.lowDelaySet";
    if (!socket->property(lowDelaySet).toBool()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setProperty(lowDelaySet, true);
    }
    // Qt 6.4 offers every upgrade request here first: "handled" (true) lets
    // the WebSocket handshake go ahead; false makes Qt drop the connection,
    // after the 401 written here has gone out.
    if (header(request, "upgrade").compare(QLatin1String("websocket"), Qt::CaseInsensitive) == 0) {
        // Until a filter is set, every upgrade is refused.
        if (m_upgradeFilter && m_upgradeFilter(request.url(), header(request, "authorization")))
            return true;
        auto responder = makeResponder(request, socket);
        write(responder,
              ApiResponse::json(errorBody(QStringLiteral("auth.authentication_required"),
                                          QStringLiteral("A valid access token is required.")),
                                401));
        return false;
    }
    auto responder = makeResponder(request, socket);
    std::function<void(Router::Reply)> start;
    // Either a response comes back, or start has been set; it is called only in the second case.
    if (auto response = dispatch(request, &start)) {
        write(responder, *response);
        return true;
    }
    // The responder waits with the answer; a client that has gone away by
    // then gets nothing, and a handler that answers twice is heard once.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // Shared rather than captured as a plain bool, because copying the reply copies its captures,
    // and all copies must count as one answer.
    auto answered = std::make_shared<bool>(false);
    Router::Reply reply = [held, answered,
                           alive = QPointer<QTcpSocket>(socket)](ApiResponse response) {
        if (std::exchange(*answered, true))
            return;
        // The pointer turns null once the socket is deleted, and the state check covers a socket
        // that still exists but has disconnected.
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            write(*held, response);
    };
    // A handler may throw after it has already replied; the error reply is then ignored by the
    // answered flag.
    try {
        start(reply);
    } catch (const ServiceError& error) {
        reply(errorResponse(error));
    } catch (const std::exception& error) {
        qCWarning(lcHttp) << "request failed:" << request.url().path() << error.what();
        reply(ApiResponse::json(errorBody(QStringLiteral("server.internal_error"),
                                          QStringLiteral("The request could not be completed.")),
                                500));
    }
    // True means the request is taken, even when a deferred answer is still to come.
    return true;
}

// Gives the same 404 body as dispatch does for an unknown path.
void HttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto responder = makeResponder(request, socket);
    write(responder, ApiResponse::json(errorBody(QStringLiteral("request.not_found"),
                                                 QStringLiteral("No such endpoint.")),
                                       404));
}

} // namespace devservice
