#include "host/NetworkPolicy.h"

#include "host/AppConfig.h"

namespace parlevo::host {

NetworkPolicy::NetworkPolicy(const QUrl& serviceOrigin)
    : m_origin(serviceOrigin)
    , m_loopback(isLoopbackHost(serviceOrigin.host())) {
    const QString host = serviceOrigin.host();
    const auto labels = host.split(u'.');
    m_domain = labels.size() > 2 ? labels.mid(1).join(u'.') : host;
}

bool NetworkPolicy::isServiceHost(const QString& host) const {
    if (host.isEmpty() || m_domain.isEmpty()) {
        return false;
    }
    return host == m_origin.host() || host == m_domain || host.endsWith(u'.' + m_domain);
}

NetworkPolicy::Decision NetworkPolicy::decide(const QUrl& url) const {
    const QString scheme = url.scheme();
    if (scheme == u"asset") {
        return Decision::AssetTable;
    }
    if (scheme == u"data" || scheme == u"qrc") {
        return Decision::Allowed;
    }
    if ((scheme == u"https" || scheme == u"wss") && url.userInfo().isEmpty() && !m_loopback &&
        isServiceHost(url.host())) {
        return Decision::Allowed;
    }
    // The development service: exactly its origin, nothing else on loopback.
    if (m_loopback && url.userInfo().isEmpty() && url.host() == m_origin.host() &&
        url.port(m_origin.scheme() == u"https" ? 443 : 80) ==
            m_origin.port(m_origin.scheme() == u"https" ? 443 : 80)) {
        const bool secure = m_origin.scheme() == u"https";
        if (scheme == (secure ? u"https" : u"http") || scheme == (secure ? u"wss" : u"ws")) {
            return Decision::Allowed;
        }
    }
    return Decision::Refused;
}

} // namespace parlevo::host
