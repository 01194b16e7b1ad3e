/*
 * Holds the editing steps for permission rules as functions without shared state: a rule or list
 * comes in, and a changed copy goes back for the caller to store. Full editing uses cyclePill and
 * retarget, while quick editing arranges loaded rules with quickRules, switches pills with
 * toggleQuickPill and drops empty rules with rulesWithPermissions before saving. Both pill
 * functions leave a permission they switch on in just one of the two lists. overrideSurfaces
 * separately orders the categories or channels to choose from.
 */
#include "client/chat/roles/OverrideRules.h"

#include <algorithm>
#include <utility>

namespace parlevo::chat {

// Deny is tested first, so a permission found in both lists shows as denied.
PillState pillState(const PermissionOverride& rule, const QString& permission) {
    if (rule.denyPermissions.contains(permission))
        return PillState::Deny;
    return rule.allowPermissions.contains(permission) ? PillState::Allow : PillState::Unset;
}

PermissionOverride cyclePill(PermissionOverride rule, const QString& permission) {
    // The state has to be read before the removals below, which would make every permission look
    // unset. An allowed permission ends up in deny; a denied or unset one ends up in allow, and
    // clearing both lists first leaves a single entry.
    const bool allowed = pillState(rule, permission) == PillState::Allow;
    rule.allowPermissions.removeAll(permission);
    rule.denyPermissions.removeAll(permission);
    (allowed ? rule.denyPermissions : rule.allowPermissions).append(permission);
    return rule;
}

PermissionOverride newRoleRule(const std::optional<QString>& firstRoleId) {
    PermissionOverride rule;
    rule.targetType = OverrideTarget::Role;
    rule.targetRoleId = firstRoleId;
    return rule;
}

// Only the target changes; the allowed and denied permissions carry over. With no role or member
// to offer, the matching id stays unset.
PermissionOverride retarget(PermissionOverride rule, OverrideTarget type,
                            const std::optional<QString>& firstRoleId,
                            const std::optional<QString>& firstMemberId) {
    rule.targetType = type;
    rule.targetRoleId = type == OverrideTarget::Role ? firstRoleId : std::nullopt;
    rule.targetUserId = type == OverrideTarget::Member ? firstMemberId : std::nullopt;
    return rule;
}

QList<PermissionOverride> quickRules(const QList<PermissionOverride>& loaded) {
    // The first place is reserved before the loop, so the everyone rule leads wherever it stood in
    // the loaded list.
    QList<PermissionOverride> rules{PermissionOverride{}};
    bool everyoneFound = false;
    for (const PermissionOverride& rule : loaded) {
        if (rule.targetType == OverrideTarget::Everyone) {
            // exchange returns the earlier value, so only the first everyone rule takes the
            // reserved place and later ones are skipped. Role A, everyone X, role B, everyone Y
            // becomes X, A, B.
            if (!std::exchange(everyoneFound, true))
                rules.first() = rule;
            continue;
        }
        rules.append(rule);
    }
    return rules;
}

// For everyone the type alone decides and targetId is ignored. A role or member rule without an id
// matches no targetId, not even an empty one, because an unset optional never equals a value.
bool hasRuleFor(const QList<PermissionOverride>& rules, OverrideTarget type,
                const QString& targetId) {
    return std::any_of(rules.cbegin(), rules.cend(), [&](const PermissionOverride& rule) {
        if (rule.targetType != type)
            return false;
        switch (type) {
        case OverrideTarget::Everyone:
            return true;
        case OverrideTarget::Role:
            return rule.targetRoleId == targetId;
        case OverrideTarget::Member:
            return rule.targetUserId == targetId;
        }
        return false;
    });
}

PermissionOverride emptyRule(OverrideTarget type, const QString& targetId) {
    PermissionOverride rule;
    rule.targetType = type;
    if (type == OverrideTarget::Role)
        rule.targetRoleId = targetId;
    else if (type == OverrideTarget::Member)
        rule.targetUserId = targetId;
    return rule;
}

PermissionOverride toggleQuickPill(PermissionOverride rule, const QString& permission, bool allow) {
    QStringList& row = allow ? rule.allowPermissions : rule.denyPermissions;
    QStringList& other = allow ? rule.denyPermissions : rule.allowPermissions;
    // removeAll returns how many entries it took out, so 0 means the permission was off in this
    // row. Allowing a denied permission moves it to allow; doing the same again removes it there
    // and leaves it unset.
    if (row.removeAll(permission) == 0) {
        row.append(permission);
        other.removeAll(permission);
    }
    return rule;
}

// Keeps the order of the remaining rules. An everyone rule that quickRules added and nobody filled
// in is dropped here too.
QList<PermissionOverride> rulesWithPermissions(const QList<PermissionOverride>& rules) {
    QList<PermissionOverride> kept;
    for (const PermissionOverride& rule : rules) {
        if (!rule.allowPermissions.isEmpty() || !rule.denyPermissions.isEmpty())
            kept.append(rule);
    }
    return kept;
}

QList<OverrideSurface> overrideSurfaces(SurfaceKind kind, const QList<ChannelCategory>& categories,
                                        const QList<Channel>& channels,
                                        const core::TextComparator& compare) {
    QList<OverrideSurface> surfaces;
    if (kind == SurfaceKind::Category) {
        QList<ChannelCategory> sorted = categories;
        // Categories sharing a position keep the order they were received in.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ChannelCategory& a, const ChannelCategory& b) {
                             return a.position < b.position;
                         });
        for (const ChannelCategory& category : sorted)
            surfaces.append({SurfaceKind::Category, category.id, category.name});
        return surfaces;
    }
    QList<Channel> sorted = channels;
    std::stable_sort(sorted.begin(), sorted.end(), [&compare](const Channel& a, const Channel& b) {
        const QString aCategory = a.categoryId.value_or(QString());
        const QString bCategory = b.categoryId.value_or(QString());
        // An unset category id and an empty one count as the same, and such channels come before
        // all others.
        if (aCategory.isEmpty() != bCategory.isEmpty())
            return aCategory.isEmpty();
        // Positions are compared only within one category, so channels of a category stay
        // together. A channel at position 5 in category "a" comes before one at position 0 in "b"
        // if compare puts "a" first.
        if (const int order = compare(aCategory, bCategory); order != 0)
            return order < 0;
        if (a.position != b.position)
            return a.position < b.position;
        return compare(a.name, b.name) < 0;
    });
    for (const Channel& channel : sorted) {
        // A text channel named general is listed as "# general".
        const QString symbol = channel.isText() ? QStringLiteral("#") : QStringLiteral("🎙");
        surfaces.append({SurfaceKind::Channel, channel.id, symbol + u' ' + channel.name});
    }
    return surfaces;
}

} // namespace parlevo::chat
