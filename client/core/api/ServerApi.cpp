/*
 * Turns server operations into HTTP requests. A method picks the verb, fills ids into the path
 * with route, takes a body from a draft's toJson or a small helper, and hands the request to one
 * of three ApiClient senders, chosen by what the caller gets back: a list, one record or nothing.
 * No method here is a coroutine, so the request is built from the arguments before the client's
 * task is returned. Icons and backgrounds take two calls in order, first the session, then the
 * finalize call with its object key. Nothing is kept between calls.
 */
#include "client/core/api/ServerApi.h"

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiRequest.h"

#include <QJsonArray>
#include <QJsonObject>

namespace parlevo::core {
namespace {

// Shared by servers, categories and emojis, and by updateChannel, which adds a topic to the object
// it gets back. A change to the key here reaches them all.
QJsonObject nameBody(const QString& name) {
    return QJsonObject{{QStringLiteral("name"), name}};
}

// Both finalize calls, icon and background, name the uploaded object through this body.
QJsonObject objectKeyBody(const QString& objectKey) {
    return QJsonObject{{QStringLiteral("objectKey"), objectKey}};
}

// The array keeps the order of the list, which reorderRoles depends on: r2, r1 becomes {"roleIds":
// ["r2", "r1"]}. An empty list gives an empty array, not a missing key.
QJsonObject roleIdsBody(const QStringList& roleIds) {
    return QJsonObject{{QStringLiteral("roleIds"), QJsonArray::fromStringList(roleIds)}};
}

} // namespace

QCoro::Task<QList<Server>> ServerApi::getAll() {
    return m_api.sendForList<Server>(ApiRequest::get(QStringLiteral("/servers")));
}

// The ids fill the {} placeholders in the order listed, so they must stand in path order. With two
// of them, s1 and c7 in /servers/{}/channels/{} give /servers/s1/channels/c7; swapping them would
// still compile, since both are strings.
QCoro::Task<Server> ServerApi::getServer(QString serverId) {
    return m_api.sendForRecord<Server>(ApiRequest::get(route(u"/servers/{}", {serverId})));
}

QCoro::Task<Server> ServerApi::create(QString name) {
    return m_api.sendForRecord<Server>(
        ApiRequest::post(QStringLiteral("/servers"), nameBody(name)));
}

// The name is the one field this PATCH carries; pictures change through their own upload calls
// further down.
QCoro::Task<Server> ServerApi::update(QString serverId, QString name) {
    return m_api.sendForRecord<Server>(
        ApiRequest::patch(route(u"/servers/{}", {serverId}), nameBody(name)));
}

QCoro::Task<> ServerApi::deleteServer(QString serverId) {
    return m_api.sendWithoutResult(ApiRequest::del(route(u"/servers/{}", {serverId})));
}

// The path differs from that of deleteServer by its last segment alone, and both use DELETE.
// Without /membership this request would ask for the whole server to be deleted.
QCoro::Task<> ServerApi::leave(QString serverId) {
    return m_api.sendWithoutResult(ApiRequest::del(route(u"/servers/{}/membership", {serverId})));
}

// The path holds no user id because the setting belongs to the caller's own membership. The answer
// is read as the preference alone, not as a Server.
QCoro::Task<MentionPreference> ServerApi::updateOwnMentionPreference(QString serverId,
                                                                     bool mentionsEnabled) {
    return m_api.sendForRecord<MentionPreference>(
        ApiRequest::put(route(u"/servers/{}/membership/mentions", {serverId}),
                        QJsonObject{{QStringLiteral("mentionsEnabled"), mentionsEnabled}}));
}

// First step of an icon change: the body describes the file and the answer is the session to
// upload with. The file's bytes do not pass through this method.
QCoro::Task<AttachmentUploadSession> ServerApi::createIconUploadSession(QString serverId,
                                                                        UploadSessionRequest file) {
    return m_api.sendForRecord<AttachmentUploadSession>(
        ApiRequest::post(route(u"/servers/{}/icon/upload-session", {serverId}), file.toJson()));
}

// Second step, for after the upload: objectKey tells the service which stored object to take as
// the icon. It needs the same serverId as the session call, since the path is built from it again.
QCoro::Task<> ServerApi::finalizeIconUpload(QString serverId, QString objectKey) {
    return m_api.sendWithoutResult(ApiRequest::post(route(u"/servers/{}/icon/complete", {serverId}),
                                                    objectKeyBody(objectKey)));
}

QCoro::Task<> ServerApi::deleteIcon(QString serverId) {
    return m_api.sendWithoutResult(ApiRequest::del(route(u"/servers/{}/icon", {serverId})));
}

// Same two steps as for the icon, on the background's own paths. The two kinds of session share
// one record type, so the compiler will not notice a background session finished through
// finalizeIconUpload.
QCoro::Task<AttachmentUploadSession>
ServerApi::createBackgroundUploadSession(QString serverId, UploadSessionRequest file) {
    return m_api.sendForRecord<AttachmentUploadSession>(ApiRequest::post(
        route(u"/servers/{}/background/upload-session", {serverId}), file.toJson()));
}

QCoro::Task<> ServerApi::finalizeBackgroundUpload(QString serverId, QString objectKey) {
    return m_api.sendWithoutResult(ApiRequest::post(
        route(u"/servers/{}/background/complete", {serverId}), objectKeyBody(objectKey)));
}

QCoro::Task<> ServerApi::deleteBackground(QString serverId) {
    return m_api.sendWithoutResult(ApiRequest::del(route(u"/servers/{}/background", {serverId})));
}

QCoro::Task<QList<VoiceChannelState>> ServerApi::getVoiceState(QString serverId) {
    return m_api.sendForList<VoiceChannelState>(
        ApiRequest::get(route(u"/servers/{}/voice-state", {serverId})));
}

QCoro::Task<QList<ServerCommand>> ServerApi::getCommands(QString serverId) {
    return m_api.sendForList<ServerCommand>(
        ApiRequest::get(route(u"/servers/{}/commands", {serverId})));
}

QCoro::Task<QList<ReadStateSnapshot>> ServerApi::getChannelReadStates(QString serverId) {
    return m_api.sendForList<ReadStateSnapshot>(
        ApiRequest::get(route(u"/servers/{}/read-states", {serverId})));
}

// Categories are not part of this request; a caller that draws the full channel list also needs
// getChannelCategories.
QCoro::Task<QList<Channel>> ServerApi::getChannels(QString serverId) {
    return m_api.sendForList<Channel>(ApiRequest::get(route(u"/servers/{}/channels", {serverId})));
}

QCoro::Task<Channel> ServerApi::createChannel(QString serverId, ChannelDraft draft) {
    return m_api.sendForRecord<Channel>(
        ApiRequest::post(route(u"/servers/{}/channels", {serverId}), draft.toJson()));
}

QCoro::Task<Channel> ServerApi::updateChannel(QString serverId, QString channelId, QString name,
                                              std::optional<QString> topic) {
    // Starts from the shared name body and adds the topic, so both keys are set on each call. To
    // rename a channel and keep its topic, pass the current topic again, because std::nullopt
    // clears it.
    QJsonObject body = nameBody(name);
    body.insert(QStringLiteral("topic"), nullable(topic));
    return m_api.sendForRecord<Channel>(
        ApiRequest::patch(route(u"/servers/{}/channels/{}", {serverId, channelId}), body));
}

QCoro::Task<> ServerApi::deleteChannel(QString serverId, QString channelId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/servers/{}/channels/{}", {serverId, channelId})));
}

// The word categories stands here in the place where updateChannel and deleteChannel put a channel
// id, so the path has the shape of a single channel's path but addresses the collection.
QCoro::Task<QList<ChannelCategory>> ServerApi::getChannelCategories(QString serverId) {
    return m_api.sendForList<ChannelCategory>(
        ApiRequest::get(route(u"/servers/{}/channels/categories", {serverId})));
}

QCoro::Task<ChannelCategory> ServerApi::createCategory(QString serverId, QString name) {
    return m_api.sendForRecord<ChannelCategory>(
        ApiRequest::post(route(u"/servers/{}/channels/categories", {serverId}), nameBody(name)));
}

// Takes two ids and a name, three strings in a row; the first two go into the path and the last
// into the body, so a mix-up in a call is not caught by the compiler.
QCoro::Task<ChannelCategory> ServerApi::updateCategory(QString serverId, QString categoryId,
                                                       QString name) {
    return m_api.sendForRecord<ChannelCategory>(ApiRequest::patch(
        route(u"/servers/{}/channels/categories/{}", {serverId, categoryId}), nameBody(name)));
}

QCoro::Task<> ServerApi::deleteCategory(QString serverId, QString categoryId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/servers/{}/channels/categories/{}", {serverId, categoryId})));
}

// The new arrangement goes out as one PUT holding the layout, rather than as a PATCH per moved
// channel.
QCoro::Task<> ServerApi::reorderChannelLayout(QString serverId, ChannelLayout layout) {
    return m_api.sendWithoutResult(
        ApiRequest::put(route(u"/servers/{}/channels/layout", {serverId}), layout.toJson()));
}

QCoro::Task<QList<PermissionOverride>> ServerApi::getChannelPermissions(QString serverId,
                                                                        QString channelId) {
    return m_api.sendForList<PermissionOverride>(
        ApiRequest::get(route(u"/servers/{}/channels/{}/permissions", {serverId, channelId})));
}

// Puts the list to the same path that getChannelPermissions reads. The list given is the whole
// body, so to change one override out of three, fetch the three, edit one and send all three back.
QCoro::Task<> ServerApi::replaceChannelPermissions(QString serverId, QString channelId,
                                                   QList<PermissionOverride> overrides) {
    return m_api.sendWithoutResult(
        ApiRequest::put(route(u"/servers/{}/channels/{}/permissions", {serverId, channelId}),
                        permissionOverridesToJson(overrides)));
}

// Category permissions live under /categories/{}, while creating, renaming and deleting a category
// goes through /channels/categories/{}. The two prefixes are not interchangeable.
QCoro::Task<QList<PermissionOverride>> ServerApi::getCategoryPermissions(QString serverId,
                                                                         QString categoryId) {
    return m_api.sendForList<PermissionOverride>(
        ApiRequest::get(route(u"/servers/{}/categories/{}/permissions", {serverId, categoryId})));
}

// Works like replaceChannelPermissions and uses the same JSON writer, so a change to the override
// format affects channels and categories together.
QCoro::Task<> ServerApi::replaceCategoryPermissions(QString serverId, QString categoryId,
                                                    QList<PermissionOverride> overrides) {
    return m_api.sendWithoutResult(
        ApiRequest::put(route(u"/servers/{}/categories/{}/permissions", {serverId, categoryId}),
                        permissionOverridesToJson(overrides)));
}

QCoro::Task<QList<ServerMember>> ServerApi::getMembers(QString serverId) {
    return m_api.sendForList<ServerMember>(
        ApiRequest::get(route(u"/servers/{}/members", {serverId})));
}

QCoro::Task<MemberDirectoryPage> ServerApi::getMemberDirectoryPage(QString serverId, int limit,
                                                                   std::optional<QString> cursor) {
    // Built as a named request because the query is added in steps; the other reads here pass
    // theirs on directly.
    ApiRequest request = ApiRequest::get(route(u"/servers/{}/members/directory", {serverId}));
    // Sent as decimal text, so the default of 120 becomes limit=120. The value is passed on as
    // given, without a range check here.
    request.withQuery(QStringLiteral("limit"), QString::number(limit));
    // The optional is handed over as it is, so the choice between a first page and a later one
    // rests with the caller.
    request.withQuery(QStringLiteral("cursor"), cursor);
    // The request is moved because it is not used again after this point.
    return m_api.sendForRecord<MemberDirectoryPage>(std::move(request));
}

// Removes another user's membership by id, whereas leave addresses the caller's own without one.
// Barring the user is a separate request, applyMemberBan.
QCoro::Task<> ServerApi::kickMember(QString serverId, QString userId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/servers/{}/members/{}", {serverId, userId})));
}

// The list is the member's full set of roles, not an addition. For a member with r1 and r2 who is
// to gain r3, send r1, r2 and r3.
QCoro::Task<> ServerApi::updateMemberRoles(QString serverId, QString userId, QStringList roleIds) {
    return m_api.sendWithoutResult(ApiRequest::put(
        route(u"/servers/{}/members/{}/roles", {serverId, userId}), roleIdsBody(roleIds)));
}

// One PUT serves both directions, with isMuted false lifting the mute. Timeouts and bans differ:
// they are set with PUT and cleared with DELETE on the same path.
QCoro::Task<> ServerApi::updateMemberMute(QString serverId, QString userId, bool isMuted) {
    return m_api.sendWithoutResult(
        ApiRequest::put(route(u"/servers/{}/members/{}/mute", {serverId, userId}),
                        QJsonObject{{QStringLiteral("isMuted"), isMuted}}));
}

QCoro::Task<> ServerApi::applyMemberTimeout(QString serverId, QString userId,
                                            TimeoutDraft timeout) {
    return m_api.sendWithoutResult(ApiRequest::put(
        route(u"/servers/{}/members/{}/timeout", {serverId, userId}), timeout.toJson()));
}

QCoro::Task<> ServerApi::clearMemberTimeout(QString serverId, QString userId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/servers/{}/members/{}/timeout", {serverId, userId})));
}

// The ban is set and cleared under the member's path, but the list of bans is read from
// /servers/{}/bans by getBans.
QCoro::Task<> ServerApi::applyMemberBan(QString serverId, QString userId, BanDraft ban) {
    return m_api.sendWithoutResult(
        ApiRequest::put(route(u"/servers/{}/members/{}/ban", {serverId, userId}), ban.toJson()));
}

QCoro::Task<> ServerApi::clearMemberBan(QString serverId, QString userId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/servers/{}/members/{}/ban", {serverId, userId})));
}

// The user is named in the path and the target channel in the body, so this reads as setting a
// property of the member.
QCoro::Task<> ServerApi::moveMemberVoiceChannel(QString serverId, QString userId,
                                                QString channelId) {
    return m_api.sendWithoutResult(
        ApiRequest::put(route(u"/servers/{}/members/{}/voice-channel", {serverId, userId}),
                        QJsonObject{{QStringLiteral("channelId"), channelId}}));
}

QCoro::Task<QList<Ban>> ServerApi::getBans(QString serverId) {
    return m_api.sendForList<Ban>(ApiRequest::get(route(u"/servers/{}/bans", {serverId})));
}

QCoro::Task<QList<ModerationLogEntry>> ServerApi::getModerationLogs(QString serverId) {
    return m_api.sendForList<ModerationLogEntry>(
        ApiRequest::get(route(u"/servers/{}/moderation/logs", {serverId})));
}

QCoro::Task<QList<Role>> ServerApi::getRoles(QString serverId) {
    return m_api.sendForList<Role>(ApiRequest::get(route(u"/servers/{}/roles", {serverId})));
}

// Both cases send the same POST; without a draft the body is an empty JSON object, so the request
// still has a JSON body.
QCoro::Task<Role> ServerApi::createRole(QString serverId, std::optional<RoleDraft> draft) {
    return m_api.sendForRecord<Role>(ApiRequest::post(route(u"/servers/{}/roles", {serverId}),
                                                      draft ? draft->toJson() : QJsonObject()));
}

// A draft is required here, unlike in createRole, since a PATCH without fields would have nothing
// to change.
QCoro::Task<Role> ServerApi::updateRole(QString serverId, QString roleId, RoleDraft draft) {
    return m_api.sendForRecord<Role>(
        ApiRequest::patch(route(u"/servers/{}/roles/{}", {serverId, roleId}), draft.toJson()));
}

QCoro::Task<> ServerApi::deleteRole(QString serverId, QString roleId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/servers/{}/roles/{}", {serverId, roleId})));
}

// Uses the same body as updateMemberRoles, but here the position of an id is the message: r3, r1,
// r2 asks for exactly that order. Sorting the list on the way would undo the caller's intent.
QCoro::Task<> ServerApi::reorderRoles(QString serverId, QStringList roleIds) {
    return m_api.sendWithoutResult(
        ApiRequest::put(route(u"/servers/{}/roles/order", {serverId}), roleIdsBody(roleIds)));
}

QCoro::Task<QList<ServerEmoji>> ServerApi::getEmojis(QString serverId) {
    return m_api.sendForList<ServerEmoji>(
        ApiRequest::get(route(u"/servers/{}/emojis", {serverId})));
}

// An emoji starts with an upload session like an icon, but has no finalize call in this class;
// createEmoji follows instead and makes the record from the draft.
QCoro::Task<AttachmentUploadSession>
ServerApi::createEmojiUploadSession(QString serverId, UploadSessionRequest file) {
    return m_api.sendForRecord<AttachmentUploadSession>(
        ApiRequest::post(route(u"/servers/{}/emojis/upload-session", {serverId}), file.toJson()));
}

QCoro::Task<ServerEmoji> ServerApi::createEmoji(QString serverId, EmojiDraft draft) {
    return m_api.sendForRecord<ServerEmoji>(
        ApiRequest::post(route(u"/servers/{}/emojis", {serverId}), draft.toJson()));
}

// Changes the name alone. The body has no place for a new picture, so that takes a new emoji.
QCoro::Task<ServerEmoji> ServerApi::updateEmoji(QString serverId, QString emojiId, QString name) {
    return m_api.sendForRecord<ServerEmoji>(
        ApiRequest::patch(route(u"/servers/{}/emojis/{}", {serverId, emojiId}), nameBody(name)));
}

QCoro::Task<> ServerApi::deleteEmoji(QString serverId, QString emojiId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/servers/{}/emojis/{}", {serverId, emojiId})));
}

QCoro::Task<QList<Invite>> ServerApi::getInvites(QString serverId) {
    return m_api.sendForList<Invite>(ApiRequest::get(route(u"/servers/{}/invites", {serverId})));
}

// As with createRole, a missing draft becomes an empty object rather than a different request.
QCoro::Task<Invite> ServerApi::createInvite(QString serverId, std::optional<InviteDraft> draft) {
    return m_api.sendForRecord<Invite>(ApiRequest::post(route(u"/servers/{}/invites", {serverId}),
                                                        draft ? draft->toJson() : QJsonObject()));
}

QCoro::Task<> ServerApi::deleteInvite(QString serverId, QString inviteId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/servers/{}/invites/{}", {serverId, inviteId})));
}

// The recipient goes in the body under targetUserId; the answer is a DirectInviteResult, not the
// Invite that createInvite returns.
QCoro::Task<DirectInviteResult> ServerApi::sendDirectInvite(QString serverId,
                                                            QString targetUserId) {
    return m_api.sendForRecord<DirectInviteResult>(
        ApiRequest::post(route(u"/servers/{}/invites/direct-messages", {serverId}),
                         QJsonObject{{QStringLiteral("targetUserId"), targetUserId}}));
}

} // namespace parlevo::core
