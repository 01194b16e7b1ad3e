#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

namespace devservice {

struct ServiceOptions {
    quint16 port = 5080;
    QString dataDir;
    QHostAddress address = QHostAddress::LocalHost;
    bool seedDemo = false;
    bool seedLarge = false;
    int accessTokenSeconds = 15 * 60;
    QString issueHandoffFor;
    // Tests trade hashing strength for speed; never the default.
    bool fastHashing = false;
    // Link previews may fetch pages from loopback and private addresses.
    // Only for tests that serve pages locally; never the default.
    bool allowPrivatePreviews = false;
};

// Parses the command line; on failure returns no options and sets `error`.
std::optional<ServiceOptions> parseServiceOptions(const QStringList& arguments, QString* error);

} // namespace devservice
