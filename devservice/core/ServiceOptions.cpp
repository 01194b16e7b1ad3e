/*
 * Turns the command line into a ServiceOptions value. The options are declared first, then the
 * text is parsed, and then the values are checked and copied in turn; the first problem ends the
 * work with nullopt and a message in *error. Nothing is printed and the process is not ended here,
 * so the caller decides what to do with the message.
 */
#include "devservice/core/ServiceOptions.h"

#include <QCommandLineParser>

namespace devservice {

std::optional<ServiceOptions> parseServiceOptions(const QStringList& arguments, QString* error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Parlevo local development service"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free port)."),
                                  QStringLiteral("N"), QStringLiteral("5080"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Folder for the database and secret."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed data set: demo or large (may be repeated)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption bind(
        QStringLiteral("bind"),
        QStringLiteral("Address to listen on instead of 127.0.0.1 (exposes the service)."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption tokenLifetime(QStringLiteral("access-token-seconds"),
                                           QStringLiteral("Access token lifetime in seconds."),
                                           QStringLiteral("S"), QStringLiteral("900"));
    const QCommandLineOption handoff(
        QStringLiteral("issue-handoff"),
        QStringLiteral("Print a fresh hand-off code for USER and exit."), QStringLiteral("USER"));
    const QCommandLineOption privatePreviews(
        QStringLiteral("allow-private-previews"),
        QStringLiteral("Let link previews fetch loopback and private addresses (tests only)."));
    parser.addOptions({port, dataDir, seed, bind, tokenLifetime, handoff, privatePreviews});
    // parse skips the first argument as the program name and, unlike process, returns instead of
    // exiting on an error.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Help comes back the same way as an error, with nullopt and the help text in *error. The test
    // stands before the check for --data-dir so that --help works alone.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return std::nullopt;
    }
    ServiceOptions options;
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    // toUInt clears ok for negative numbers and other text, and the upper bound keeps the cast to
    // quint16 from wrapping: 65536 would become 0, which means any free port.
    if (!ok || portValue > 65535) {
        *error = QStringLiteral("--port must be a number from 0 to 65535");
        return std::nullopt;
    }
    options.port = static_cast<quint16>(portValue);
    options.dataDir = parser.value(dataDir);
    if (options.dataDir.isEmpty()) {
        *error = QStringLiteral("--data-dir is required");
        return std::nullopt;
    }
    // Naming both sets or repeating one is fine, as a name just sets its flag. Without --seed the
    // loop does not run.
    for (const auto& name : parser.values(seed)) {
        if (name == QLatin1String("demo")) {
            options.seedDemo = true;
        } else if (name == QLatin1String("large")) {
            options.seedLarge = true;
        } else {
            *error = QStringLiteral("--seed knows only 'demo' and 'large'");
            return std::nullopt;
        }
    }
    // Without --bind the default address stays as it is. setAddress parses numeric addresses and
    // does not look up host names.
    if (parser.isSet(bind) && !options.address.setAddress(parser.value(bind))) {
        *error = QStringLiteral("--bind needs an IP address");
        return std::nullopt;
    }
    const int lifetime = parser.value(tokenLifetime).toInt(&ok);
    // Both ends are allowed: 10 and 86400 pass, 9 and 86401 are refused.
    if (!ok || lifetime < 10 || lifetime > 24 * 3600) {
        *error = QStringLiteral("--access-token-seconds must be from 10 to 86400");
        return std::nullopt;
    }
    options.accessTokenSeconds = lifetime;
    options.issueHandoffFor = parser.value(handoff);
    options.allowPrivatePreviews = parser.isSet(privatePreviews);
    return options;
}

} // namespace devservice
