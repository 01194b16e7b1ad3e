/*
 * Covers what a client can do to a server and what hangs under it: channels, categories, members,
 * roles, emojis and invites. Each method fills a path, adds a body or query where needed, and
 * returns the client's task directly without being a coroutine itself. Calls through `send` give
 * the answer as raw JSON; calls through `sendWithoutResult` tell the caller no more than that the
 * request is done. No state is kept between calls, so multi-step work such as uploads has to be
 * ordered by the caller.
 */
#include "client/core/ServerApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiRequest.h"

#include <QJsonArray>

namespace parlevo::core {

// The path has no ids to fill in, so it is a plain literal instead of a route call.
QCoro::Task<QJsonValue> ServerApi::getAll() {
    ApiRequest request{"GET", QStringLiteral("/servers")};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getServer(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}", {serverId})};
    return m_api.send(std::move(request));
}

// Wraps the name in an object: "Chess" is sent as {"name":"Chess"}. The text isn't trimmed or
// checked, so an empty name goes out too.
QCoro::Task<QJsonValue> ServerApi::create(QString name) {
    ApiRequest request{"POST", QStringLiteral("/servers")};
    request.withBody(QJsonObject{{QStringLiteral("name"), name}});
    return m_api.send(std::move(request));
}

// The caller's object is the whole PATCH body; which fields it may hold isn't checked here.
QCoro::Task<QJsonValue> ServerApi::update(QString serverId, QJsonObject body) {
    ApiRequest request{"PATCH", route(u"/servers/{}", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<> ServerApi::deleteServer(QString serverId) {
    ApiRequest request{"DELETE", route(u"/servers/{}", {serverId})};
    return m_api.sendWithoutResult(std::move(request));
}

// Only the `/membership` suffix separates this from deleteServer, which sends the same verb to the
// server itself. Keep the two paths apart when editing.
QCoro::Task<> ServerApi::leave(QString serverId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/membership", {serverId})};
    return m_api.sendWithoutResult(std::move(request));
}

// The path holds no user id; it speaks of the caller's own membership. Both values are sent, so
// turning mentions off gives {"mentionsEnabled":false} and not an empty body.
QCoro::Task<QJsonValue> ServerApi::updateOwnMentionPreference(QString serverId,
                                                              bool mentionsEnabled) {
    ApiRequest request{"PUT", route(u"/servers/{}/membership/mentions", {serverId})};
    request.withBody(QJsonObject{{QStringLiteral("mentionsEnabled"), mentionsEnabled}});
    return m_api.send(std::move(request));
}

// First half of changing the icon. The answer goes to the caller, and this class neither transfers
// the image nor goes on to finalizeIconUpload by itself.
QCoro::Task<QJsonValue> ServerApi::createIconUploadSession(QString serverId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/icon/upload-session", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

// Second half, to be called once the upload begun with createIconUploadSession is done. The body
// comes from the caller, as nothing from the first answer is remembered here.
QCoro::Task<QJsonValue> ServerApi::finalizeIconUpload(QString serverId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/icon/complete", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

// Returns the service's answer, unlike deleteServer and the other deletes that discard it.
QCoro::Task<QJsonValue> ServerApi::deleteIcon(QString serverId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/icon", {serverId})};
    return m_api.send(std::move(request));
}

// The background follows the same steps as the icon under its own path: session, upload by the
// caller, then finalizeBackgroundUpload.
QCoro::Task<QJsonValue> ServerApi::createBackgroundUploadSession(QString serverId,
                                                                 QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/background/upload-session", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::finalizeBackgroundUpload(QString serverId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/background/complete", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::deleteBackground(QString serverId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/background", {serverId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getVoiceState(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/voice-state", {serverId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getCommands(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/commands", {serverId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getChannelReadStates(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/read-states", {serverId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getChannels(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/channels", {serverId})};
    return m_api.send(std::move(request));
}

// Posts to the collection that getChannels reads, and the answer is returned to the caller.
QCoro::Task<QJsonValue> ServerApi::createChannel(QString serverId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/channels", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

// The server id comes first and the channel id second. Both are QString, so swapped arguments
// would compile and address the wrong path.
QCoro::Task<QJsonValue> ServerApi::updateChannel(QString serverId, QString channelId,
                                                 QJsonObject body) {
    ApiRequest request{"PATCH", route(u"/servers/{}/channels/{}", {serverId, channelId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<> ServerApi::deleteChannel(QString serverId, QString channelId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/channels/{}", {serverId, channelId})};
    return m_api.sendWithoutResult(std::move(request));
}

// `categories` is a fixed word in the place where updateChannel and deleteChannel put a channel
// id.
QCoro::Task<QJsonValue> ServerApi::getChannelCategories(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/channels/categories", {serverId})};
    return m_api.send(std::move(request));
}

// Takes the bare name and builds the object itself, whereas updateCategory expects a ready body.
QCoro::Task<QJsonValue> ServerApi::createCategory(QString serverId, QString name) {
    ApiRequest request{"POST", route(u"/servers/{}/channels/categories", {serverId})};
    request.withBody(QJsonObject{{QStringLiteral("name"), name}});
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::updateCategory(QString serverId, QString categoryId,
                                                  QJsonObject body) {
    ApiRequest request{"PATCH",
                       route(u"/servers/{}/channels/categories/{}", {serverId, categoryId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

// Sends the category id alone; it says nothing about the channels that were in the category.
QCoro::Task<> ServerApi::deleteCategory(QString serverId, QString categoryId) {
    ApiRequest request{"DELETE",
                       route(u"/servers/{}/channels/categories/{}", {serverId, categoryId})};
    return m_api.sendWithoutResult(std::move(request));
}

// Sends the layout of channels in one request and returns no body, so a caller that wants to see
// the stored order has to read it back, for instance with getChannels.
QCoro::Task<> ServerApi::reorderChannelLayout(QString serverId, QJsonObject body) {
    ApiRequest request{"PUT", route(u"/servers/{}/channels/layout", {serverId})};
    request.withBody(body);
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getChannelPermissions(QString serverId, QString channelId) {
    ApiRequest request{"GET", route(u"/servers/{}/channels/{}/permissions", {serverId, channelId})};
    return m_api.send(std::move(request));
}

// The array is wrapped in an object under `overrides`. An empty array is still sent, as
// {"overrides":[]}, and isn't turned into a request without a body.
QCoro::Task<> ServerApi::replaceChannelPermissions(QString serverId, QString channelId,
                                                   QJsonArray overrides) {
    ApiRequest request{"PUT", route(u"/servers/{}/channels/{}/permissions", {serverId, channelId})};
    request.withBody(QJsonObject{{QStringLiteral("overrides"), overrides}});
    return m_api.sendWithoutResult(std::move(request));
}

// Category permissions sit under `/categories/{}`, not under the `/channels/categories/{}` used to
// edit the category itself. The difference is easy to lose when copying a path.
QCoro::Task<QJsonValue> ServerApi::getCategoryPermissions(QString serverId, QString categoryId) {
    ApiRequest request{"GET",
                       route(u"/servers/{}/categories/{}/permissions", {serverId, categoryId})};
    return m_api.send(std::move(request));
}

// Same body shape as replaceChannelPermissions, written to the path that getCategoryPermissions
// reads.
QCoro::Task<> ServerApi::replaceCategoryPermissions(QString serverId, QString categoryId,
                                                    QJsonArray overrides) {
    ApiRequest request{"PUT",
                       route(u"/servers/{}/categories/{}/permissions", {serverId, categoryId})};
    request.withBody(QJsonObject{{QStringLiteral("overrides"), overrides}});
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getMembers(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/members", {serverId})};
    return m_api.send(std::move(request));
}

// Fetches a single page and doesn't loop. The caller takes the next cursor from the raw answer and
// passes it in; for the first page it has none to give.
QCoro::Task<QJsonValue> ServerApi::getMemberDirectoryPage(QString serverId, int limit,
                                                          std::optional<QString> cursor) {
    ApiRequest request{"GET", route(u"/servers/{}/members/directory", {serverId})};
    request.withQuery(QStringLiteral("limit"), QString::number(limit));
    request.withQuery(QStringLiteral("cursor"), cursor);
    return m_api.send(std::move(request));
}

// Removes the member by user id, while leave addresses the caller's own membership without one.
QCoro::Task<> ServerApi::kickMember(QString serverId, QString userId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/members/{}", {serverId, userId})};
    return m_api.sendWithoutResult(std::move(request));
}

// The ids become a JSON array in the given order, so r1 and r2 are sent as
// {"roleIds":["r1","r2"]}. An empty list is sent as an empty array, not left out.
QCoro::Task<> ServerApi::updateMemberRoles(QString serverId, QString userId, QStringList roleIds) {
    ApiRequest request{"PUT", route(u"/servers/{}/members/{}/roles", {serverId, userId})};
    request.withBody(QJsonObject{{QStringLiteral("roleIds"), QJsonArray::fromStringList(roleIds)}});
    return m_api.sendWithoutResult(std::move(request));
}

// Muting and unmuting are the same PUT with a different flag, where timeouts and bans use a PUT
// and DELETE pair instead.
QCoro::Task<> ServerApi::updateMemberMute(QString serverId, QString userId, bool isMuted) {
    ApiRequest request{"PUT", route(u"/servers/{}/members/{}/mute", {serverId, userId})};
    request.withBody(QJsonObject{{QStringLiteral("isMuted"), isMuted}});
    return m_api.sendWithoutResult(std::move(request));
}

// The terms of the timeout are in the caller's body; clearMemberTimeout ends it on the same path.
QCoro::Task<> ServerApi::applyMemberTimeout(QString serverId, QString userId, QJsonObject body) {
    ApiRequest request{"PUT", route(u"/servers/{}/members/{}/timeout", {serverId, userId})};
    request.withBody(body);
    return m_api.sendWithoutResult(std::move(request));
}

// Needs no body, since the verb and the member's path say everything.
QCoro::Task<> ServerApi::clearMemberTimeout(QString serverId, QString userId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/members/{}/timeout", {serverId, userId})};
    return m_api.sendWithoutResult(std::move(request));
}

// Works on one member's `/ban`, while getBans reads the server's separate `/bans` list.
QCoro::Task<> ServerApi::applyMemberBan(QString serverId, QString userId, QJsonObject body) {
    ApiRequest request{"PUT", route(u"/servers/{}/members/{}/ban", {serverId, userId})};
    request.withBody(body);
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<> ServerApi::clearMemberBan(QString serverId, QString userId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/members/{}/ban", {serverId, userId})};
    return m_api.sendWithoutResult(std::move(request));
}

// Takes three ids of the same type. The first two go into the path and the target channel into the
// body as `channelId`, so their order matters.
QCoro::Task<> ServerApi::moveMemberVoiceChannel(QString serverId, QString userId,
                                                QString channelId) {
    ApiRequest request{"PUT", route(u"/servers/{}/members/{}/voice-channel", {serverId, userId})};
    request.withBody(QJsonObject{{QStringLiteral("channelId"), channelId}});
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getBans(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/bans", {serverId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getModerationLogs(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/moderation/logs", {serverId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getRoles(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/roles", {serverId})};
    return m_api.send(std::move(request));
}

// Posts to the collection that getRoles lists, with the role's fields supplied by the caller.
QCoro::Task<QJsonValue> ServerApi::createRole(QString serverId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/roles", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

// The role id is a path segment here, in the same position as the fixed word `order` in
// reorderRoles.
QCoro::Task<QJsonValue> ServerApi::updateRole(QString serverId, QString roleId, QJsonObject body) {
    ApiRequest request{"PATCH", route(u"/servers/{}/roles/{}", {serverId, roleId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<> ServerApi::deleteRole(QString serverId, QString roleId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/roles/{}", {serverId, roleId})};
    return m_api.sendWithoutResult(std::move(request));
}

// The position in the list is the message: the array keeps the order of `roleIds`, so sorting or
// removing duplicates on the way would change what is asked for.
QCoro::Task<> ServerApi::reorderRoles(QString serverId, QStringList roleIds) {
    ApiRequest request{"PUT", route(u"/servers/{}/roles/order", {serverId})};
    request.withBody(QJsonObject{{QStringLiteral("roleIds"), QJsonArray::fromStringList(roleIds)}});
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getEmojis(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/emojis", {serverId})};
    return m_api.send(std::move(request));
}

// Starts an emoji upload. There is no finalize call as there is for icons; createEmoji is the
// separate request that posts to the collection itself.
QCoro::Task<QJsonValue> ServerApi::createEmojiUploadSession(QString serverId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/emojis/upload-session", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

// The body isn't linked to an earlier upload session here, so the caller has to supply whatever
// ties the two together.
QCoro::Task<QJsonValue> ServerApi::createEmoji(QString serverId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/emojis", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::updateEmoji(QString serverId, QString emojiId,
                                               QJsonObject body) {
    ApiRequest request{"PATCH", route(u"/servers/{}/emojis/{}", {serverId, emojiId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<> ServerApi::deleteEmoji(QString serverId, QString emojiId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/emojis/{}", {serverId, emojiId})};
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<QJsonValue> ServerApi::getInvites(QString serverId) {
    ApiRequest request{"GET", route(u"/servers/{}/invites", {serverId})};
    return m_api.send(std::move(request));
}

// Options for the invite travel in the caller's body, and the answer is returned so that the
// caller can read the new invite.
QCoro::Task<QJsonValue> ServerApi::createInvite(QString serverId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/invites", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

// Takes the invite's id within the server, not the invite code with which InviteApi looks up and
// joins.
QCoro::Task<> ServerApi::deleteInvite(QString serverId, QString inviteId) {
    ApiRequest request{"DELETE", route(u"/servers/{}/invites/{}", {serverId, inviteId})};
    return m_api.sendWithoutResult(std::move(request));
}

// Posts below `/invites` but to its own fixed path, and unlike deleteInvite it returns the answer.
QCoro::Task<QJsonValue> ServerApi::sendDirectInvite(QString serverId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/servers/{}/invites/direct-messages", {serverId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

} // namespace parlevo::core
