/*
 * Lists the slash commands the service answers itself, splits typed text into a name and
 * arguments, and works out the reply. answerCommand picks a handler by the action string from
 * builtInCommands, so a new command needs both a list entry and a branch there. Arguments a
 * handler cannot take leave through validationFailed as a 400 and never as reply text.
 */
#include "devservice/domain/BotCommands.h"

#include "devservice/http/ServiceError.h"

#include <QRandomGenerator>

namespace devservice {

namespace {

constexpr int defaultSides = 6;
constexpr int maxSides = 1000;

[[noreturn]] void validationFailed(const QString& message) {
    badRequest(QStringLiteral("messages.command_validation_failed"), message);
}

QString roll(const QString& arguments, const QString& invokerName) {
    int sides = defaultSides;
    if (!arguments.isEmpty()) {
        bool ok = false;
        // Text such as "2d6" and numbers too large for an int clear ok, so they are refused like
        // an out-of-range value.
        sides = arguments.toInt(&ok);
        if (!ok || sides < 2 || sides > maxSides)
            validationFailed(QStringLiteral("Sides must be a whole number from 2 to 1000."));
    }
    // bounded() leaves out its upper end, hence the + 1: for six sides it draws from 1 up to but
    // not including 7.
    const int result = QRandomGenerator::global()->bounded(1, sides + 1);
    return QStringLiteral("🎲 %1 rolled %2 (d%3)").arg(invokerName).arg(result).arg(sides);
}

QString echo(const QString& arguments) {
    if (arguments.isEmpty())
        validationFailed(QStringLiteral("There is nothing to repeat."));
    return arguments;
}

} // namespace

const QList<BuiltInCommand>& builtInCommands() {
    static const QList<BuiltInCommand> commands{
        {QStringLiteral("roll"),
         QStringLiteral("roll"),
         QStringLiteral("Rolls a die: six sides unless you say how many"),
         {{QStringLiteral("sides"), false}}},
        {QStringLiteral("echo"),
         QStringLiteral("echo"),
         QStringLiteral("Says your text back to the channel"),
         {{QStringLiteral("text"), true}}},
    };
    return commands;
}

std::optional<TypedCommand> parseTypedCommand(const QString& rawInput) {
    const QString text = rawInput.trimmed();
    if (!text.startsWith(u'/'))
        return std::nullopt;
    qsizetype end = 1;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    // A lone "/" or "/ roll" stops the scan at once and has no name.
    if (end == 1)
        return std::nullopt;
    // For "/Roll 20" end is 5, which gives "roll" and "20".
    return TypedCommand{text.mid(1, end - 1).toLower(), text.mid(end).trimmed()};
}

QString answerCommand(const QString& action, const QString& arguments, const QString& invokerName) {
    if (action == QLatin1String("roll"))
        return roll(arguments, invokerName);
    if (action == QLatin1String("echo"))
        return echo(arguments);
    validationFailed(QStringLiteral("This command has no answer."));
}

} // namespace devservice
