/*
 * Reads the hand-off code and the invite from the command line. fromArguments walks the arguments
 * once, matches each against both option names, and passes every value through present, which
 * trims it and turns blank text into nullopt.
 */
#include "client/app/shell/StartupParameters.h"

namespace parlevo::core {
namespace {

std::optional<QString> present(const QString& value) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

StartupParameters StartupParameters::fromArguments(const QStringList& arguments) {
    StartupParameters parameters;
    // Index 0 is the program name. If an option is repeated the last one wins, even when its value
    // is blank.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        for (const auto& [name, target] :
             {std::pair{QStringLiteral("--code"), &parameters.code},
              std::pair{QStringLiteral("--invite"), &parameters.invite}}) {
            // A bare option takes the next argument and ++i skips past it; as the very last
            // argument it has no value and is ignored.
            if (argument == name && i + 1 < arguments.size())
                *target = present(arguments.at(++i));
            else if (argument.startsWith(name + u'='))
                *target = present(argument.mid(name.size() + 1));
        }
    }
    return parameters;
}

} // namespace parlevo::core
