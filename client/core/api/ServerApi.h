/*
 * Declares the coroutine-style interface for working with servers. The return type tells how an
 * answer is used: a list, a single record, or Task<> where the caller learns of completion but
 * gets no data. Arguments are taken by value, and the object holds nothing but a reference to the
 * shared ApiClient, so calls do not depend on one another through this class. What order there is
 * comes from the service's steps, such as a session before its finalize call.
 */
#pragma once

#include "client/core/records/MessageRecords.h"
#include "client/core/records/ReadStateRecords.h"
#include "client/core/records/ServerRecords.h"
#include "client/core/records/VoiceRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

// A forward declaration is enough because the class holds a reference; users of this header do not
// pull in the client's own header through it.
class ApiClient;

// Servers: the server itself and its media, channels, categories and layout, members, roles and
// moderation, emojis and invites. Paths are built here only; every call goes through the `api`
// request path and every answer is read as its record.
class ServerApi {
public:
    // Stores the reference without owning the client, so the ApiClient must outlive this object.
    // The constructor is explicit, so a client does not turn into a ServerApi by accident.
    explicit ServerApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<QList<Server>> getAll();
    QCoro::Task<Server> getServer(QString serverId);
    // Returns the new server as a record, so its id is at hand without a second request.
    QCoro::Task<Server> create(QString name);
    QCoro::Task<Server> update(QString serverId, QString name);
    QCoro::Task<> deleteServer(QString serverId);
    // Acts on the caller's own membership; to remove someone else, use kickMember.
    QCoro::Task<> leave(QString serverId);
    QCoro::Task<MentionPreference> updateOwnMentionPreference(QString serverId,
                                                              bool mentionsEnabled);
    // Icon and background: the new picture reaches every client, this one
    // included, with the server's update event; the answers are not read.
    QCoro::Task<AttachmentUploadSession> createIconUploadSession(QString serverId,
                                                                 UploadSessionRequest file);
    // Call it after createIconUploadSession and the upload itself, with the key of the uploaded
    // object.
    QCoro::Task<> finalizeIconUpload(QString serverId, QString objectKey);
    QCoro::Task<> deleteIcon(QString serverId);
    QCoro::Task<AttachmentUploadSession> createBackgroundUploadSession(QString serverId,
                                                                       UploadSessionRequest file);
    // The background counterpart of finalizeIconUpload; a key from an icon session does not belong
    // here.
    QCoro::Task<> finalizeBackgroundUpload(QString serverId, QString objectKey);
    QCoro::Task<> deleteBackground(QString serverId);
    QCoro::Task<QList<VoiceChannelState>> getVoiceState(QString serverId);
    QCoro::Task<QList<ServerCommand>> getCommands(QString serverId);
    QCoro::Task<QList<ReadStateSnapshot>> getChannelReadStates(QString serverId);
    QCoro::Task<QList<Channel>> getChannels(QString serverId);
    QCoro::Task<Channel> createChannel(QString serverId, ChannelDraft draft);
    // Name and topic are sent together; no topic clears it.
    QCoro::Task<Channel> updateChannel(QString serverId, QString channelId, QString name,
                                       std::optional<QString> topic);
    QCoro::Task<> deleteChannel(QString serverId, QString channelId);
    QCoro::Task<QList<ChannelCategory>> getChannelCategories(QString serverId);
    QCoro::Task<ChannelCategory> createCategory(QString serverId, QString name);
    // Renames the category. Its position is handled by reorderChannelLayout and its overrides by
    // replaceCategoryPermissions.
    QCoro::Task<ChannelCategory> updateCategory(QString serverId, QString categoryId, QString name);
    QCoro::Task<> deleteCategory(QString serverId, QString categoryId);
    QCoro::Task<> reorderChannelLayout(QString serverId, ChannelLayout layout);
    QCoro::Task<QList<PermissionOverride>> getChannelPermissions(QString serverId,
                                                                 QString channelId);
    // Takes the complete list of overrides, not a difference; begin from getChannelPermissions
    // when changing one entry.
    QCoro::Task<> replaceChannelPermissions(QString serverId, QString channelId,
                                            QList<PermissionOverride> overrides);
    QCoro::Task<QList<PermissionOverride>> getCategoryPermissions(QString serverId,
                                                                  QString categoryId);
    QCoro::Task<> replaceCategoryPermissions(QString serverId, QString categoryId,
                                             QList<PermissionOverride> overrides);
    // Takes no limit or cursor, so the list comes in one answer; getMemberDirectoryPage reads
    // members in pages instead.
    QCoro::Task<QList<ServerMember>> getMembers(QString serverId);
    // Called with a server id alone, it asks for 120 entries and passes no cursor. For a later
    // page, give the limit explicitly too, since the cursor is the third argument.
    QCoro::Task<MemberDirectoryPage>
    getMemberDirectoryPage(QString serverId, int limit = 120,
                           std::optional<QString> cursor = std::nullopt);
    QCoro::Task<> kickMember(QString serverId, QString userId);
    // Replaces the member's roles with this list, so an empty list asks for none.
    QCoro::Task<> updateMemberRoles(QString serverId, QString userId, QStringList roleIds);
    // Pass false to unmute; there is no separate clearing call as there is for timeouts and bans.
    QCoro::Task<> updateMemberMute(QString serverId, QString userId, bool isMuted);
    QCoro::Task<> applyMemberTimeout(QString serverId, QString userId, TimeoutDraft timeout);
    // Needs no draft, since it deletes whatever timeout is set for this member.
    QCoro::Task<> clearMemberTimeout(QString serverId, QString userId);
    QCoro::Task<> applyMemberBan(QString serverId, QString userId, BanDraft ban);
    QCoro::Task<> clearMemberBan(QString serverId, QString userId);
    QCoro::Task<> moveMemberVoiceChannel(QString serverId, QString userId, QString channelId);
    QCoro::Task<QList<Ban>> getBans(QString serverId);
    QCoro::Task<QList<ModerationLogEntry>> getModerationLogs(QString serverId);
    QCoro::Task<QList<Role>> getRoles(QString serverId);
    // Without a draft the service makes a role of its defaults.
    QCoro::Task<Role> createRole(QString serverId, std::optional<RoleDraft> draft = std::nullopt);
    QCoro::Task<Role> updateRole(QString serverId, QString roleId, RoleDraft draft);
    QCoro::Task<> deleteRole(QString serverId, QString roleId);
    // The order of the ids is the order requested, so do not pass them from an unordered set.
    QCoro::Task<> reorderRoles(QString serverId, QStringList roleIds);
    QCoro::Task<QList<ServerEmoji>> getEmojis(QString serverId);
    QCoro::Task<AttachmentUploadSession> createEmojiUploadSession(QString serverId,
                                                                  UploadSessionRequest file);
    // Follows createEmojiUploadSession and the upload; the draft describes the emoji to make.
    QCoro::Task<ServerEmoji> createEmoji(QString serverId, EmojiDraft draft);
    QCoro::Task<ServerEmoji> updateEmoji(QString serverId, QString emojiId, QString name);
    QCoro::Task<> deleteEmoji(QString serverId, QString emojiId);
    QCoro::Task<QList<Invite>> getInvites(QString serverId);
    // Without a draft the body is empty and the service applies its default.
    QCoro::Task<Invite> createInvite(QString serverId, std::optional<InviteDraft> draft = {});
    QCoro::Task<> deleteInvite(QString serverId, QString inviteId);
    // An invite sent to one user as a direct message.
    QCoro::Task<DirectInviteResult> sendDirectInvite(QString serverId, QString targetUserId);

private:
    // A reference cannot be reseated, so one ServerApi stays with one client for its lifetime and
    // cannot be copy-assigned.
    ApiClient& m_api;
};

} // namespace parlevo::core
