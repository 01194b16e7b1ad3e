#pragma once

#include "client/chat/ChatRecords.h"
#include "client/core/models/KeyedListModel.h"
#include "client/core/permissions/PermissionChecks.h"
#include "client/core/records/VoiceRecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace parlevo::chat {

// The servers of the signed-in user in the service's order (the order of
// the server rail), which one is open, and what was fetched of each: its
// channels and categories, members and member directory, roles, bot
// commands and who is in its voice channels.
class ServerStore : public core::KeyedListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString activeServerId READ activeServerIdText NOTIFY activeServerChanged)
    Q_PROPERTY(QString activeChannelId READ activeChannelIdText NOTIFY activeChannelChanged)
    Q_PROPERTY(QString activeTextChannelId READ activeTextChannelIdText NOTIFY activeChannelChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        IconUrlRole,
        InitialsRole,
        ActiveRole,
        // Some text channel of the server has unread messages.
        UnreadRole,
    };

    explicit ServerStore(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Server>& servers() const { return m_servers; }
    const Server* server(const QString& id) const;
    QList<Channel> channels(const QString& serverId) const { return m_channels.value(serverId); }
    const Channel* channel(const QString& serverId, const QString& channelId) const;
    // The server whose cached channels hold the channel; empty when none does.
    QString serverOfChannel(const QString& channelId) const;
    // Where the rail's unread marks come from; unreadChanged tells the model
    // that one server's mark may have changed.
    void setUnreadSource(std::function<bool(const QString& serverId)> hasUnread);
    void unreadChanged(const QString& serverId);

    const std::optional<QString>& activeServerId() const { return m_activeServerId; }
    const std::optional<QString>& activeChannelId() const { return m_activeChannelId; }
    const std::optional<QString>& activeTextChannelId() const { return m_activeTextChannelId; }
    QString activeServerIdText() const { return m_activeServerId.value_or(QString()); }
    QString activeChannelIdText() const { return m_activeChannelId.value_or(QString()); }
    QString activeTextChannelIdText() const { return m_activeTextChannelId.value_or(QString()); }

    // Merged into the listed servers as row operations.
    void setServers(QList<Server> servers);
    void addServer(const Server& server);
    // Replaces the server with the same id; nothing when it is not listed.
    void updateServer(const Server& server);
    void removeServer(const QString& serverId);
    // The server opens on its first cached text channel.
    void setActiveServer(const QString& serverId);
    void setChannels(const QString& serverId, QList<Channel> channels);
    QList<ChannelCategory> categories(const QString& serverId) const {
        return m_categories.value(serverId);
    }
    void setCategories(const QString& serverId, QList<ChannelCategory> categories);
    // Both at once: views see one change, never new categories with the old
    // channels.
    void setStructure(const QString& serverId, QList<ChannelCategory> categories,
                      QList<Channel> channels);
    void setMembers(const QString& serverId, QList<ServerMember> members);
    bool hasMembers(const QString& serverId) const { return m_members.contains(serverId); }
    // The user's status in every cached member list that holds the user.
    void updateMemberStatus(const QString& userId, PresenceStatus status);
    // The profile a person shows in every server: display name, picture and,
    // when given, user name.
    void updateMemberProfile(const QString& userId, const QString& displayName,
                             const std::optional<QString>& avatarUrl,
                             const std::optional<QString>& username);
    void updateMemberMute(const QString& serverId, const QString& userId, bool isMuted);
    void updateMemberTextMute(const QString& serverId, const QString& userId, bool isTextMuted);
    void updateMemberTimeout(const QString& serverId, const QString& userId,
                             const std::optional<QString>& timedOutUntil);
    void updateMemberRoles(const QString& serverId, const QString& userId, QStringList roleIds);

    // The member directory: pages of members with the cursor of the next.
    struct MemberDirectory {
        QList<ServerMember> members;
        std::optional<QString> nextCursor;
        bool loading = false;
        bool operator==(const MemberDirectory&) const = default;
    };
    MemberDirectory directory(const QString& serverId) const {
        return m_directories.value(serverId);
    }
    void setMemberDirectoryPage(const QString& serverId, MemberDirectoryPage page);
    // Members already listed are replaced in place, new ones appended.
    void appendMemberDirectoryPage(const QString& serverId, MemberDirectoryPage page);
    void setMemberDirectoryLoading(const QString& serverId, bool loading);

    QList<core::Role> roles(const QString& serverId) const { return m_roles.value(serverId); }
    void setRoles(const QString& serverId, QList<core::Role> roles);
    QList<ServerCommand> commands(const QString& serverId) const {
        return m_commands.value(serverId);
    }
    void setCommands(const QString& serverId, QList<ServerCommand> commands);
    // Who is in each voice channel, from the last structure load.
    QList<core::VoiceChannelState> voiceStates(const QString& serverId) const {
        return m_voiceStates.value(serverId);
    }
    void setVoiceStates(const QString& serverId, QList<core::VoiceChannelState> states);
    QList<ServerMember> members(const QString& serverId) const { return m_members.value(serverId); }
    // The member in the server's cached list; null when not listed. Valid
    // until the server's members change.
    const ServerMember* member(const QString& serverId, const QString& userId) const;
    // What the permission checks need about `userId` in the server (null
    // server and member when they are not known); valid as member() is.
    core::PermissionContext permissionContext(const QString& serverId, const QString& userId) const;
    void setActiveChannel(std::optional<QString> channelId);
    void setActiveTextChannel(std::optional<QString> channelId);
    void reset();

signals:
    void countChanged();
    // Any change of the listed servers' records: added, removed, reordered
    // or changed in any field (permissions included).
    void serversChanged();
    void activeServerChanged();
    void activeChannelChanged();
    // The server's channels or categories.
    void channelsChanged(const QString& serverId);
    // The server's cached member list or directory.
    void membersChanged(const QString& serverId);
    void rolesChanged(const QString& serverId);
    void voiceStatesChanged(const QString& serverId);

private:
    int rowOf(const QString& serverId) const;
    std::optional<QString> firstTextChannel(const QString& serverId) const;
    void setActive(std::optional<QString>& field, std::optional<QString> value);

    QList<Server> m_servers;
    QHash<QString, QList<Channel>> m_channels;
    QHash<QString, QList<ChannelCategory>> m_categories;
    // Applies change to the user's entries in the member lists and
    // directories (of one server, or of all when serverId is empty); change
    // answers whether it changed the entry.
    void changeMember(const QString& serverId, const QString& userId,
                      const std::function<bool(ServerMember&)>& change);

    // Members share one copy of each role list: most hold one of a few, and
    // a directory of many thousands would otherwise keep a copy each.
    void shareRoleIds(QList<ServerMember>& members);

    QHash<QString, QList<ServerMember>> m_members;
    QSet<QStringList> m_roleIdLists;
    QHash<QString, MemberDirectory> m_directories;
    QHash<QString, QList<core::Role>> m_roles;
    QHash<QString, QList<ServerCommand>> m_commands;
    QHash<QString, QList<core::VoiceChannelState>> m_voiceStates;
    std::function<bool(const QString&)> m_hasUnread;
    std::optional<QString> m_activeServerId;
    std::optional<QString> m_activeChannelId;
    std::optional<QString> m_activeTextChannelId;
};

// The first letters of the first two words, upper-cased: the mark of a
// server without an icon.
QString serverInitials(const QString& name);

} // namespace parlevo::chat
