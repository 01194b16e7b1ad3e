/*
 * Lists a server's bot commands and runs one of them in a text channel. Running checks the
 * caller's right to write there, finds the command by the id sent, and compares it with the name
 * typed in the raw input. The answer is then built as a message from the command's bot and handed
 * to publishMessage, so the HTTP response itself stays empty.
 */
#include "devservice/routes/CommandRoutes.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/BotCommands.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/MessageRoutes.h"

#include <QJsonArray>

namespace devservice {

namespace {

// The same bound as a message's content: the answer may repeat the input.
constexpr qsizetype maxRawInput = 4000;
// Other route files use the names invalid and list as well; the unnamed namespace keeps them from
// clashing when linked.
const QString invalid = QStringLiteral("messages.request_invalid");

ApiResponse list(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    QJsonArray commands;
    for (const auto& command : ctx.commands.forServer(access.server.id))
        commands.append(command.toJson());
    return ApiResponse::json(commands);
}

// The caller's label in the server: nickname, else display name.
QString invokerName(ServiceContext& ctx, const QString& serverId, const QString& userId) {
    const auto member = ctx.servers.member(serverId, userId);
    // Without a member record the name is empty, and the command is still answered.
    if (!member)
        return {};
    // A nickname of spaces alone counts as none. Any other is returned as stored, with its outer
    // spaces.
    return member->nickname.trimmed().isEmpty() ? member->displayName : member->nickname;
}

ApiResponse run(ServiceContext& ctx, const ApiRequest& request) {
    const auto [channel, access, channelPermissions] =
        ctx.access.channel(request.param("channelId"), request.userId);
    // A command makes a message appear in the channel, so its caller passes the checks for
    // sending: the permission, the channel type and a block in force at this moment. They come
    // before the body is read.
    AccessControl::requireChannel(channelPermissions, permissions::SendMessages);
    if (channel.type != QLatin1String("text"))
        badRequest(invalid, QStringLiteral("Commands run in text channels."));
    if (ctx.servers.sendBlocked(channel.serverId, request.userId, nowIso()))
        forbidden(QStringLiteral("messages.send_blocked"),
                  QStringLiteral("You cannot send messages right now."));
    const auto body = JsonBody::parse(request.body, invalid);

    const QString commandId = body.optionalString("commandId").value_or(QString()).trimmed();
    if (commandId.isEmpty())
        badRequest(QStringLiteral("messages.command_selection_required"),
                   QStringLiteral("Choose a command."));
    // The lookup is bound to the channel's server, so the id of a command from another server is
    // answered as unknown.
    const auto command = ctx.commands.byId(channel.serverId, commandId);
    if (!command)
        notFound(QStringLiteral("messages.command_target_not_found"),
                 QStringLiteral("This server offers no such command."));

    const QString rawInput = body.optionalString("rawInput").value_or(QString()).trimmed();
    if (rawInput.size() > maxRawInput)
        badRequest(QStringLiteral("messages.command_format_invalid"),
                   QStringLiteral("The command is too long."),
                   QJsonObject{{"maxLength", maxRawInput}});
    const auto typed = parseTypedCommand(rawInput);
    if (!typed)
        badRequest(QStringLiteral("messages.command_format_invalid"),
                   QStringLiteral("A command starts with \"/\" and its name."));
    // The command is chosen by id, while its arguments come from the typed text, so both must name
    // the same one. Picking the id of "roll" but typing "/dice 6" is refused rather than handing
    // the arguments of one command to another.
    if (typed->name != command->name)
        badRequest(QStringLiteral("messages.command_name_mismatch"),
                   QStringLiteral("The input names another command."));

    // The author is the bot, not the caller; the caller shows up only through the name passed to
    // answerCommand.
    MessageRecord answer;
    answer.id = newId();
    answer.channelId = channel.id;
    answer.authorId = command->botId;
    answer.content = answerCommand(command->action, typed->arguments,
                                   invokerName(ctx, channel.serverId, request.userId));
    answer.createdAt = nowIso();
    publishMessage(ctx, channel, answer);
    return ApiResponse::noContent();
}

} // namespace

void registerCommandRoutes(Router& router, ServiceContext& ctx) {
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    router.get("/api/servers/{serverId}/commands", bind(list));
    router.post("/api/channels/{channelId}/interactions/commands", bind(run));
}

} // namespace devservice
