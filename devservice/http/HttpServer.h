#pragma once

#include "devservice/auth/Jwt.h"
#include "devservice/http/Router.h"

#include <QAbstractHttpServer>

#include <optional>

namespace devservice {

struct ServiceContext;
struct HubBatch;

// Turns HTTP requests into routed calls: caps the body, authenticates signed
// routes, runs writes in one transaction, hands the queued hub events on only
// after commit, and answers every failure with the error body. Deferred
// routes answer later, once what they wait for has come.
class HttpServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    HttpServer(Router& router, ServiceContext& context, std::function<void(HubBatch)> deliverEvents,
               QObject* parent = nullptr);

    // Decides whether a WebSocket upgrade may go ahead; refused ones get 401.
    using UpgradeFilter = std::function<bool(const QUrl&, const QString& authorization)>;
    void setUpgradeFilter(UpgradeFilter filter) { m_upgradeFilter = std::move(filter); }

    // The user of a valid bearer token, or an empty identity.
    static Jwt::Identity bearerIdentity(ServiceContext& context,
                                        const QString& authorizationHeader);
    static QString bearerUser(ServiceContext& context, const QString& authorizationHeader) {
        return bearerIdentity(context, authorizationHeader).userId;
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // The answer, or nothing when a deferred route has taken the request
    // and set `start` to begin it with the reply.
    std::optional<ApiResponse> dispatch(const QHttpServerRequest& request,
                                        std::function<void(Router::Reply)>* start);

    Router& m_router;
    ServiceContext& m_context;
    std::function<void(HubBatch)> m_deliverEvents;
    UpgradeFilter m_upgradeFilter;
};

} // namespace devservice
