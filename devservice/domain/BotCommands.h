#pragma once

#include "devservice/domain/Records.h"

#include <QList>
#include <QString>

#include <optional>

namespace devservice {

// The slash commands that the service answers itself, for the demo's
// helper bot.
struct BuiltInCommand {
    QString action, name, description;
    QList<CommandRecord::Option> options;
};

// /roll [sides] and /echo <text>.
const QList<BuiltInCommand>& builtInCommands();

// A typed command: "/" and a name (lower-cased), then the arguments. None
// when the input does not start with "/" and a name.
struct TypedCommand {
    QString name, arguments;
};
std::optional<TypedCommand> parseTypedCommand(const QString& rawInput);

// The bot's answer to a command run by `invokerName`; 400
// messages.command_validation_failed for arguments the command cannot take.
QString answerCommand(const QString& action, const QString& arguments, const QString& invokerName);

} // namespace devservice
