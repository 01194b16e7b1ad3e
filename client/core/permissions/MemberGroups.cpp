/*
 * Splits a server's members into the groups of the member list and orders them. Each member is put
 * in exactly one bucket, by presence first and separate role second; the buckets are then sorted
 * and written out as groups holding user ids. Labels are worked out once per member, before
 * sorting, so that comparisons need not repeat it.
 */
#include "client/core/permissions/MemberGroups.h"

#include "client/core/permissions/PermissionChecks.h"

#include <QHash>

#include <algorithm>

namespace parlevo::core {

namespace {

// Points into the caller's member list, so it is valid only while that list lives unchanged.
// topPosition is filled in for offline members only, the one group sorted by it.
struct ListedMember {
    const ServerMember* member;
    QString label;
    int topPosition = 0;
};

// The first role in `ordered` (role order) that the member holds and that is
// shown separately.
const Role* separateRoleOf(const ServerMember& member, const QList<Role>& ordered) {
    // The result points into `ordered`, which must outlive it. With several matching roles the
    // earliest in role order wins, so a member is not listed twice.
    for (const Role& role : ordered) {
        if (role.displaySeparately && !role.isSystemDefault && member.roleIds.contains(role.id))
            return &role;
    }
    return nullptr;
}

// Keeps the order given, so the list must be sorted beforehand.
QStringList idsOf(const QList<ListedMember>& listed) {
    QStringList ids;
    ids.reserve(listed.size());
    for (const ListedMember& entry : listed)
        ids.append(entry.member->userId);
    return ids;
}

} // namespace

QString memberLabel(const ServerMember& member) {
    for (const QString& name : {member.nickname.value_or(QString()), member.displayName}) {
        if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
            return trimmed;
    }
    // Returned as it is, without trimming, since nothing is left to fall back to.
    return member.username;
}

QList<MemberGroup> groupMembers(const QList<ServerMember>& members, const QList<Role>& roles,
                                const TextComparator& compare) {
    const QList<Role> ordered = sortedRoles(roles, compare);
    QHash<QString, QList<ListedMember>> byRole;
    QList<ListedMember> online;
    QList<ListedMember> offline;
    for (const ServerMember& member : members) {
        ListedMember entry{&member, memberLabel(member)};
        // Presence is tested first: an offline member with a separate role still goes to the
        // offline group.
        if (member.status == PresenceStatus::Offline) {
            entry.topPosition = topRolePosition(member, roles);
            offline.append(entry);
        } else if (const Role* role = separateRoleOf(member, ordered)) {
            byRole[role->id].append(entry);
        } else {
            online.append(entry);
        }
    }

    // The user id settles equal labels, so the result does not depend on the input order, which
    // std::sort would not preserve for equal entries.
    const auto byLabel = [&compare](const ListedMember& a, const ListedMember& b) {
        if (const int order = compare(a.label, b.label); order != 0)
            return order < 0;
        return a.member->userId < b.member->userId;
    };
    const auto byRank = [&byLabel](const ListedMember& a, const ListedMember& b) {
        if (a.topPosition != b.topPosition)
            return a.topPosition > b.topPosition;
        return byLabel(a, b);
    };

    QList<MemberGroup> groups;
    // Walks the sorted roles because QHash has no useful order of its own. take() gives an empty
    // list for a role without listed members, and that role is skipped.
    for (const Role& role : ordered) {
        QList<ListedMember> listed = byRole.take(role.id);
        if (listed.isEmpty())
            continue;
        std::sort(listed.begin(), listed.end(), byLabel);
        // The prefix keeps role keys apart from the presence keys: a role with the id `online`
        // gets `role:online`.
        groups.append({MemberGroup::Kind::Role,
                       QStringLiteral("role:") + role.id,
                       role.id,
                       role.name,
                       {},
                       idsOf(listed)});
    }
    if (!online.isEmpty()) {
        std::sort(online.begin(), online.end(), byLabel);
        groups.append({MemberGroup::Kind::Online,
                       QStringLiteral("online"),
                       {},
                       {},
                       QStringLiteral("members.group.online"),
                       idsOf(online)});
    }
    if (!offline.isEmpty()) {
        std::sort(offline.begin(), offline.end(), byRank);
        groups.append({MemberGroup::Kind::Offline,
                       QStringLiteral("offline"),
                       {},
                       {},
                       QStringLiteral("members.group.offline"),
                       idsOf(offline)});
    }
    return groups;
}

} // namespace parlevo::core
