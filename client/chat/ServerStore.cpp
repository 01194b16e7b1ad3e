#include "client/chat/ServerStore.h"

#include <utility>

namespace parlevo::chat {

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

int ServerStore::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_servers.size());
}

QVariant ServerStore::data(const QModelIndex& index, int role) const {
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
        return m_activeServerId == server.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServerStore::roleNames() const {
    return {{IdRole, "serverId"},
            {NameRole, "name"},
            {IconUrlRole, "iconUrl"},
            {InitialsRole, "initials"},
            {ActiveRole, "active"}};
}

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
    const qsizetype before = m_servers.size();
    mergeRows(
        m_servers, std::move(servers), [](const Server& server) { return server.id; },
        [](const Server& old, const Server& next) {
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
    m_channels.remove(serverId);
    m_categories.remove(serverId);
    m_members.remove(serverId);
    emit countChanged();
    emit serversChanged();
    if (m_activeServerId == serverId) {
        m_activeServerId.reset();
        emit activeServerChanged();
        m_activeChannelId.reset();
        m_activeTextChannelId.reset();
        emit activeChannelChanged();
    }
}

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
        for (const std::optional<QString>& id : {previous, std::optional<QString>(serverId)}) {
            const int row = id ? rowOf(*id) : -1;
            if (row >= 0)
                emit dataChanged(index(row), index(row), {ActiveRole});
        }
        emit activeServerChanged();
    }
    const std::optional<QString> first = firstTextChannel(serverId);
    if (m_activeChannelId != first || m_activeTextChannelId != first) {
        m_activeChannelId = first;
        m_activeTextChannelId = first;
        emit activeChannelChanged();
    }
}

void ServerStore::setChannels(const QString& serverId, QList<Channel> channels) {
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
    m_categories.insert(serverId, std::move(categories));
    m_channels.insert(serverId, std::move(channels));
    emit channelsChanged(serverId);
}

void ServerStore::setMembers(const QString& serverId, QList<ServerMember> members) {
    if (m_members.contains(serverId) && m_members.value(serverId) == members)
        return;
    m_members.insert(serverId, std::move(members));
    emit membersChanged(serverId);
}

void ServerStore::updateMemberStatus(const QString& userId, PresenceStatus status) {
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        bool changed = false;
        for (ServerMember& member : it.value()) {
            if (member.userId == userId && member.status != status) {
                member.status = status;
                changed = true;
            }
        }
        if (changed)
            emit membersChanged(it.key());
    }
}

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
    const bool hadServers = !m_servers.isEmpty();
    beginResetModel();
    m_servers.clear();
    endResetModel();
    m_channels.clear();
    m_categories.clear();
    m_members.clear();
    if (hadServers)
        emit countChanged();
    if (std::exchange(m_activeServerId, std::nullopt))
        emit activeServerChanged();
    if (m_activeChannelId || m_activeTextChannelId) {
        m_activeChannelId.reset();
        m_activeTextChannelId.reset();
        emit activeChannelChanged();
    }
}

} // namespace parlevo::chat
