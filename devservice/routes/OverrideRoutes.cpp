/*
 * Reads and replaces the permission rules of a channel or a category; both kinds share rulesOf and
 * replaceRules, which take the id of either. A PUT carries the complete new list, which is parsed
 * and compared with the stored one to find the targets whose rules differ. Only those differences
 * are held against the editor's rank and permissions, and the list is stored after both checks
 * have passed. The server is then told with ChannelLayoutChanged.
 */
#include "devservice/routes/OverrideRoutes.h"

#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"
#include "devservice/routes/ChannelLookup.h"
#include "devservice/routes/RouteHelpers.h"

#include <QJsonArray>

namespace devservice {

namespace {

// Either permission is enough, for reading the rules as well as for writing them. The error names
// EditChannels even though ManageRoles would also do.
void requireOverrideEditor(const ServerAccess& access) {
    if (!access.has(permissions::EditChannels) && !access.has(permissions::ManageRoles))
        throw ServiceError(403, QStringLiteral("permissions.missing"),
                           QStringLiteral("You do not have the permission for this action."),
                           QJsonObject{{"permission", permissions::EditChannels}});
}

// Who a rule is about.
QString targetKey(const OverrideRecord& o) {
    // Role r1 gives "Role/r1/", member u1 gives "Member//u1" and everyone gives "Everyone//", so a
    // role and a member with equal ids stay apart. The same key finds duplicates in a request and
    // matches old rules to new ones.
    return o.targetType + QLatin1Char('/') + o.targetRoleId + QLatin1Char('/') + o.targetUserId;
}

// The rules about one target before and after an edit.
struct TargetChange {
    // Read for its type and ids only; the name lists to compare are the four sets below.
    OverrideRecord target;
    // Sets, so the order or repetition of names is no change. A target found on one side only
    // keeps empty sets for the other.
    QSet<QString> allowBefore, denyBefore, allowAfter, denyAfter;

    // Allow and deny are compared separately, so turning an allow into a deny counts, and so does
    // dropping either back to neither.
    bool changes(const QString& name) const {
        return allowBefore.contains(name) != allowAfter.contains(name) ||
               denyBefore.contains(name) != denyAfter.contains(name);
    }
};

// New rules replace the old ones whole, so the edit is their difference:
// the targets whose allowed or denied names differ.
QList<TargetChange> changedTargets(const QList<OverrideRecord>& before,
                                   const QList<OverrideRecord>& after) {
    // If role r1 was allowed A and B and the new list leaves r1 out, its entry has A and B before
    // and nothing after, so removing a rule is a change like any other.
    QHash<QString, TargetChange> byTarget;
    const auto names = [](const QStringList& list) {
        return QSet<QString>(list.begin(), list.end());
    };
    for (const auto& o : before) {
        // The lookup creates an empty entry for a target not met yet, which is how targets that
        // are only in one list get their entry.
        auto& change = byTarget[targetKey(o)];
        change.target = o;
        change.allowBefore.unite(names(o.allow));
        change.denyBefore.unite(names(o.deny));
    }
    for (const auto& o : after) {
        auto& change = byTarget[targetKey(o)];
        change.target = o;
        change.allowAfter.unite(names(o.allow));
        change.denyAfter.unite(names(o.deny));
    }
    QList<TargetChange> changed;
    // The order of a QHash is not fixed, so the order of the result means nothing; the checks that
    // use it do not depend on it.
    for (const auto& change : std::as_const(byTarget)) {
        // A target sent back with the same names is left out, and so needs neither rank nor
        // permission.
        if (change.allowBefore != change.allowAfter || change.denyBefore != change.denyAfter)
            changed.append(change);
    }
    return changed;
}

// Rules about a role at or above the editor's top role, or about a member
// the editor does not outrank, are theirs to keep: otherwise a lower member
// could shut a higher one out. Rules about oneself, @everyone and the
// default role are open to every editor.
void requireOutrankedTargets(ServiceContext& ctx, const ServerAccess& access,
                             const QList<TargetChange>& changes) {
    // A target of type Everyone matches neither branch and passes.
    for (const auto& change : changes) {
        const auto& target = change.target;
        if (target.targetType == QLatin1String("Role")) {
            const auto role = ctx.roles.byId(access.server.id, target.targetRoleId);
            // A role that is not found has no position to compare and passes. It can only come
            // from a stored rule, as parseOverrides refuses unknown roles, so a leftover rule can
            // still be removed.
            if (role && !role->isDefault && !AccessControl::outranks(access, role->position))
                roleHierarchyViolation();
        } else if (target.targetType == QLatin1String("Member") &&
                   target.targetUserId != access.userId &&
                   !ctx.access.outranksMember(access, target.targetUserId)) {
            roleHierarchyViolation();
        }
    }
}

// Adding, dropping or flipping an allow or a deny of a permission needs that
// permission. Rules about powers the editor lacks may stay as they are, so
// that an editor can change their part of a list that someone above wrote.
void requireHeldChanges(const ServerAccess& access, const QList<TargetChange>& changes) {
    // What counts is the editor's access to the server as a whole; the rules of the channel or
    // category being edited are not consulted.
    for (const auto& name : permissions::all()) {
        if (access.has(name))
            continue;
        for (const auto& change : changes) {
            if (change.changes(name))
                throw ServiceError(
                    403, QStringLiteral("permissions.not_held"),
                    QStringLiteral("You cannot change a permission you do not hold."),
                    QJsonObject{{"permission", name}});
        }
    }
}

// Builds the new rules in the order of the request and stops at the first bad entry. Nothing has
// been stored by then, so a refused list changes nothing. An empty array gives no rules, which
// clears the channel or category.
QList<OverrideRecord> parseOverrides(ServiceContext& ctx, const ServerAccess& access,
                                     const JsonBody& body) {
    const QString field = QStringLiteral("overrides");
    QList<OverrideRecord> out;
    QSet<QString> targets;
    for (const auto& item : body.array(field)) {
        if (!item.isObject())
            body.invalid(field);
        const auto entry =
            JsonBody::of(item.toObject(), QStringLiteral("permissions.override_invalid"));
        OverrideRecord o;
        o.targetType = entry.string("targetType");
        if (o.targetType == QLatin1String("Role")) {
            // A missing id becomes an empty one and has to pass the same lookup as any other.
            o.targetRoleId = entry.optionalString("targetRoleId").value_or(QString());
            if (!ctx.roles.byId(access.server.id, o.targetRoleId))
                entry.invalid(QStringLiteral("targetRoleId"));
        } else if (o.targetType == QLatin1String("Member")) {
            o.targetUserId = entry.optionalString("targetUserId").value_or(QString());
            if (!ctx.servers.isMember(access.server.id, o.targetUserId))
                entry.invalid(QStringLiteral("targetUserId"));
        } else if (o.targetType != QLatin1String("Everyone")) {
            // Everyone takes no id. Ids sent with it are not read, so two such rules always have
            // the same key and count as duplicates.
            entry.invalid(QStringLiteral("targetType"));
        }
        const QString key = targetKey(o);
        // Without this check changedTargets would merge the two rules into one set of names, and
        // the comparison would no longer describe either of them.
        if (targets.contains(key))
            badRequest(QStringLiteral("permissions.override_duplicate"),
                       QStringLiteral("Two rules name the same target."));
        targets.insert(key);
        // A list left out means no names, not "keep the stored ones", because the rule replaces
        // the old one whole.
        o.allow = permissions::parseList(
            entry.has("allowPermissions") ? entry.stringList("allowPermissions") : QStringList(),
            QStringLiteral("allowPermissions"));
        o.deny = permissions::parseList(
            entry.has("denyPermissions") ? entry.stringList("denyPermissions") : QStringList(),
            QStringLiteral("denyPermissions"));
        // A name in both lists would leave the rule without a clear meaning, so the request is
        // refused and the error says which name it was.
        for (const auto& name : o.allow) {
            if (o.deny.contains(name))
                badRequest(QStringLiteral("permissions.override_conflict"),
                           QStringLiteral("A permission cannot be both allowed and denied."),
                           QJsonObject{{"permission", name}});
        }
        out.append(o);
    }
    return out;
}

ApiResponse rulesOf(ServiceContext& ctx, const ServerAccess& access, const QString& surfaceId) {
    requireOverrideEditor(access);
    QJsonArray list;
    for (const auto& o : ctx.overrides.forSurface(surfaceId))
        list.append(o.toJson());
    return ApiResponse::json(list);
}

// Both checks need the stored rules as they were, so the comparison has to come before replace.
// Targets are checked before permissions: an editor who fails both gets the hierarchy error.
ApiResponse replaceRules(ServiceContext& ctx, const ServerAccess& access, const QString& surfaceId,
                         const ApiRequest& request) {
    requireOverrideEditor(access);
    const auto body = JsonBody::parse(request.body, QStringLiteral("permissions.override_invalid"));
    const auto rules = parseOverrides(ctx, access, body);
    const auto changes = changedTargets(ctx.overrides.forSurface(surfaceId), rules);
    requireOutrankedTargets(ctx, access, changes);
    requireHeldChanges(access, changes);
    // Stores the full new list and not just the changes, so unchanged rules have to be in the
    // request to survive.
    ctx.overrides.replace(access.server.id, surfaceId, rules);
    broadcast::serverChanged(ctx, access.server.id, QStringLiteral("ChannelLayoutChanged"));
    return ApiResponse::noContent();
}

ApiResponse getChannelOverrides(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    // The channel is looked up while the arguments are formed, so whether the caller can see it is
    // settled before their right to edit rules is. The other three handlers work the same way.
    return rulesOf(ctx, access, visibleChannel(ctx, access, request.param("channelId")).id);
}

ApiResponse putChannelOverrides(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    return replaceRules(ctx, access, visibleChannel(ctx, access, request.param("channelId")).id,
                        request);
}

ApiResponse getCategoryOverrides(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    return rulesOf(ctx, access, visibleCategory(ctx, access, request.param("categoryId")).id);
}

ApiResponse putCategoryOverrides(ServiceContext& ctx, const ApiRequest& request) {
    const auto access = ctx.access.server(request.param("serverId"), request.userId);
    return replaceRules(ctx, access, visibleCategory(ctx, access, request.param("categoryId")).id,
                        request);
}

} // namespace

void registerOverrideRoutes(Router& router, ServiceContext& ctx) {
    // The callbacks hold the context by reference, so it has to live as long as the router may
    // call them.
    const auto bind = [&ctx](ApiResponse (*fn)(ServiceContext&, const ApiRequest&)) {
        return [&ctx, fn](const ApiRequest& r) {
            return fn(ctx, r);
        };
    };
    const QString base = QStringLiteral("/api/servers/{serverId}");
    router.get(base + "/channels/{channelId}/permissions", bind(getChannelOverrides));
    router.put(base + "/channels/{channelId}/permissions", bind(putChannelOverrides));
    router.get(base + "/categories/{categoryId}/permissions", bind(getCategoryOverrides));
    router.put(base + "/categories/{categoryId}/permissions", bind(putCategoryOverrides));
}

} // namespace devservice
