#include "host/NetworkPolicy.h"

#include "host/AppConfig.h"

#include <QHostAddress>

#include <libpsl.h>
#include <memory>

namespace parlevo::host {

namespace {

// The newest list on the machine (Debian updates it apart from the library),
// else the one built into libpsl. Read once; lookups never change it.
const psl_ctx_t* publicSuffixList() {
    static const std::unique_ptr<psl_ctx_t, decltype(&psl_free)> latest(psl_latest(nullptr),
                                                                        &psl_free);
    return latest ? latest.get() : psl_builtin();
}

// Names compare in their ASCII form, so a Unicode spelling of a host cannot
// differ from its punycode one.
QString asciiHost(const QString& host) {
    return QString::fromLatin1(QUrl::toAce(host)).toLower();
}

} // namespace

QString registrableDomain(const QString& host) {
    if (host.isEmpty() || !QHostAddress(host).isNull()) {
        return {};
    }
    const QByteArray ascii = asciiHost(host).toLatin1();
    const psl_ctx_t* list = publicSuffixList();
    if (ascii.isEmpty() || list == nullptr) {
        return {};
    }
    const char* domain = psl_registrable_domain(list, ascii.constData());
    return domain != nullptr ? QString::fromLatin1(domain) : QString();
}

NetworkPolicy::NetworkPolicy(const QUrl& serviceOrigin)
    : m_origin(serviceOrigin)
    , m_originHost(asciiHost(serviceOrigin.host()))
    , m_domain(registrableDomain(serviceOrigin.host()))
    , m_loopback(isLoopbackHost(serviceOrigin.host())) {}

bool NetworkPolicy::isServiceHost(const QString& host) const {
    const QString ascii = asciiHost(host);
    if (ascii.isEmpty() || m_originHost.isEmpty()) {
        return false;
    }
    if (ascii == m_originHost) {
        return true;
    }
    return !m_domain.isEmpty() && (ascii == m_domain || ascii.endsWith(u'.' + m_domain));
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
