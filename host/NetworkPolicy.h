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

    // The domain whose subdomains count as the service's: the origin's host
    // without its first label when it has more than two ("api.parlevo.app"
    // → "parlevo.app").
    const QString& serviceDomain() const { return m_domain; }

private:
    bool isServiceHost(const QString& host) const;

    QUrl m_origin;
    QString m_domain;
    bool m_loopback = false;
};

} // namespace parlevo::host
