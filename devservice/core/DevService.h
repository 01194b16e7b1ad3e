#pragma once

#include "devservice/core/ServiceOptions.h"
#include "devservice/http/Router.h"

#include <QObject>
#include <QUrl>

#include <memory>

namespace devservice {

struct ServiceContext;
class HttpServer;
class HubServer;
namespace preview {
class LinkPreviewResolver;
}

// The whole service: storage, routes, HTTP listener and hub.
class DevService : public QObject {
    Q_OBJECT

public:
    explicit DevService(ServiceOptions options, QObject* parent = nullptr);
    ~DevService() override;

    // Opens (and migrates) the data folder without listening; enough for
    // one-shot commands such as issuing a hand-off code.
    bool open(QString* error);
    bool start(QString* error);
    QUrl origin() const;
    ServiceContext& context() { return *m_context; }
    HubServer& hub() { return *m_hub; }

private:
    ServiceOptions m_options;
    std::unique_ptr<ServiceContext> m_context;
    Router m_router;
    std::unique_ptr<HubServer> m_hub;
    std::unique_ptr<HttpServer> m_http;
    std::unique_ptr<preview::LinkPreviewResolver> m_previews;
    quint16 m_port = 0;
};

} // namespace devservice
