/*
 * Handles text that starts with "/" in two separate ways. While typing, commandTrigger() finds the
 * word under the caret, commandSuggestions() ranks the matches and insertCommand() writes the
 * chosen name; on sending, resolveCommand() decides whether the text is a message or runs a
 * command. Several bots may offer the same name, so the caller keeps the id of the picked command,
 * passes it through keptCommandPick() after edits and hands it in again on sending.
 */
#include "client/chat/composer/SlashCommands.h"

#include <algorithm>

namespace parlevo::chat {

namespace {

// Gives text.size() for blank text, which callers must test before reading the character.
qsizetype firstNonSpace(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

qsizetype wordEndFrom(const QString& text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return end;
}

// Compares exactly, and typed names arrive lower-cased, so a command is found under its lower-case
// name.
QList<core::ServerCommand> named(const QList<core::ServerCommand>& commands, const QString& name) {
    QList<core::ServerCommand> out;
    for (const core::ServerCommand& command : commands) {
        if (command.name == name)
            out.append(command);
    }
    return out;
}

} // namespace

std::optional<TypedCommand> typedCommand(const QString& text) {
    const qsizetype slash = firstNonSpace(text);
    if (slash >= text.size() || text.at(slash) != u'/')
        return std::nullopt;
    // For "  /Roll 2d6 " the slash is at 2 and the word ends at 7, giving "roll" and "2d6".
    const qsizetype end = wordEndFrom(text, slash + 1);
    return TypedCommand{text.mid(slash + 1, end - slash - 1).toLower(), text.mid(end).trimmed()};
}

std::optional<core::ServerCommand> resolvedCommand(const QString& text,
                                                   const QList<core::ServerCommand>& commands,
                                                   const QString& pickedCommandId) {
    const std::optional<TypedCommand> typed = typedCommand(text);
    if (!typed || typed->name.isEmpty())
        return std::nullopt;
    const QList<core::ServerCommand> candidates = named(commands, typed->name);
    // The pick goes first, since it is what settles a name shared by several bots.
    for (const core::ServerCommand& command : candidates) {
        if (!pickedCommandId.isEmpty() && command.id == pickedCommandId)
            return command;
    }
    if (candidates.size() == 1)
        return candidates.first();
    return std::nullopt;
}

QString keptCommandPick(const QString& text, const QList<core::ServerCommand>& commands,
                        const QString& pickedCommandId) {
    if (pickedCommandId.isEmpty())
        return {};
    const std::optional<TypedCommand> typed = typedCommand(text);
    for (const core::ServerCommand& command : commands) {
        if (command.id == pickedCommandId)
            return typed && typed->name == command.name ? pickedCommandId : QString();
    }
    // A picked command that is no longer in the list is forgotten too.
    return {};
}

CommandResolution resolveCommand(const QString& text, const QList<core::ServerCommand>& commands,
                                 const QString& pickedCommandId, bool hasAttachments,
                                 bool hasReplyTarget) {
    using Kind = CommandResolution::Kind;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && !hasAttachments)
        return {Kind::Nothing, {}, {}};
    const std::optional<TypedCommand> typed = typedCommand(trimmed);
    if (!typed || typed->name.isEmpty())
        return {Kind::PlainMessage, {}, {}};
    const std::optional<core::ServerCommand> command =
        resolvedCommand(trimmed, commands, pickedCommandId);
    // resolvedCommand() gives none both for an unknown name and for a shared one without a pick.
    // Counting the name again tells them apart, so that "/shrug" without such a command goes out
    // as text.
    if (!command) {
        return {
            named(commands, typed->name).size() > 1 ? Kind::Ambiguous : Kind::PlainMessage, {}, {}};
    }
    // Tested after the command is found, so a "/" text that names no command can still be sent
    // with attachments or as a reply.
    if (hasAttachments || hasReplyTarget)
        return {Kind::Unsupported, command, {}};
    return {Kind::Run, command, trimmed};
}

std::optional<CommandTrigger> commandTrigger(const QString& text, qsizetype caret,
                                             const TextLowering& lower) {
    const qsizetype slash = firstNonSpace(text);
    if (slash >= text.size() || text.at(slash) != u'/')
        return std::nullopt;
    const qsizetype wordEnd = wordEndFrom(text, slash + 1);
    // A caret before or on the slash, or beyond the word, opens no list. In "/roll" with the caret
    // at 3 the query is "ro", while wordEnd stays 5 so that a pick replaces the whole word.
    if (caret < slash + 1 || caret > wordEnd)
        return std::nullopt;
    return CommandTrigger{slash, wordEnd, lower(text.mid(slash + 1, caret - slash - 1).trimmed())};
}

QList<core::ServerCommand> commandSuggestions(const QString& query,
                                              const QList<core::ServerCommand>& commands,
                                              const core::TextComparator& compare,
                                              const TextLowering& lower) {
    QList<core::ServerCommand> offered;
    for (const core::ServerCommand& command : commands) {
        // The name is searched as stored, while the description and the bot name are lowered
        // first.
        if (query.isEmpty() || command.name.contains(query) ||
            lower(command.description).contains(query) ||
            lower(command.botDisplayName).contains(query))
            offered.append(command);
    }
    std::sort(offered.begin(), offered.end(),
              [&](const core::ServerCommand& a, const core::ServerCommand& b) {
                  // With an empty query every name counts as starting with it, so the order is by
                  // name from the beginning.
                  const bool aStarts = a.name.startsWith(query);
                  if (aStarts != b.name.startsWith(query))
                      return aStarts;
                  if (const int order = compare(a.name, b.name); order != 0)
                      return order < 0;
                  if (const int order = compare(a.botDisplayName, b.botDisplayName); order != 0)
                      return order < 0;
                  // The id makes the order complete, so the same commands survive the cut below
                  // each time.
                  return a.id < b.id;
              });
    if (offered.size() > kCommandSuggestionLimit)
        offered.resize(kCommandSuggestionLimit);
    return offered;
}

QString commandSyntax(const core::ServerCommand& command) {
    QString syntax = u'/' + command.name;
    for (const core::ServerCommand::Option& option : command.options)
        syntax += option.required ? QStringLiteral(" <%1>").arg(option.name)
                                  : QStringLiteral(" [%1]").arg(option.name);
    return syntax;
}

ComposerEdit insertCommand(const QString& text, const QList<RecordedMention>& mentions,
                           const CommandTrigger& trigger, const core::ServerCommand& command) {
    const qsizetype nameStart = trigger.slash + 1;
    const bool spaceFollows = trigger.wordEnd < text.size() && text.at(trigger.wordEnd).isSpace();
    ComposerEdit edit;
    edit.text = text.left(nameStart) + command.name +
                (spaceFollows ? QString() : QStringLiteral(" ")) + text.mid(trigger.wordEnd);
    // The last 1 steps over the whitespace, whether added or already there: "/ro" and "/ro x" both
    // become "/roll" with the caret at 6.
    edit.caret = nameStart + command.name.size() + 1;
    // Uses the general edit rule, so mentions among the arguments move with the change in length.
    edit.mentions = followEdit(text, edit.text, mentions);
    return edit;
}

} // namespace parlevo::chat
