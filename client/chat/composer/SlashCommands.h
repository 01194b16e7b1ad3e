#pragma once

#include "client/chat/composer/MentionText.h"
#include "client/core/permissions/RoleOrder.h"
#include "client/core/records/ServerRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace parlevo::chat {

// A text whose first non-space character is "/": the first word after the
// slash, lower-cased (possibly empty), and the rest, trimmed.
struct TypedCommand {
    QString name;
    QString arguments;
    bool operator==(const TypedCommand&) const = default;
};
std::optional<TypedCommand> typedCommand(const QString& text);

// The command a text runs: the user's pick while its name still equals the
// typed name, else the only command of that name; none when the text is no
// command, names no command, or names one that several bots offer.
std::optional<core::ServerCommand> resolvedCommand(const QString& text,
                                                   const QList<core::ServerCommand>& commands,
                                                   const QString& pickedCommandId);

// The pick as it stands after an edit: forgotten (empty) once the typed name
// no longer equals the picked command's name.
QString keptCommandPick(const QString& text, const QList<core::ServerCommand>& commands,
                        const QString& pickedCommandId);

// What pressing send does with the composer's shown text.
struct CommandResolution {
    enum class Kind {
        // Nothing to send: blank text and no attachments.
        Nothing,
        // An ordinary message (also a "/" text that names no command).
        PlainMessage,
        // Run `command` with `rawInput`, the whole trimmed text.
        Run,
        // Several bots offer the typed name and none was picked.
        Ambiguous,
        // A command cannot go with attachments or as a reply.
        Unsupported,
    };
    Kind kind = Kind::Nothing;
    std::optional<core::ServerCommand> command;
    QString rawInput;
    bool operator==(const CommandResolution&) const = default;
};

CommandResolution resolveCommand(const QString& text, const QList<core::ServerCommand>& commands,
                                 const QString& pickedCommandId, bool hasAttachments,
                                 bool hasReplyTarget);

// Completion: the caret inside the word after the leading "/" (from just
// after the slash to the end of that word). The query is the text between
// the slash and the caret, trimmed and lower-cased.
struct CommandTrigger {
    qsizetype slash = 0;
    // Where the command word ends (the first whitespace after it, or the end).
    qsizetype wordEnd = 0;
    QString query;
    bool operator==(const CommandTrigger&) const = default;
};
std::optional<CommandTrigger> commandTrigger(const QString& text, qsizetype caret,
                                             const TextLowering& lower = lowerInvariant);

inline constexpr int kCommandSuggestionLimit = 8;

// The commands offered for `query` (already normalised): all for an empty
// query, else those whose name, lower-cased description or bot name contains
// it; names starting with the query first, then by name, then by bot name
// through `compare`; at most 8.
QList<core::ServerCommand>
commandSuggestions(const QString& query, const QList<core::ServerCommand>& commands,
                   const core::TextComparator& compare = core::compareCodeUnits,
                   const TextLowering& lower = lowerInvariant);

// "/name" and the options, required ones in angle brackets and optional
// ones in square brackets: "/roll [sides]".
QString commandSyntax(const core::ServerCommand& command);

// Picking a command: its name replaces the command word and one whitespace
// follows it (the one already there is kept); the caret goes after it and
// the mentions follow the edit. The caller remembers the command's id as
// the pick.
ComposerEdit insertCommand(const QString& text, const QList<RecordedMention>& mentions,
                           const CommandTrigger& trigger, const core::ServerCommand& command);

} // namespace parlevo::chat
