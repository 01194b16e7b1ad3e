/*
 * Keeps the server list as rows of a Qt list model and, beside it, hashes keyed by server id that
 * cache what was fetched for a server. Lookups scan linearly and return pointers into these lists,
 * so a pointer must not be kept across a change. Many setters compare with the stored value first
 * and signal only on a difference, and a cached empty list counts as different from no entry.
 * Member edits go through changeMember, which covers member lists and directories alike. The
 * active server and the two active channel ids live apart from the caches.
 */
#include "client/chat/ServerStore.h"

#include <QSet>

#include <utility>

namespace parlevo::chat {

// Whitespace is collapsed first, so "  my  game server" gives "MG": the loop stops once two
// letters are collected. A single word gives one letter and a blank name an empty string.
QString serverInitials(const QString& name) {
    QString initials;
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (initials.size() == 2)
            break;
        initials.append(word.at(0).toUpper());
    }
    return initials;
}

ServerStore::ServerStore(QObject* parent)
    : KeyedListModel(parent) {}

// The list is flat: a valid parent is a row, and rows have no children.
int ServerStore::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_servers.size());
}

QVariant ServerStore::data(const QModelIndex& index, int role) const {
    // Rejects an invalid index, one of another model, one out of range and one with a parent, so
    // at() below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Server& server = m_servers.at(index.row());
    switch (role) {
    case IdRole:
        return server.id;
    case Qt::DisplayRole:
    case NameRole:
        return server.name;
    case IconUrlRole:
        return server.iconUrl.value_or(QString());
    case InitialsRole:
        return serverInitials(server.name);
    case ActiveRole:
        // With no active server the optional is empty and equals no id, so no row is marked.
        return m_activeServerId == server.id;
    case UnreadRole:
        // Until setUnreadSource has supplied a callback, rows count as read.
        return m_hasUnread && m_hasUnread(server.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerStore::roleNames() const {
    return {{IdRole, "serverId"},       {NameRole, "name"},     {IconUrlRole, "iconUrl"},
            {InitialsRole, "initials"}, {ActiveRole, "active"}, {UnreadRole, "unread"}};
}

// Points into m_servers and may dangle after the next change to the list; null for an unlisted id.
const Server* ServerStore::server(const QString& id) const {
    const int row = rowOf(id);
    return row < 0 ? nullptr : &m_servers.at(row);
}

const Channel* ServerStore::channel(const QString& serverId, const QString& channelId) const {
    const auto it = m_channels.constFind(serverId);
    if (it == m_channels.constEnd())
        return nullptr;
    for (const Channel& channel : *it) {
        if (channel.id == channelId)
            return &channel;
    }
    return nullptr;
}

const ServerMember* ServerStore::member(const QString& serverId, const QString& userId) const {
    const auto it = m_members.constFind(serverId);
    if (it == m_members.constEnd())
        return nullptr;
    for (const ServerMember& member : *it) {
        if (member.userId == userId)
            return &member;
    }
    return nullptr;
}

// Parts that are not cached come out as null pointers or an empty role list, so the context can be
// built before the server's data has arrived.
core::PermissionContext ServerStore::permissionContext(const QString& serverId,
                                                       const QString& userId) const {
    return {server(serverId), userId, member(serverId, userId), m_roles.value(serverId)};
}

// Searches only servers whose channels have been cached, so an empty answer does not prove that
// the channel does not exist.
QString ServerStore::serverOfChannel(const QString& channelId) const {
    for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
        for (const Channel& channel : it.value()) {
            if (channel.id == channelId)
                return it.key();
        }
    }
    return {};
}

void ServerStore::setUnreadSource(std::function<bool(const QString&)> hasUnread) {
    m_hasUnread = std::move(hasUnread);
    // With no rows the last index would be index(-1), which is not a valid range to announce.
    if (!m_servers.isEmpty())
        emit dataChanged(index(0), index(rowCount() - 1), {UnreadRole});
}

void ServerStore::unreadChanged(const QString& serverId) {
    if (const int row = rowOf(serverId); row >= 0)
        emit dataChanged(index(row), index(row), {UnreadRole});
}

int ServerStore::rowOf(const QString& serverId) const {
    for (int row = 0; row < m_servers.size(); ++row) {
        if (m_servers.at(row).id == serverId)
            return row;
    }
    return -1;
}

void ServerStore::setServers(QList<Server> servers) {
    if (servers == m_servers)
        return;
    // Taken before the merge changes the list. Swapping one server for another keeps the count, so
    // then only serversChanged is emitted.
    const qsizetype before = m_servers.size();
    mergeRows(
        m_servers, std::move(servers), [](const Server& server) { return server.id; },
        [](const Server& old, const Server& next) {
            // Names the roles whose shown value differs; the initials derive from the name and go
            // with it. A change of memberCount alone gives an empty list, since no role shows it,
            // but serversChanged below is still emitted.
            QList<int> roles;
            if (old.name != next.name)
                roles << Qt::DisplayRole << NameRole << InitialsRole;
            if (old.iconUrl != next.iconUrl)
                roles << IconUrlRole;
            return roles;
        });
    if (m_servers.size() != before)
        emit countChanged();
    emit serversChanged();
}

void ServerStore::addServer(const Server& server) {
    // Keeps ids unique: a second row with the same id would never be found by rowOf, which stops
    // at the first match.
    if (rowOf(server.id) >= 0) {
        updateServer(server);
        return;
    }
    const int row = static_cast<int>(m_servers.size());
    beginInsertRows({}, row, row);
    m_servers.append(server);
    endInsertRows();
    emit countChanged();
    emit serversChanged();
}

void ServerStore::updateServer(const Server& server) {
    const int row = rowOf(server.id);
    if (row < 0 || m_servers.at(row) == server)
        return;
    m_servers[row] = server;
    // Naming no roles tells views that any of them may have changed.
    emit dataChanged(index(row), index(row));
    emit serversChanged();
}

void ServerStore::removeServer(const QString& serverId) {
    const int row = rowOf(serverId);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_servers.removeAt(row);
    endRemoveRows();
    // The per-server caches are dropped before countChanged, so its listeners no longer find data
    // of the removed server.
    m_channels.remove(serverId);
    m_categories.remove(serverId);
    m_members.remove(serverId);
    m_directories.remove(serverId);
    m_roles.remove(serverId);
    m_commands.remove(serverId);
    m_voiceStates.remove(serverId);
    emit countChanged();
    emit serversChanged();
    // Removing a server that is not open leaves the selection alone; removing the open one also
    // clears both channel ids, which belonged to it.
    if (m_activeServerId == serverId) {
        m_activeServerId.reset();
        emit activeServerChanged();
        m_activeChannelId.reset();
        m_activeTextChannelId.reset();
        emit activeChannelChanged();
    }
}

// Goes by the order of the cached list and does not look at position. None when the channels are
// not cached or none is a text channel.
std::optional<QString> ServerStore::firstTextChannel(const QString& serverId) const {
    for (const Channel& channel : m_channels.value(serverId)) {
        if (channel.isText())
            return channel.id;
    }
    return std::nullopt;
}

void ServerStore::setActiveServer(const QString& serverId) {
    const std::optional<QString> previous = m_activeServerId;
    if (previous != serverId) {
        m_activeServerId = serverId;
        // Both the row that loses the mark and the row that gains it must repaint. With no
        // previous server, or an unlisted id, the row is -1 and is passed over.
        for (const std::optional<QString>& id : {previous, std::optional<QString>(serverId)}) {
            const int row = id ? rowOf(*id) : -1;
            if (row >= 0)
                emit dataChanged(index(row), index(row), {ActiveRole});
        }
        emit activeServerChanged();
    }
    // Runs even when the server was already active, so choosing it again goes back to its first
    // text channel. If its channels are not cached yet, both ids become none. They are set
    // together so that listeners get one signal.
    const std::optional<QString> first = firstTextChannel(serverId);
    if (m_activeChannelId != first || m_activeTextChannelId != first) {
        m_activeChannelId = first;
        m_activeTextChannelId = first;
        emit activeChannelChanged();
    }
}

void ServerStore::setChannels(const QString& serverId, QList<Channel> channels) {
    // value() gives an empty list for an unknown server too. The contains() test tells the cases
    // apart: a first fetch that finds no channels is still stored and announced.
    if (m_channels.value(serverId) == channels && m_channels.contains(serverId))
        return;
    m_channels.insert(serverId, std::move(channels));
    emit channelsChanged(serverId);
}

void ServerStore::setCategories(const QString& serverId, QList<ChannelCategory> categories) {
    if (m_categories.value(serverId) == categories && m_categories.contains(serverId))
        return;
    m_categories.insert(serverId, std::move(categories));
    emit channelsChanged(serverId);
}

void ServerStore::setStructure(const QString& serverId, QList<ChannelCategory> categories,
                               QList<Channel> channels) {
    const bool same = m_categories.contains(serverId) && m_channels.contains(serverId) &&
                      m_categories.value(serverId) == categories &&
                      m_channels.value(serverId) == channels;
    if (same)
        return;
    // Both hashes are written before the one signal, so a listener that reads either sees the new
    // structure.
    m_categories.insert(serverId, std::move(categories));
    m_channels.insert(serverId, std::move(channels));
    emit channelsChanged(serverId);
}

void ServerStore::shareRoleIds(QList<ServerMember>& members) {
    // Inserting an equal list yields the one already in the set, and assigning it shares its data:
    // 5000 members with the same roles refer to one list. Equality includes order, so ["a","b"]
    // and ["b","a"] are kept as two lists. Entries stay in the set until reset().
    for (ServerMember& member : members)
        member.roleIds = *m_roleIdLists.insert(member.roleIds);
}

void ServerStore::setMembers(const QString& serverId, QList<ServerMember> members) {
    shareRoleIds(members);
    if (m_members.contains(serverId) && m_members.value(serverId) == members)
        return;
    m_members.insert(serverId, std::move(members));
    emit membersChanged(serverId);
}

// Edits entries in place and gathers the affected servers, signalling only after both loops. A
// slot may then change the caches without upsetting an iterator in use, and a server whose list
// and directory both hold the user is announced once.
void ServerStore::changeMember(const QString& serverId, const QString& userId,
                               const std::function<bool(ServerMember&)>& change) {
    QSet<QString> changed;
    const auto apply = [&](const QString& server, QList<ServerMember>& members) {
        if (!serverId.isEmpty() && server != serverId)
            return;
        for (ServerMember& member : members) {
            if (member.userId == userId && change(member))
                changed.insert(server);
        }
    };
    for (auto it = m_members.begin(); it != m_members.end(); ++it)
        apply(it.key(), it.value());
    for (auto it = m_directories.begin(); it != m_directories.end(); ++it)
        apply(it.key(), it.value().members);
    for (const QString& server : changed)
        emit membersChanged(server);
}

void ServerStore::updateMemberStatus(const QString& userId, PresenceStatus status) {
    // The empty id means all servers. exchange() returns the old status, so the lambda answers
    // true only for a real change, and setting the same status again signals nothing.
    changeMember({}, userId, [status](ServerMember& member) {
        return std::exchange(member.status, status) != status;
    });
}

void ServerStore::updateMemberProfile(const QString& userId, const QString& displayName,
                                      const std::optional<QString>& avatarUrl,
                                      const std::optional<QString>& username) {
    changeMember({}, userId, [&](ServerMember& member) {
        // The copy allows one comparison over the whole record. A missing avatarUrl clears the
        // picture, whereas a missing username leaves the old name.
        const ServerMember before = member;
        member.displayName = displayName;
        member.avatarUrl = avatarUrl;
        if (username)
            member.username = *username;
        return !(member == before);
    });
}

void ServerStore::updateMemberMute(const QString& serverId, const QString& userId, bool isMuted) {
    changeMember(serverId, userId, [isMuted](ServerMember& member) {
        return std::exchange(member.isMuted, isMuted) != isMuted;
    });
}

void ServerStore::updateMemberTextMute(const QString& serverId, const QString& userId,
                                       bool isTextMuted) {
    changeMember(serverId, userId, [isTextMuted](ServerMember& member) {
        return std::exchange(member.isTextMuted, isTextMuted) != isTextMuted;
    });
}

void ServerStore::updateMemberTimeout(const QString& serverId, const QString& userId,
                                      const std::optional<QString>& timedOutUntil) {
    changeMember(serverId, userId, [&timedOutUntil](ServerMember& member) {
        return std::exchange(member.timedOutUntil, timedOutUntil) != timedOutUntil;
    });
}

void ServerStore::updateMemberRoles(const QString& serverId, const QString& userId,
                                    QStringList roleIds) {
    // Takes the shared copy first, as shareRoleIds does for whole lists. The lambda copies from
    // roleIds and must not move out of it, because it can run for the user's list entry and again
    // for the directory entry.
    roleIds = *m_roleIdLists.insert(roleIds);
    changeMember(serverId, userId, [&roleIds](ServerMember& member) {
        return std::exchange(member.roleIds, roleIds) != roleIds;
    });
}

// Starts the directory over with this page, dropping members of earlier pages, and leaves the
// loading flag as it was. It signals without comparing.
void ServerStore::setMemberDirectoryPage(const QString& serverId, MemberDirectoryPage page) {
    MemberDirectory& directory = m_directories[serverId];
    shareRoleIds(page.members);
    directory.members = std::move(page.members);
    // A parsed page grows by doubling; a directory of many thousands keeps
    // no slack.
    directory.members.squeeze();
    directory.nextCursor = std::move(page.nextCursor);
    emit membersChanged(serverId);
}

void ServerStore::appendMemberDirectoryPage(const QString& serverId, MemberDirectoryPage page) {
    shareRoleIds(page.members);
    MemberDirectory& directory = m_directories[serverId];
    // Maps user ids to rows so that each incoming member is placed without a scan of the
    // directory. Newly appended members are added to the map too: with a, b listed and a page of
    // b, c, c, b is replaced at row 1, c is appended at row 2 and the second c overwrites row 2.
    QHash<QString, qsizetype> rows;
    for (qsizetype row = 0; row < directory.members.size(); ++row)
        rows.insert(directory.members.at(row).userId, row);
    for (const ServerMember& member : page.members) {
        if (const auto it = rows.constFind(member.userId); it != rows.constEnd()) {
            directory.members[*it] = member;
        } else {
            // The size before the append is the row the new member will get, so this must come
            // first.
            rows.insert(member.userId, directory.members.size());
            directory.members.append(member);
        }
    }
    directory.nextCursor = page.nextCursor;
    emit membersChanged(serverId);
}

void ServerStore::setMemberDirectoryLoading(const QString& serverId, bool loading) {
    // Creates an empty directory entry if there is none, and emits no signal.
    m_directories[serverId].loading = loading;
}

void ServerStore::setRoles(const QString& serverId, QList<core::Role> roles) {
    if (m_roles.contains(serverId) && m_roles.value(serverId) == roles)
        return;
    m_roles.insert(serverId, std::move(roles));
    emit rolesChanged(serverId);
}

// Stores without comparing and announces nothing; readers get the new list the next time they call
// commands().
void ServerStore::setCommands(const QString& serverId, QList<ServerCommand> commands) {
    m_commands.insert(serverId, std::move(commands));
}

void ServerStore::setVoiceStates(const QString& serverId, QList<core::VoiceChannelState> states) {
    if (m_voiceStates.contains(serverId) && m_voiceStates.value(serverId) == states)
        return;
    m_voiceStates.insert(serverId, std::move(states));
    emit voiceStatesChanged(serverId);
}

// Serves both channel ids, which share one signal; field refers to the member to be changed.
// Moving both ids through this can therefore emit twice, unlike setActiveServer.
void ServerStore::setActive(std::optional<QString>& field, std::optional<QString> value) {
    if (field == value)
        return;
    field = std::move(value);
    emit activeChannelChanged();
}

void ServerStore::setActiveChannel(std::optional<QString> channelId) {
    setActive(m_activeChannelId, std::move(channelId));
}

void ServerStore::setActiveTextChannel(std::optional<QString> channelId) {
    setActive(m_activeTextChannelId, std::move(channelId));
}

void ServerStore::reset() {
    // Remembered because the list is already empty when countChanged is decided. The model reset
    // brackets only m_servers, the one list that backs rows. The unread callback is kept, so it
    // goes on serving a list filled later.
    const bool hadServers = !m_servers.isEmpty();
    beginResetModel();
    m_servers.clear();
    endResetModel();
    m_channels.clear();
    m_categories.clear();
    m_members.clear();
    m_directories.clear();
    m_roleIdLists.clear();
    m_roles.clear();
    m_commands.clear();
    m_voiceStates.clear();
    if (hadServers)
        emit countChanged();
    // exchange() clears the id and hands back the old one, so the signal goes out only if a server
    // was active.
    if (std::exchange(m_activeServerId, std::nullopt))
        emit activeServerChanged();
    if (m_activeChannelId || m_activeTextChannelId) {
        m_activeChannelId.reset();
        m_activeTextChannelId.reset();
        emit activeChannelChanged();
    }
}

} // namespace parlevo::chat
