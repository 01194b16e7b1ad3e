/*
 * Runs the client's permission checks, role ordering and member grouping against small in-memory
 * servers and compares the results with table rows. Each `_data` slot fills a table, and Qt Test
 * runs the slot of the same name once per row. For the checks, a CheckCase describes a situation,
 * Scene turns it into server, channel and member records with a context pointing at them, and
 * answer() puts the question to one function. Ordering and grouping results are flattened into
 * string lists, so one comparison covers both content and order. The vocabulary test has no table
 * and walks the permission catalogue itself.
 */
#include "client/core/i18n/LocaleFormatter.h"
#include "client/core/i18n/MessageCatalogue.h"
#include "client/core/permissions/MemberGroups.h"
#include "client/core/permissions/PermissionChecks.h"
#include "client/core/permissions/PermissionNames.h"
#include "client/core/permissions/RoleOrder.h"

#include <QTest>

#include <algorithm>
#include <optional>

using namespace parlevo::core;

namespace {

// Selects the function that answer() calls, and with it the CheckCase fields that matter: Server,
// Channel and Moderate read `permission`, ManageRole reads `roleId`, and AssignRoles, Moderate and
// Move read the target.
enum class Ask { Server, Channel, Messages, CreateRoles, ManageRole, AssignRoles, Moderate, Move };

// One question to the checks, asked by `me` in server "s1" owned by "owner".
struct CheckCase {
    // Setting this to "owner" makes the asker the server's owner, since Scene fixes that ownerId.
    // Rows use designated initialisers, which must follow the declaration order of these fields,
    // so moving a field stops rows from compiling.
    QString me = QStringLiteral("alice");
    // The server's currentUserPermissions.
    QStringList granted;
    // None: my member record is not loaded.
    std::optional<QStringList> myRoles = QStringList();
    // False puts a null server in the context. Scene still fills in its Server record, so a
    // refusal then comes from the missing pointer and not from missing data.
    bool serverKnown = true;
    // False makes Scene::knownChannel() return null, even when the permission lists below are
    // filled.
    bool channelKnown = true;
    // Becomes the channel's effectivePermissions. It is kept apart from channelCurrent because the
    // channel check and message management are expected to read different lists.
    QStringList channelEffective;
    // Becomes the channel's currentUserPermissions.
    QStringList channelCurrent;
    Ask ask = Ask::Server;
    // Ignored by the questions that take no permission. The default matters in rows that omit it:
    // "no server permission without the server" asks for Administrator through it.
    Permission permission = Permission::Administrator;
    // The role asked about by Ask::ManageRole.
    QString roleId;
    // Set this to the same id as `me` to ask about acting on oneself. Scene then builds two
    // separate records with one id, so a check can recognise the pair only by id, not by address.
    QString target = QStringLiteral("bob");
    QStringList targetRoles;
};

// Leaves the colour and displaySeparately at the defaults of Role; tests that need them set them
// on the returned value.
Role role(const QString& id, const QString& name, int position, bool isDefault = false) {
    Role role;
    role.id = id;
    role.name = name;
    role.position = position;
    role.isSystemDefault = isDefault;
    return role;
}

// "@everyone", then Admins 30, Mods and Peers 20, Helpers 10.
QList<Role> serverRoles() {
    // The two roles at 20 provide the equal-rank case: a holder of r-mod is above r-helper, level
    // with r-peer and below r-admin. Many expected values rest on these numbers, so changing a
    // position means rechecking the rows.
    return {role("everyone", "@everyone", 0, true), role("r-admin", "Admins", 30),
            role("r-mod", "Mods", 20), role("r-peer", "Peers", 20),
            role("r-helper", "Helpers", 10)};
}

// Uses the id as the username too, so a member with neither nickname nor display name still has a
// predictable text to be sorted by.
ServerMember person(const QString& id, const QString& displayName, PresenceStatus status,
                    const QStringList& roleIds = {}, const std::optional<QString>& nickname = {}) {
    ServerMember member;
    member.userId = id;
    member.username = id;
    member.displayName = displayName;
    member.nickname = nickname;
    member.status = status;
    member.roleIds = roleIds;
    return member;
}

// Owns the records that its context points at, so it has to be a named local that outlives each
// use of the context, as in answer() and assignableRoles().
struct Scene {
    Server server;
    Channel channel;
    ServerMember myMember;
    ServerMember target;
    PermissionContext context;

    // The context points into the scene.
    Scene(const Scene&) = delete;
    // A copied context would still hold the addresses of the first scene's server and member.
    // Declaring the copy operations also keeps the compiler from generating moves, which would
    // leave the same stale pointers.
    Scene& operator=(const Scene&) = delete;
    // Fills in every record whatever the "known" flags say. The flags decide only whether a
    // pointer to the record or null is handed on.
    explicit Scene(const CheckCase& c) {
        server.id = QStringLiteral("s1");
        server.name = QStringLiteral("Guild");
        server.ownerId = QStringLiteral("owner");
        server.currentUserPermissions = c.granted;
        channel.id = QStringLiteral("c1");
        channel.serverId = server.id;
        channel.effectivePermissions = c.channelEffective;
        channel.currentUserPermissions = c.channelCurrent;
        // Without myRoles the record is still built, with no roles, but the context below gets
        // null for it. That keeps "record not loaded" distinct from "loaded, holds no roles".
        myMember = person(c.me, c.me, PresenceStatus::Online, c.myRoles.value_or(QStringList()));
        target = person(c.target, c.target, PresenceStatus::Online, c.targetRoles);
        // The values are matched by position, so they must follow the field order of
        // PermissionContext. The user id is passed even when the member record is null, which lets
        // the owner be recognised without one.
        context = {c.serverKnown ? &server : nullptr, c.me, c.myRoles ? &myMember : nullptr,
                   serverRoles()};
    }
    // Takes the case again because Scene does not keep it. The pointer refers into the scene and
    // is valid only as long as the scene is.
    const Channel* knownChannel(const CheckCase& c) const {
        return c.channelKnown ? &channel : nullptr;
    }
};

// Builds a fresh scene for each question, so no state carries over between rows.
bool answer(const CheckCase& c) {
    const Scene scene(c);
    const PermissionContext& me = scene.context;
    switch (c.ask) {
    case Ask::Server:
        return hasServerPermission(me.server, c.permission, c.me);
    // The server and channel checks take the server and user id directly and not the context, so
    // member records and roles have no part in their answers.
    case Ask::Channel:
        return hasChannelPermission(me.server, scene.knownChannel(c), c.permission, c.me);
    case Ask::Messages:
        // Neither the user id nor a permission is passed, so `me` and `permission` have no effect
        // on this question.
        return canManageMessages(me.server, scene.knownChannel(c));
    case Ask::CreateRoles:
        return canCreateRoles(me);
    case Ask::ManageRole: {
        // Held in a local because the iterator below points into it; searching a temporary list
        // would leave the iterator dangling.
        const QList<Role> roles = serverRoles();
        const auto it = std::find_if(roles.begin(), roles.end(),
                                     [&c](const Role& role) { return role.id == c.roleId; });
        // An id that is not in serverRoles() gives false without asking canManageRole(), so a row
        // that expects a refusal needs a real role id to prove anything.
        return it != roles.end() && canManageRole(me, *it);
    }
    case Ask::AssignRoles:
        return canAssignRoles(me, scene.target);
    case Ask::Moderate:
        return canModerate(me, scene.target, c.permission);
    case Ask::Move:
        return canMoveMember(me, scene.target);
    }
    // Each enumerator returns above. This covers a value outside the enumeration, which the
    // language allows, and gives the function a result on every path.
    return false;
}

// Keeps the order of the list, so comparing the ids also checks the sorting.
QStringList idsOf(const QList<Role>& roles) {
    QStringList ids;
    for (const Role& role : roles)
        ids.append(role.id);
    return ids;
}

// "key title: member ids", one entry per group.
QStringList describe(const QList<MemberGroup>& groups) {
    QStringList described;
    for (const MemberGroup& group : groups) {
        // A role group is titled with the role's own name, while the online and offline groups
        // carry a message key. The key is shown untranslated, which keeps the expected strings
        // independent of the dictionaries.
        const QString title =
            group.kind == MemberGroup::Kind::Role ? group.roleName : group.titleKey;
        described.append(
            QStringLiteral("%1 %2: %3").arg(group.key, title, group.memberIds.join(u',')));
    }
    return described;
}

QString name(Permission permission) {
    return permissionName(permission).toString();
}

} // namespace

// Table columns are stored through Qt's meta-type system, so their types are declared to it. The
// macro has to stand at global scope after the complete type, hence its place behind the unnamed
// namespace and ahead of the first addColumn or QFETCH.
Q_DECLARE_METATYPE(CheckCase)
Q_DECLARE_METATYPE(QList<Role>)
Q_DECLARE_METATYPE(QList<ServerMember>)

// The permission vocabulary, the checks over the signed-in user's server
// state, role order and the member list's grouping.
class TestPermissions : public QObject {
    Q_OBJECT

    LocaleFormatter m_formatter;

    // Turns a row's collation column into the comparison passed to the sorting functions. Any
    // non-empty value other than "tr" gives English, a misspelt one included.
    TextComparator comparator(const QString& collation) {
        if (collation.isEmpty())
            return compareCodeUnits;
        const UiLocale locale = collation == u"tr" ? UiLocale::Tr : UiLocale::En;
        // The locale is captured by value, but the formatter is reached through `this`, so the
        // comparator must not outlive the test object. The tests use it only within one slot call.
        return [this, locale](const QString& a, const QString& b) {
            return m_formatter.compareText(locale, a, b);
        };
    }

private Q_SLOTS:
    // The names travel to the service; the keys must resolve in both
    // dictionaries, for every permission and every editor group.
    void vocabularyAndItsTexts() {
        // Both spelling and order are compared, the order being that of permissionCatalogue(). A
        // new permission has to be added here and to the grouped list further down.
        const QStringList expected{"Administrator",
                                   "ManageServerSettings",
                                   "CreateInvites",
                                   "ManageInvites",
                                   "CreateChannels",
                                   "EditChannels",
                                   "DeleteChannels",
                                   "ManageChannelOrder",
                                   "ManageRoles",
                                   "KickMembers",
                                   "MuteMembers",
                                   "MoveMembers",
                                   "ManageMessages",
                                   "AddReactions",
                                   "ManageReactions",
                                   "ManageCustomEmoji",
                                   "UseExternalEmoji",
                                   "BanMembers",
                                   "TimeoutMembers",
                                   "ViewChannel",
                                   "SendMessages",
                                   "ReadMessageHistory",
                                   "Connect",
                                   "Speak",
                                   "Stream"};
        const MessageCatalogue catalogue = MessageCatalogue::fromAssets();
        // Collects each text key this test checks. It starts with the titles of the two member
        // list groups that do not come from a role; the loops add the keys of the permissions and
        // editor groups.
        QStringList keys{"members.group.online", "members.group.offline"};
        QStringList names;
        for (const Permission permission : permissionCatalogue()) {
            names.append(name(permission));
            // Checks the way back from name to permission, so that a name read in again yields the
            // value it was written from.
            QVERIFY(permissionFromName(permissionName(permission)) == permission);
            keys << permissionLabelKey(permission) << permissionDescriptionKey(permission);
        }
        QCOMPARE(names, expected);
        // The dictionary lookup at the end proves only that keys exist. Comparing one complete key
        // also fixes the pattern they are built from.
        QCOMPARE(permissionLabelKey(Permission::ManageRoles),
                 u"serverPermissions.manageRoles.label");
        // Differs from the accepted name only in its first letter, so the lookup must be
        // case-sensitive.
        QVERIFY(!permissionFromName(u"manageRoles"));
        // Ownership is not a permission: it follows from the server's ownerId and has no entry in
        // the vocabulary.
        QVERIFY(!permissionFromName(u"Owner"));

        QStringList grouped;
        QStringList groupKeys;
        for (const PermissionGroup& group : permissionGroups()) {
            groupKeys.append(group.key.toString());
            keys << group.titleKey() << group.bodyKey();
            for (const Permission permission : group.permissions)
                grouped.append(name(permission));
        }
        // QCOMPARE leaves the function when it fails, so index 2 below is reached only with these
        // five groups present and "moderation" third. The extra parentheses keep the commas of the
        // braced list from being read as macro arguments.
        QCOMPARE(groupKeys,
                 (QStringList{"server", "invites", "moderation", "reactions", "channel"}));
        QCOMPARE(permissionGroups()[2].titleKey(),
                 u"serverSettings.permissions.group.moderation.title");
        // The permissions of the groups, joined in display order. These are the same 25 names as
        // in the catalogue list, each once, so a permission left out of the editor or placed in
        // two groups fails here.
        QCOMPARE(grouped,
                 (QStringList{
                     "Administrator",   "ManageServerSettings", "CreateChannels",   "EditChannels",
                     "DeleteChannels",  "ManageChannelOrder",   "ManageRoles",      "CreateInvites",
                     "ManageInvites",   "KickMembers",          "MuteMembers",      "BanMembers",
                     "TimeoutMembers",  "ManageMessages",       "MoveMembers",      "AddReactions",
                     "ManageReactions", "ManageCustomEmoji",    "UseExternalEmoji", "ViewChannel",
                     "SendMessages",    "ReadMessageHistory",   "Connect",          "Speak",
                     "Stream"}));

        // Gathers the missing texts and does not stop at the first one, so a single failure report
        // names each locale and key that needs a text.
        QStringList missing;
        for (const QString& key : std::as_const(keys)) {
            for (const UiLocale locale : {UiLocale::En, UiLocale::Tr}) {
                if (!catalogue.dictionary(locale).contains(key))
                    missing.append(localeCode(locale) + u' ' + key);
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    // Rows name only the fields that differ from the CheckCase defaults: alice asks, she holds no
    // roles or permissions, server and channel are known, and the target is bob without roles.
    void checks_data() {
        QTest::addColumn<CheckCase>("question");
        QTest::addColumn<bool>("expected");
        using enum Permission;
        const QString owner = QStringLiteral("owner");
        const QString alice = QStringLiteral("alice");
        const QStringList admin{"Administrator"};
        // Position 20, which leaves r-helper (10) below, r-peer (20) level and r-admin (30) above.
        // The hierarchy rows are built on these three distances.
        const QStringList mod{"r-mod"};

        // The owner passes everything, without permissions, roles or a member
        // record, but never acts on themselves.
        QTest::newRow("owner server permission")
            << CheckCase{.me = owner, .permission = BanMembers} << true;
        // The channel's lists are empty here, so the permission can come only from ownership.
        QTest::newRow("owner channel permission")
            << CheckCase{.me = owner, .ask = Ask::Channel, .permission = AddReactions} << true;
        // The context has no member record in this row, so the owner must be recognised by
        // comparing the user id with ownerId.
        QTest::newRow("owner creates roles without a member")
            << CheckCase{.me = owner, .myRoles = std::nullopt, .ask = Ask::CreateRoles} << true;
        QTest::newRow("owner manages the top role")
            << CheckCase{.me = owner, .ask = Ask::ManageRole, .roleId = "r-admin"} << true;
        QTest::newRow("owner manages the default role")
            << CheckCase{.me = owner, .ask = Ask::ManageRole, .roleId = "everyone"} << true;
        // The owner holds no roles in this row and the target holds the highest one, so a
        // comparison of positions would refuse it. Ownership has to be decided before rank.
        QTest::newRow("owner assigns to the top role's holder")
            << CheckCase{.me = owner, .ask = Ask::AssignRoles, .targetRoles = {"r-admin"}} << true;
        QTest::newRow("owner kicks the top role's holder") << CheckCase{.me = owner,
                                                                        .ask = Ask::Moderate,
                                                                        .permission = KickMembers,
                                                                        .targetRoles = {"r-admin"}}
                                                           << true;
        // One row for each permission that canModerate() accepts. addRow() formats like printf and
        // needs a plain character pointer for %s, which qPrintable() supplies.
        for (const Permission permission : {KickMembers, MuteMembers, BanMembers, TimeoutMembers}) {
            QTest::addRow("owner cannot %s themselves", qPrintable(name(permission)))
                << CheckCase{.me = owner,
                             .ask = Ask::Moderate,
                             .permission = permission,
                             .target = owner}
                << false;
        }
        // Unlike the moderation actions, moving is allowed on oneself.
        QTest::newRow("owner moves themselves")
            << CheckCase{.me = owner, .ask = Ask::Move, .target = owner} << true;
        QTest::newRow("owner moves others") << CheckCase{.me = owner, .ask = Ask::Move} << true;
        // ownerId is stored on the server, so without the server the id "owner" proves nothing and
        // the answer is a refusal.
        QTest::newRow("owner without the server")
            << CheckCase{.me = owner, .serverKnown = false, .ask = Ask::CreateRoles} << false;

        // Administrator opens every permission, never the hierarchy.
        QTest::newRow("administrator has any server permission")
            << CheckCase{.granted = admin, .myRoles = mod, .permission = ManageServerSettings}
            << true;
        // Administrator stands in the channel's own effective list as well as in the server's,
        // because the channel check is expected to look at the former.
        QTest::newRow("administrator in the channel") << CheckCase{.granted = admin,
                                                                   .channelEffective = admin,
                                                                   .ask = Ask::Channel,
                                                                   .permission = AddReactions}
                                                      << true;
        QTest::newRow("administrator kicks below") << CheckCase{.granted = admin,
                                                                .myRoles = mod,
                                                                .ask = Ask::Moderate,
                                                                .permission = KickMembers,
                                                                .targetRoles = {"r-helper"}}
                                                   << true;
        // Mods and Peers are both at 20. The asker must be strictly higher, and 20 against 20 is
        // not enough even with Administrator.
        QTest::newRow("administrator cannot kick an equal") << CheckCase{.granted = admin,
                                                                         .myRoles = mod,
                                                                         .ask = Ask::Moderate,
                                                                         .permission = KickMembers,
                                                                         .targetRoles = {"r-peer"}}
                                                            << false;
        // The target's highest role counts, whatever the order of the list: 10 and 30 give 30,
        // which is above the asker's 20.
        QTest::newRow("administrator cannot ban above")
            << CheckCase{.granted = admin,
                         .myRoles = mod,
                         .ask = Ask::Moderate,
                         .permission = BanMembers,
                         .targetRoles = {"r-helper", "r-admin"}}
            << false;
        // The owner's record holds no roles here, so rank alone would let the ban through. The
        // refusal must come from comparing the target with ownerId.
        QTest::newRow("administrator cannot ban the owner") << CheckCase{.granted = admin,
                                                                         .myRoles = mod,
                                                                         .ask = Ask::Moderate,
                                                                         .permission = BanMembers,
                                                                         .target = owner}
                                                            << false;
        // The target record has no roles and would rank below alice's 20, so only the matching
        // user ids can cause the refusal.
        QTest::newRow("administrator cannot time themselves out")
            << CheckCase{.granted = admin,
                         .myRoles = mod,
                         .ask = Ask::Moderate,
                         .permission = TimeoutMembers,
                         .target = alice}
            << false;
        // Administrator is granted and the target is lower, so every other condition is met. The
        // refusal comes from ManageRoles not being one of the moderation permissions.
        QTest::newRow("moderation is only kick, mute, ban and timeout")
            << CheckCase{.granted = admin,
                         .myRoles = mod,
                         .ask = Ask::Moderate,
                         .permission = ManageRoles,
                         .targetRoles = {"r-helper"}}
            << false;
        QTest::newRow("administrator creates roles")
            << CheckCase{.granted = admin, .myRoles = mod, .ask = Ask::CreateRoles} << true;
        QTest::newRow("administrator manages a role below") << CheckCase{.granted = admin,
                                                                         .myRoles = mod,
                                                                         .ask = Ask::ManageRole,
                                                                         .roleId = "r-helper"}
                                                            << true;
        QTest::newRow("administrator cannot manage an equal role")
            << CheckCase{.granted = admin,
                         .myRoles = mod,
                         .ask = Ask::ManageRole,
                         .roleId = "r-peer"}
            << false;
        // The strict comparison applies to the asker's own role too: 20 against 20 refuses, so
        // holding a role does not allow changing it when it is the holder's highest.
        QTest::newRow("administrator cannot manage their own top role")
            << CheckCase{.granted = admin,
                         .myRoles = mod,
                         .ask = Ask::ManageRole,
                         .roleId = "r-mod"}
            << false;
        // The default role sits at position 0, below the asker's 20, and is otherwise treated like
        // any lower role here.
        QTest::newRow("administrator manages the default role") << CheckCase{.granted = admin,
                                                                             .myRoles = mod,
                                                                             .ask = Ask::ManageRole,
                                                                             .roleId = "everyone"}
                                                                << true;
        QTest::newRow("administrator assigns below") << CheckCase{.granted = admin,
                                                                  .myRoles = mod,
                                                                  .ask = Ask::AssignRoles,
                                                                  .targetRoles = {"r-helper"}}
                                                     << true;
        QTest::newRow("administrator cannot assign to an equal")
            << CheckCase{.granted = admin,
                         .myRoles = mod,
                         .ask = Ask::AssignRoles,
                         .targetRoles = {"r-peer"}}
            << false;
        // Target and asker both rank 20, which refuses the assignment in the row above. For
        // oneself the rank comparison is skipped.
        QTest::newRow("administrator assigns to themselves") << CheckCase{.granted = admin,
                                                                          .myRoles = mod,
                                                                          .ask = Ask::AssignRoles,
                                                                          .target = alice,
                                                                          .targetRoles = mod}
                                                             << true;
        // The asker has the highest role, 30, and the owner holds none, yet the owner stays out of
        // reach.
        QTest::newRow("administrator cannot assign to the owner")
            << CheckCase{.granted = admin,
                         .myRoles = QStringList{"r-admin"},
                         .ask = Ask::AssignRoles,
                         .target = owner}
            << false;

        // Permissions a role allows, and the rest of the hierarchy rule.
        QTest::newRow("allowed permission")
            << CheckCase{.granted = {"KickMembers"}, .permission = KickMembers} << true;
        QTest::newRow("permission not allowed")
            << CheckCase{.granted = {"KickMembers"}, .permission = BanMembers} << false;
        QTest::newRow("kick below") << CheckCase{.granted = {"KickMembers"},
                                                 .myRoles = mod,
                                                 .ask = Ask::Moderate,
                                                 .permission = KickMembers,
                                                 .targetRoles = {"r-helper"}}
                                    << true;
        // "r-gone" is not among the server's roles and must be ignored, and the default role
        // counts as 0. The target therefore ranks 0, below 20.
        QTest::newRow("kick a member with unknown roles only")
            << CheckCase{.granted = {"KickMembers"},
                         .myRoles = mod,
                         .ask = Ask::Moderate,
                         .permission = KickMembers,
                         .targetRoles = {"r-gone", "everyone"}}
            << true;
        // Same ranks as in "kick below"; only the requested permission differs, so one moderation
        // permission must not stand in for another.
        QTest::newRow("no ban without BanMembers") << CheckCase{.granted = {"KickMembers"},
                                                                .myRoles = mod,
                                                                .ask = Ask::Moderate,
                                                                .permission = BanMembers,
                                                                .targetRoles = {"r-helper"}}
                                                   << false;
        // Without the member record the asker's rank is unknown. That has to refuse, even though
        // the permission is granted and the target holds no roles.
        QTest::newRow("no kick without my member") << CheckCase{.granted = {"KickMembers"},
                                                                .myRoles = std::nullopt,
                                                                .ask = Ask::Moderate,
                                                                .permission = KickMembers}
                                                   << false;
        QTest::newRow("no kick without the server") << CheckCase{.granted = {"KickMembers"},
                                                                 .myRoles = mod,
                                                                 .serverKnown = false,
                                                                 .ask = Ask::Moderate,
                                                                 .permission = KickMembers}
                                                    << false;
        QTest::newRow("no server permission without the server")
            << CheckCase{.granted = admin, .serverKnown = false} << false;
        // Moving oneself needs the permission but no rank, so a missing member record does not
        // matter.
        QTest::newRow("move myself with MoveMembers, member unknown")
            << CheckCase{.granted = {"MoveMembers"},
                         .myRoles = std::nullopt,
                         .ask = Ask::Move,
                         .target = alice}
            << true;
        // Being the target does not replace the permission: without MoveMembers the answer stays
        // no.
        QTest::newRow("move myself without MoveMembers")
            << CheckCase{.myRoles = mod, .ask = Ask::Move, .target = alice} << false;
        QTest::newRow("move a member below") << CheckCase{.granted = {"MoveMembers"},
                                                          .myRoles = mod,
                                                          .ask = Ask::Move,
                                                          .targetRoles = {"r-helper"}}
                                             << true;
        QTest::newRow("cannot move an equal") << CheckCase{.granted = {"MoveMembers"},
                                                           .myRoles = mod,
                                                           .ask = Ask::Move,
                                                           .targetRoles = {"r-peer"}}
                                              << false;
        QTest::newRow("cannot move the owner") << CheckCase{.granted = {"MoveMembers"},
                                                            .myRoles = mod,
                                                            .ask = Ask::Move,
                                                            .target = owner}
                                               << false;
        // Mods outranks Helpers, so the rank condition holds and only the missing permission
        // refuses.
        QTest::newRow("no role management without ManageRoles")
            << CheckCase{.granted = {"KickMembers"},
                         .myRoles = mod,
                         .ask = Ask::ManageRole,
                         .roleId = "r-helper"}
            << false;
        QTest::newRow("no role management without my member")
            << CheckCase{.granted = {"ManageRoles"},
                         .myRoles = std::nullopt,
                         .ask = Ask::ManageRole,
                         .roleId = "r-helper"}
            << false;
        QTest::newRow("no role creation without my member") << CheckCase{.granted = {"ManageRoles"},
                                                                         .myRoles = std::nullopt,
                                                                         .ask = Ask::CreateRoles}
                                                            << false;
        // Differs from moving oneself: assigning roles needs the asker's member record even when
        // the target is the asker.
        QTest::newRow("no assigning to myself without my member")
            << CheckCase{.granted = {"ManageRoles"},
                         .myRoles = std::nullopt,
                         .ask = Ask::AssignRoles,
                         .target = alice}
            << false;

        // ManageRoles given through the default role alone: top position 0.
        const QStringList onlyDefault{"everyone"};
        // Creating a role takes a top position above 0 besides ManageRoles. The "lowest role" row
        // below passes with position 10.
        QTest::newRow("default role only: no role creation")
            << CheckCase{.granted = {"ManageRoles"},
                         .myRoles = onlyDefault,
                         .ask = Ask::CreateRoles}
            << false;
        // 0 against 0 is not strictly higher, so a permission that comes from the default role
        // cannot be used to edit that role.
        QTest::newRow("default role only: not the default role")
            << CheckCase{.granted = {"ManageRoles"},
                         .myRoles = onlyDefault,
                         .ask = Ask::ManageRole,
                         .roleId = "everyone"}
            << false;
        QTest::newRow("default role only: no lower role") << CheckCase{.granted = {"ManageRoles"},
                                                                       .myRoles = onlyDefault,
                                                                       .ask = Ask::ManageRole,
                                                                       .roleId = "r-helper"}
                                                          << false;
        // Bob holds no roles and ranks 0, the same as the asker, so the strict comparison refuses.
        QTest::newRow("default role only: not a member without roles")
            << CheckCase{.granted = {"ManageRoles"},
                         .myRoles = onlyDefault,
                         .ask = Ask::AssignRoles}
            << false;
        QTest::newRow("lowest role: creates roles") << CheckCase{.granted = {"ManageRoles"},
                                                                 .myRoles = QStringList{"r-helper"},
                                                                 .ask = Ask::CreateRoles}
                                                    << true;
        // 10 against 0: the lowest ordinary role is already enough to manage the default one.
        QTest::newRow("lowest role: manages the default role")
            << CheckCase{.granted = {"ManageRoles"},
                         .myRoles = QStringList{"r-helper"},
                         .ask = Ask::ManageRole,
                         .roleId = "everyone"}
            << true;

        // The channel check reads the channel's effective permissions only;
        // message management reads either list.
        QTest::newRow("channel allows") << CheckCase{.channelEffective = {"AddReactions"},
                                                     .ask = Ask::Channel,
                                                     .permission = AddReactions}
                                        << true;
        // The permission is in the server's list only and the channel's effective list is empty.
        // The server's list must not be used as a fallback.
        QTest::newRow("server permission does not open the channel")
            << CheckCase{.granted = {"ManageReactions"},
                         .ask = Ask::Channel,
                         .permission = ManageReactions}
            << false;
        QTest::newRow("no channel permission without the channel")
            << CheckCase{.channelKnown = false,
                         .channelEffective = {"AddReactions"},
                         .ask = Ask::Channel,
                         .permission = AddReactions}
            << false;
        // The channel's list alone would allow this, but the channel check also needs the server.
        QTest::newRow("no channel permission without the server")
            << CheckCase{.serverKnown = false,
                         .channelEffective = {"AddReactions"},
                         .ask = Ask::Channel,
                         .permission = AddReactions}
            << false;
        // Uses the channel's currentUserPermissions; effectivePermissions stays empty.
        QTest::newRow("messages through the channel")
            << CheckCase{.channelCurrent = {"ManageMessages"}, .ask = Ask::Messages} << true;
        QTest::newRow("messages through the channel's administrator")
            << CheckCase{.channelCurrent = admin, .ask = Ask::Messages} << true;
        QTest::newRow("messages through the server")
            << CheckCase{.granted = {"ManageMessages"}, .ask = Ask::Messages} << true;
        // The counterpart of the rows above: the permission sits only in the effective list, which
        // message management must not read.
        QTest::newRow("messages not from effective permissions")
            << CheckCase{.channelEffective = {"ManageMessages"}, .ask = Ask::Messages} << false;
        // The server's list would be enough on its own, as "messages through the server" shows,
        // but a missing channel still refuses.
        QTest::newRow("no messages without the channel")
            << CheckCase{.granted = {"ManageMessages"}, .channelKnown = false, .ask = Ask::Messages}
            << false;
    }
    void checks() {
        // QFETCH looks a column up by the variable's name and type, so both must match the
        // addColumn() calls in checks_data().
        QFETCH(CheckCase, question);
        QFETCH(bool, expected);
        QCOMPARE(answer(question), expected);
    }

    // Reuses CheckCase for the asker only; the question, target and channel fields are not read by
    // this test. The expected ids are in descending position, with equal positions ordered by
    // name.
    void assignableRoles_data() {
        QTest::addColumn<CheckCase>("me");
        QTest::addColumn<QStringList>("expected");
        // The default role is left out although the owner may manage it, because being manageable
        // and being assignable are separate matters.
        QTest::newRow("owner: every role but the default")
            << CheckCase{.me = "owner"} << QStringList{"r-admin", "r-mod", "r-peer", "r-helper"};
        QTest::newRow("top role: the rest, equal positions by name")
            << CheckCase{.granted = {"Administrator"}, .myRoles = QStringList{"r-admin"}}
            << QStringList{"r-mod", "r-peer", "r-helper"};
        // Only positions below 20 qualify, which drops r-mod itself and r-peer along with r-admin.
        QTest::newRow("middle role: below only")
            << CheckCase{.granted = {"ManageRoles"}, .myRoles = QStringList{"r-mod"}}
            << QStringList{"r-helper"};
        // Rank 30 does not help without the permission, and the result is an empty list.
        QTest::newRow("without ManageRoles")
            << CheckCase{.granted = {"KickMembers"}, .myRoles = QStringList{"r-admin"}}
            << QStringList{};
        QTest::newRow("without my member")
            << CheckCase{.granted = {"ManageRoles"}, .myRoles = std::nullopt} << QStringList{};
    }
    void assignableRoles() {
        QFETCH(CheckCase, me);
        QFETCH(QStringList, expected);
        const Scene scene(me);
        // Qualified because inside this class the plain name finds the test slot and hides the
        // free function.
        QCOMPARE(idsOf(parlevo::core::assignableRoles(scene.context)), expected);
    }

    // "order" lists all the roles sorted, while the columns from "top" on describe a member
    // holding just the "held" ids. QString() in those columns stands for "no such role or colour".
    void roleOrder_data() {
        QTest::addColumn<QList<Role>>("roles");
        QTest::addColumn<QStringList>("held");
        // Empty: code units; else the language whose collation sorts.
        QTest::addColumn<QString>("collation");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("top");
        QTest::addColumn<int>("topPosition");
        QTest::addColumn<QString>("separate");
        QTest::addColumn<QString>("color");

        // These three roles make each lookup end at a different one: Plain is highest but has no
        // extras, Coloured is the highest with a colour, and Separate is the only one shown
        // separately.
        Role plain = role("plain", "Plain", 30);
        Role coloured = role("coloured", "Coloured", 20);
        coloured.colorHex = "#E67E22";
        Role separate = role("separate", "Separate", 10);
        separate.displaySeparately = true;
        separate.colorHex = "#3498DB";
        // Placed above the others at 50 with both extras set, so it would win every lookup if the
        // default role were not left out of them.
        Role fancyDefault = role("everyone", "@everyone", 50, true);
        fancyDefault.displaySeparately = true;
        fancyDefault.colorHex = "#000000";

        QTest::newRow("position descending")
            << QList<Role>{role("a", "A", 1), role("b", "B", 3), role("c", "C", 2)}
            << QStringList{"a", "b", "c"} << QString() << QStringList{"b", "c", "a"} << "b" << 3
            << QString() << QString();
        // The code unit of "D" is 0x44 and that of "Ç" is 0xC7, so Danışman comes first, against
        // the alphabet.
        QTest::newRow("equal positions by code units")
            << QList<Role>{role("d", "Danışman", 5), role("c", "Çavuş", 5)} << QStringList{"c", "d"}
            << QString() << QStringList{"d", "c"} << "d" << 5 << QString() << QString();
        // The same roles in Turkish order, where ç stands between c and d, which also changes the
        // member's top role.
        QTest::newRow("equal positions by Turkish collation")
            << QList<Role>{role("d", "Danışman", 5), role("c", "Çavuş", 5)} << QStringList{"c", "d"}
            << "tr" << QStringList{"c", "d"} << "c" << 5 << QString() << QString();
        // By code units "B" (0x42) would precede "a" (0x61). The collation compares the letters
        // first, so "admins" leads.
        QTest::newRow("equal positions by English collation, case aside")
            << QList<Role>{role("b", "Bots", 5), role("a", "admins", 5)} << QStringList{"a", "b"}
            << "en" << QStringList{"a", "b"} << "a" << 5 << QString() << QString();
        // The last tie-break is the id, so the result does not depend on the order in which the
        // roles arrive.
        QTest::newRow("equal names by id")
            << QList<Role>{role("y", "Twin", 5), role("x", "Twin", 5)} << QStringList{"x", "y"}
            << QString() << QStringList{"x", "y"} << "x" << 5 << QString() << QString();
        // The default role leads the sorted list with 50, yet the top role is Plain at 30. The
        // colour then comes from 20 and the separate role from 10, each the highest that has the
        // property.
        QTest::newRow("top, separate and colour from different roles")
            << QList<Role>{separate, plain, fancyDefault, coloured}
            << QStringList{"separate", "everyone", "coloured", "plain"} << QString()
            << QStringList{"everyone", "plain", "coloured", "separate"} << "plain" << 30
            << "separate"
            << "#E67E22";
        // Plain and Coloured rank higher but are not held, so they must not supply the top role or
        // the colour. The held id "gone" matches no role and is ignored.
        QTest::newRow("only roles the member holds")
            << QList<Role>{separate, plain, coloured} << QStringList{"separate", "gone"}
            << QString() << QStringList{"plain", "coloured", "separate"} << "separate" << 10
            << "separate"
            << "#3498DB";
        // A member with only the default role has no top role and ranks 0, even though that role
        // is at 50 here.
        QTest::newRow("default role only")
            << QList<Role>{fancyDefault, plain} << QStringList{"everyone"} << QString()
            << QStringList{"everyone", "plain"} << QString() << 0 << QString() << QString();
        // The result must be -2 and not 0: the value for "no role" must not be mixed into the
        // search for the highest position.
        QTest::newRow("negative position still the top")
            << QList<Role>{role("low", "Low", -2)} << QStringList{"low"} << QString()
            << QStringList{"low"} << "low" << -2 << QString() << QString();
    }
    void roleOrder() {
        QFETCH(QList<Role>, roles);
        QFETCH(QStringList, held);
        QFETCH(QString, collation);
        QFETCH(QStringList, order);
        QFETCH(QString, top);
        QFETCH(int, topPosition);
        QFETCH(QString, separate);
        QFETCH(QString, color);
        // One comparator serves all the calls below, so sorting and the lookups settle equal
        // positions in the same way.
        const TextComparator compare = comparator(collation);
        const ServerMember member = person("m", "M", PresenceStatus::Online, held);
        QCOMPARE(idsOf(sortedRoles(roles, compare)), order);
        // An absent result becomes a default Role, whose id is compared with the column. That lets
        // rows state "none" without an optional column type.
        QCOMPARE(topRole(member, roles, compare).value_or(Role()).id, top);
        // Takes no comparator, because a tie between roles does not change the position.
        QCOMPARE(topRolePosition(member, roles), topPosition);
        QCOMPARE(displaySeparatelyRole(member, roles, compare).value_or(Role()).id, separate);
        QCOMPARE(memberNameColor(member, roles, compare).value_or(QString()), color);
    }

    // Expected groups are written in the format of describe(): key, title, then member ids in
    // display order.
    void grouping_data() {
        QTest::addColumn<QList<ServerMember>>("members");
        QTest::addColumn<QList<Role>>("roles");
        QTest::addColumn<QString>("collation");
        QTest::addColumn<QStringList>("groups");
        using enum PresenceStatus;

        Role mods = role("r-mod", "Mods", 20);
        mods.displaySeparately = true;
        // Level with Mods but not shown separately, so its holders belong in the online group and
        // not in one of their own.
        Role peers = role("r-peer", "Peers", 20);
        Role helpers = role("r-helper", "Helpers", 10);
        helpers.displaySeparately = true;
        Role everyone = role("everyone", "@everyone", 0, true);
        // Set on the default role as well, to show that it still gets no group.
        everyone.displaySeparately = true;
        // Deliberately not in display order, so the groups come out right only if the roles are
        // sorted first.
        const QList<Role> roles{everyone, helpers, peers, mods};

        // Bob holds both separate roles and is listed once, under the higher one, and Idle counts
        // as present. Cat's only role is not shown separately and Eve has just the default one, so
        // both are online. Dan's Mods role does not matter while he is offline.
        QTest::newRow("role groups, online, offline")
            << QList<ServerMember>{person("u-eve", "Eve", Online, {"everyone"}),
                                   person("u-bob", "Bob", Idle, {"r-helper", "r-mod"}),
                                   person("u-dan", "Dan", Offline, {"r-mod"}),
                                   person("u-cat", "Cat", Dnd, {"r-peer"}),
                                   person("u-gus", "Gus", Online, {"r-helper"}),
                                   person("u-ann", "Ann", Online, {"r-mod"})}
            << roles << QString()
            << QStringList{"role:r-mod Mods: u-ann,u-bob", "role:r-helper Helpers: u-gus",
                           "online members.group.online: u-cat,u-eve",
                           "offline members.group.offline: u-dan"};
        // Top positions are 20 for Ada and Zed, 10 for Bea and 0 for Amy. Ada precedes Zed by
        // label, and Amy comes last although her name would sort early.
        QTest::newRow("offline by top position, then label")
            << QList<ServerMember>{person("u-amy", "Amy", Offline),
                                   person("u-zed", "Zed", Offline, {"r-peer"}),
                                   person("u-bea", "Bea", Offline, {"r-helper"}),
                                   person("u-ada", "Ada", Offline, {"r-mod", "r-helper"})}
            << roles << QString()
            << QStringList{"offline members.group.offline: u-ada,u-zed,u-bea,u-amy"};
        // The labels are Zack for u-1, whose nickname replaces Aaron, and Bella for u-2, whose
        // blank nickname is passed over. u-3 has no display name and comes last, which fits its
        // username as the label: "u" (0x75) follows "Z" (0x5A).
        QTest::newRow("label is the nickname, else the display name")
            << QList<ServerMember>{person("u-1", "Aaron", Online, {}, QString("Zack")),
                                   person("u-2", "Bella", Online, {}, QString("  ")),
                                   person("u-3", "", Online), person("u-4", "Carl", Online)}
            << roles << QString() << QStringList{"online members.group.online: u-2,u-4,u-1,u-3"};
        // First code units: D is 0x44, a is 0x61 and Ç is 0xC7, which gives Deniz, ada, Çağla.
        QTest::newRow("labels by code units")
            << QList<ServerMember>{person("u-1", "Deniz", Online), person("u-2", "Çağla", Online),
                                   person("u-3", "ada", Online)}
            << roles << QString() << QStringList{"online members.group.online: u-1,u-3,u-2"};
        // Turkish collation gives ada, Çağla, Deniz, the alphabetical order, with the lower-case
        // initial making no difference.
        QTest::newRow("labels by Turkish collation")
            << QList<ServerMember>{person("u-1", "Deniz", Online), person("u-2", "Çağla", Online),
                                   person("u-3", "ada", Online)}
            << roles << "tr" << QStringList{"online members.group.online: u-3,u-2,u-1"};
        // Equal labels fall back to the user id, which keeps the list stable whatever order the
        // members arrive in.
        QTest::newRow("equal labels by user id")
            << QList<ServerMember>{person("u-2", "Sam", Online), person("u-1", "Sam", Online)}
            << roles << QString() << QStringList{"online members.group.online: u-1,u-2"};
        Role alpha = role("r-alpha", "Alpha", 5);
        alpha.displaySeparately = true;
        Role beta = role("r-beta", "Beta", 5);
        beta.displaySeparately = true;
        // Both roles are at 5 and Beta is listed first, but Alpha's group leads: groups follow the
        // sorted roles, including the tie-break by name.
        QTest::newRow("role groups in role order")
            << QList<ServerMember>{person("u-1", "One", Online, {"r-beta"}),
                                   person("u-2", "Two", Online, {"r-alpha"})}
            << QList<Role>{beta, alpha} << QString()
            << QStringList{"role:r-alpha Alpha: u-2", "role:r-beta Beta: u-1"};
        // Groups without members are left out, so an empty member list gives no groups at all, not
        // empty online and offline ones.
        QTest::newRow("nobody") << QList<ServerMember>{} << roles << QString() << QStringList{};
    }
    void grouping() {
        QFETCH(QList<ServerMember>, members);
        QFETCH(QList<Role>, roles);
        QFETCH(QString, collation);
        QFETCH(QStringList, groups);
        // The same comparator goes to groupMembers() for role names and member labels alike, and
        // describe() turns the result into comparable text.
        QCOMPARE(describe(groupMembers(members, roles, comparator(collation))), groups);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPermissions)
#include "tst_core_permissions.moc"
