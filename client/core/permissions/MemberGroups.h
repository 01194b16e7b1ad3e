#pragma once

#include "client/core/permissions/RoleOrder.h"
#include "client/core/records/ServerRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace parlevo::core {

// One group of the member list.
struct MemberGroup {
    enum class Kind { Role, Online, Offline };

    Kind kind = Kind::Online;
    // "role:{roleId}", "online" or "offline".
    QString key;
    // A role group's role; empty otherwise.
    QString roleId;
    // A role group's title is its role's name; the presence groups are
    // titled by a catalogue key ("members.group.online", ".offline").
    QString roleName;
    QString titleKey;
    QStringList memberIds;

    bool operator==(const MemberGroup&) const = default;
};

// What a member is listed and sorted by: the nickname, else the display
// name, else the username (blank names count as missing).
QString memberLabel(const ServerMember& member);

// The member list's groups, without empty ones. Online members (any status
// but offline) with a display-separately role go to that role's group, role
// groups in role order; the other online members go to "online", and
// offline members to "offline", which come last. Role groups and "online"
// sort by label; "offline" by top role position descending, then by label.
// Labels compare through `compare`, equal labels by user id.
QList<MemberGroup> groupMembers(const QList<ServerMember>& members, const QList<Role>& roles,
                                const TextComparator& compare = compareCodeUnits);

} // namespace parlevo::core
