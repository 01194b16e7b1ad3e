#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace parlevo::host {

// The built-in application configuration. Fixed at build time; only the
// service origins may be overridden at run time, for development.
struct AppConfig {
    QString productName;
    QString version;
    QString bundleIdentifier;
    QUrl entryDocument;          // the client's root QML page
    QString deepLinkScheme;      // "parlevo"
    QString startHiddenArgument; // the single argument of the start-at-login entry
    QUrl serviceOrigin;
    QUrl webOrigin;
    QUrl updateEndpoint;
    QString updatePublicKey;

    static AppConfig builtIn();

    // Applies --service-origin URL (or PARLEVO_SERVICE_ORIGIN) and
    // --web-origin URL (or PARLEVO_WEB_ORIGIN). Returns an error text when an
    // override is not an acceptable origin; the configuration is then unchanged.
    QString applyOverrides(const QStringList& arguments, const QString& serviceOriginEnv,
                           const QString& webOriginEnv);

    // True when the service runs on this machine (development).
    bool serviceIsLoopback() const;
};

// An origin is scheme://host[:port] with nothing after it. A non-loopback
// origin must use https.
bool isAcceptableOrigin(const QUrl& origin);
bool isLoopbackHost(const QString& host);

} // namespace parlevo::host
