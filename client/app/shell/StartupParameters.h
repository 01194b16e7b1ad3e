#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::core {

// The hand-off code and invite a launch asks for: "--code X" and
// "--invite Y" on the command line (the parlevo: links a launch carries are
// deep links and arrive through the desktop bridge).
struct StartupParameters {
    std::optional<QString> code;
    std::optional<QString> invite;

    // Values are trimmed; an empty value counts as absent.
    static StartupParameters fromArguments(const QStringList& arguments);
};

} // namespace parlevo::core
