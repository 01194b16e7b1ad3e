#pragma once

#include <QString>
#include <QUrl>

namespace parlevo::host {

// What the QML engine may load: the embedded asset table ("asset:" URLs),
// data: URLs, compiled-in resources, and the service's own origin and its
// domain's subdomains over TLS. A development build pointed at a service on
// this machine may also reach that one loopback origin. No remote code is
// ever loaded: QML and scripts come only from compiled-in resources.
class NetworkPolicy {
public:
    enum class Decision { AssetTable, Allowed, Refused };

    explicit NetworkPolicy(const QUrl& serviceOrigin);

    Decision decide(const QUrl& url) const;

    // The domain whose subdomains count as the service's: the registrable
    // domain of the origin's host by the public-suffix list
    // ("api.parlevo.app" → "parlevo.app", "api.parlevo.com.tr" →
    // "parlevo.com.tr"), in ASCII form. Empty when the host is an address or
    // itself a public suffix: then only the origin's own host counts.
    const QString& serviceDomain() const { return m_domain; }

private:
    bool isServiceHost(const QString& host) const;

    QUrl m_origin;
    QString m_originHost; // ASCII form
    QString m_domain;
    bool m_loopback = false;
};

// The registrable domain of `host` ("cdn.example.co.uk" → "example.co.uk")
// in ASCII form; empty for an address, a public suffix or an invalid name.
QString registrableDomain(const QString& host);

} // namespace parlevo::host
