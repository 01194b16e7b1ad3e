#include "client/chat/servers/MemberListModel.h"

#include "client/chat/ServerStore.h"
#include "client/core/permissions/MemberGroups.h"

namespace parlevo::chat {

static_assert(static_cast<int>(MemberListModel::Presence::Online) ==
                  static_cast<int>(PresenceStatus::Online) &&
              static_cast<int>(MemberListModel::Presence::Idle) ==
                  static_cast<int>(PresenceStatus::Idle) &&
              static_cast<int>(MemberListModel::Presence::Dnd) ==
                  static_cast<int>(PresenceStatus::Dnd) &&
              static_cast<int>(MemberListModel::Presence::Offline) ==
                  static_cast<int>(PresenceStatus::Offline));

MemberListModel::MemberListModel(ServerStore& servers, QObject* parent)
    : KeyedListModel(parent)
    , m_servers(servers) {
    connect(&m_servers, &ServerStore::activeServerChanged, this, &MemberListModel::show);
    connect(&m_servers, &ServerStore::membersChanged, this, [this](const QString& serverId) {
        if (serverId == m_servers.activeServerIdText())
            show();
    });
    show();
}

void MemberListModel::show() {
    const qsizetype before = m_members.size();
    mergeRows(
        m_members, m_servers.members(m_servers.activeServerIdText()),
        [](const ServerMember& member) { return member.userId; },
        [](const ServerMember& old, const ServerMember& next) {
            QList<int> roles;
            if (core::memberLabel(old) != core::memberLabel(next))
                roles << Qt::DisplayRole << NameRole;
            if (old.username != next.username)
                roles << UsernameRole;
            if (old.avatarUrl != next.avatarUrl)
                roles << AvatarUrlRole;
            if (old.status != next.status)
                roles << PresenceRole;
            if (old.roleIds != next.roleIds)
                roles << RoleIdsRole;
            return roles;
        });
    if (m_members.size() != before)
        emit countChanged();
}

int MemberListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_members.size());
}

QVariant MemberListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ServerMember& member = m_members.at(index.row());
    switch (role) {
    case UserIdRole:
        return member.userId;
    case Qt::DisplayRole:
    case NameRole:
        return core::memberLabel(member);
    case UsernameRole:
        return member.username;
    case AvatarUrlRole:
        return member.avatarUrl.value_or(QString());
    case PresenceRole:
        return static_cast<int>(member.status);
    case RoleIdsRole:
        return member.roleIds;
    default:
        return {};
    }
}

QHash<int, QByteArray> MemberListModel::roleNames() const {
    return {{UserIdRole, "userId"},       {NameRole, "name"},         {UsernameRole, "username"},
            {AvatarUrlRole, "avatarUrl"}, {PresenceRole, "presence"}, {RoleIdsRole, "roleIds"}};
}

} // namespace parlevo::chat
