/*
 * Supplies the application's settings from values fixed at compile time and lets the command line
 * or the environment replace the service and web origins. A replacement must pass one origin
 * check, which takes https for any host but plain http only for loopback hosts.
 */
#include "host/AppConfig.h"

#include <QHostAddress>

namespace parlevo::host {

AppConfig AppConfig::builtIn() {
    AppConfig c;
    c.productName = QStringLiteral("Parlevo");
    c.version = QStringLiteral("0.1.5");
    c.bundleIdentifier = QStringLiteral("com.quenmark.parlevo.beta");
    c.entryDocument = QUrl(QStringLiteral("qrc:/qt/qml/Parlevo/App/qml/Main.qml"));
    c.deepLinkScheme = QStringLiteral("parlevo");
    c.startHiddenArgument = QStringLiteral("--hidden");
    // The macros here and below must expand to string literals, as QStringLiteral takes nothing
    // else.
    c.serviceOrigin = QUrl(QStringLiteral(PARLEVO_SERVICE_ORIGIN));
    c.webOrigin = QUrl(QStringLiteral(PARLEVO_WEB_ORIGIN));
    c.updateEndpoint = QUrl(QStringLiteral(PARLEVO_UPDATE_ENDPOINT));
    c.updatePublicKey = QStringLiteral(PARLEVO_UPDATE_PUBLIC_KEY);
    return c;
}

namespace {

// Accepts both "--name value" and "--name=value"; the first match wins. A bare name at the very
// end has no value and is passed over. An empty result means absent or empty alike.
QString argumentValue(const QStringList& arguments, const QString& name) {
    const QString prefix = name + u'=';
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == name && i + 1 < arguments.size()) {
            return arguments[i + 1];
        }
        if (arguments[i].startsWith(prefix)) {
            return arguments[i].mid(prefix.size());
        }
    }
    return {};
}

} // namespace

bool isLoopbackHost(const QString& host) {
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) {
        return true;
    }
    // QHostAddress parses numeric addresses and does no name lookup, so any name other than
    // localhost gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAcceptableOrigin(const QUrl& origin) {
    // A port and a lone slash are allowed; a path such as /api, user info, a query or a fragment
    // is not. QUrl keeps the scheme in lower case, so the exact comparisons below are enough.
    if (!origin.isValid() || origin.host().isEmpty() || !origin.userInfo().isEmpty() ||
        origin.hasQuery() || origin.hasFragment() ||
        (!origin.path().isEmpty() && origin.path() != u"/")) {
        return false;
    }
    if (origin.scheme() == u"https") {
        return true;
    }
    return origin.scheme() == u"http" && isLoopbackHost(origin.host());
}

QString AppConfig::applyOverrides(const QStringList& arguments, const QString& serviceOriginEnv,
                                  const QString& webOriginEnv) {
    QString service = argumentValue(arguments, QStringLiteral("--service-origin"));
    // The argument goes before the environment, and an empty one counts as not given. If both are
    // empty, the current origin stays.
    if (service.isEmpty()) {
        service = serviceOriginEnv;
    }
    QString web = argumentValue(arguments, QStringLiteral("--web-origin"));
    if (web.isEmpty()) {
        web = webOriginEnv;
    }
    // Work on copies until both overrides have passed, or a good service origin would take effect
    // although the web origin is then refused.
    QUrl newService = serviceOrigin;
    QUrl newWeb = webOrigin;
    if (!service.isEmpty()) {
        newService = QUrl(service, QUrl::StrictMode);
        if (!isAcceptableOrigin(newService)) {
            return QStringLiteral(
                       "The service origin must be an https origin, or http on this machine: %1")
                .arg(service);
        }
    }
    if (!web.isEmpty()) {
        newWeb = QUrl(web, QUrl::StrictMode);
        if (!isAcceptableOrigin(newWeb)) {
            return QStringLiteral(
                       "The web origin must be an https origin, or http on this machine: %1")
                .arg(web);
        }
    }
    // The check lets a lone slash through; it is dropped here so that both origins end at host or
    // port. This also happens to an origin that was not overridden.
    newService.setPath({});
    newWeb.setPath({});
    serviceOrigin = newService;
    webOrigin = newWeb;
    return {};
}

bool AppConfig::serviceIsLoopback() const {
    return isLoopbackHost(serviceOrigin.host());
}

} // namespace parlevo::host
