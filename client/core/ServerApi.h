/*
 * Declares an asynchronous wrapper over one shared ApiClient, grouped by the part of a server each
 * call concerns. Calls that hand data back return a task of QJsonValue, left unparsed for the
 * caller to interpret, while the plain Task<> ones report nothing but completion. The class keeps
 * no state besides the client reference, so no result is cached here and the declarations impose
 * no order of calls. Ids, names and bodies are taken by value, which lets a coroutine keep using
 * them after the caller's own variables are gone.
 */
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

// A forward declaration is enough because the class only holds a reference; code that calls into
// the client needs the full type.
class ApiClient;

// Servers: the server itself and its media, channels, categories and layout, members, roles and
// moderation, emojis and invites. Paths are built here only; every call goes through the `api`
// request path.
class ServerApi {
public:
    // Borrows the client without owning it, so the client must outlive this object and any task
    // still running on it.
    explicit ServerApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<QJsonValue> getAll();
    QCoro::Task<QJsonValue> getServer(QString serverId);
    QCoro::Task<QJsonValue> create(QString name);
    QCoro::Task<QJsonValue> update(QString serverId, QJsonObject body);
    QCoro::Task<> deleteServer(QString serverId);
    QCoro::Task<> leave(QString serverId);
    QCoro::Task<QJsonValue> updateOwnMentionPreference(QString serverId, bool mentionsEnabled);
    QCoro::Task<QJsonValue> createIconUploadSession(QString serverId, QJsonObject body);
    QCoro::Task<QJsonValue> finalizeIconUpload(QString serverId, QJsonObject body);
    QCoro::Task<QJsonValue> deleteIcon(QString serverId);
    QCoro::Task<QJsonValue> createBackgroundUploadSession(QString serverId, QJsonObject body);
    QCoro::Task<QJsonValue> finalizeBackgroundUpload(QString serverId, QJsonObject body);
    QCoro::Task<QJsonValue> deleteBackground(QString serverId);
    QCoro::Task<QJsonValue> getVoiceState(QString serverId);
    QCoro::Task<QJsonValue> getCommands(QString serverId);
    QCoro::Task<QJsonValue> getChannelReadStates(QString serverId);
    QCoro::Task<QJsonValue> getChannels(QString serverId);
    QCoro::Task<QJsonValue> createChannel(QString serverId, QJsonObject body);
    // Server and channel ids are both plain QString, here and in the other two-id calls, so
    // swapped arguments still compile. The server id comes first throughout.
    QCoro::Task<QJsonValue> updateChannel(QString serverId, QString channelId, QJsonObject body);
    QCoro::Task<> deleteChannel(QString serverId, QString channelId);
    QCoro::Task<QJsonValue> getChannelCategories(QString serverId);
    QCoro::Task<QJsonValue> createCategory(QString serverId, QString name);
    QCoro::Task<QJsonValue> updateCategory(QString serverId, QString categoryId, QJsonObject body);
    QCoro::Task<> deleteCategory(QString serverId, QString categoryId);
    QCoro::Task<> reorderChannelLayout(QString serverId, QJsonObject body);
    QCoro::Task<QJsonValue> getChannelPermissions(QString serverId, QString channelId);
    QCoro::Task<> replaceChannelPermissions(QString serverId, QString channelId,
                                            QJsonArray overrides);
    QCoro::Task<QJsonValue> getCategoryPermissions(QString serverId, QString categoryId);
    QCoro::Task<> replaceCategoryPermissions(QString serverId, QString categoryId,
                                             QJsonArray overrides);
    QCoro::Task<QJsonValue> getMembers(QString serverId);
    // With only a server id this asks for 120 entries and passes no cursor. The optional keeps "no
    // cursor" distinct from an empty string. Passing a cursor means spelling out the limit too, as
    // in getMemberDirectoryPage(id, 120, next).
    QCoro::Task<QJsonValue> getMemberDirectoryPage(QString serverId, int limit = 120,
                                                   std::optional<QString> cursor = std::nullopt);
    QCoro::Task<> kickMember(QString serverId, QString userId);
    QCoro::Task<> updateMemberRoles(QString serverId, QString userId, QStringList roleIds);
    QCoro::Task<> updateMemberMute(QString serverId, QString userId, bool isMuted);
    QCoro::Task<> applyMemberTimeout(QString serverId, QString userId, QJsonObject body);
    QCoro::Task<> clearMemberTimeout(QString serverId, QString userId);
    QCoro::Task<> applyMemberBan(QString serverId, QString userId, QJsonObject body);
    QCoro::Task<> clearMemberBan(QString serverId, QString userId);
    QCoro::Task<> moveMemberVoiceChannel(QString serverId, QString userId, QString channelId);
    QCoro::Task<QJsonValue> getBans(QString serverId);
    QCoro::Task<QJsonValue> getModerationLogs(QString serverId);
    QCoro::Task<QJsonValue> getRoles(QString serverId);
    // The body may be omitted, which passes an empty object, not a null value; createInvite has
    // the same default.
    QCoro::Task<QJsonValue> createRole(QString serverId, QJsonObject body = {});
    QCoro::Task<QJsonValue> updateRole(QString serverId, QString roleId, QJsonObject body);
    QCoro::Task<> deleteRole(QString serverId, QString roleId);
    // The list carries its own order, unlike reorderChannelLayout, which takes a JSON object.
    QCoro::Task<> reorderRoles(QString serverId, QStringList roleIds);
    QCoro::Task<QJsonValue> getEmojis(QString serverId);
    QCoro::Task<QJsonValue> createEmojiUploadSession(QString serverId, QJsonObject body);
    QCoro::Task<QJsonValue> createEmoji(QString serverId, QJsonObject body);
    QCoro::Task<QJsonValue> updateEmoji(QString serverId, QString emojiId, QJsonObject body);
    QCoro::Task<> deleteEmoji(QString serverId, QString emojiId);
    QCoro::Task<QJsonValue> getInvites(QString serverId);
    QCoro::Task<QJsonValue> createInvite(QString serverId, QJsonObject body = {});
    QCoro::Task<> deleteInvite(QString serverId, QString inviteId);
    QCoro::Task<QJsonValue> sendDirectInvite(QString serverId, QJsonObject body);

private:
    // Being a reference, it cannot be reseated: copies of this class share the same client, and
    // assignment between instances is unavailable.
    ApiClient& m_api;
};

} // namespace parlevo::core
