/*
 * Builds servers through the REST routes and checks who may read or change them, comparing the
 * state after each refused or accepted write with the expected one. The first functions share the
 * server made in initTestCase and run in declaration order, some relying on roles, channels or
 * members that earlier ones left, until leavingAndDeleting removes it. The override,
 * hidden-category and layout tests make servers of their own on the same service, built once and
 * reused where a test has many rows. The seed tests start a separate service, so that their totals
 * count from an empty database.
 */
#include "ServiceHarness.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/seed/DemoSeed.h"
#include "devservice/seed/LargeSeed.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <algorithm>
#include <optional>

// Servers, channels, layout, roles and overrides, with the permission and
// role-hierarchy rules enforced on every write.
class TestServers : public QObject {
    Q_OBJECT

private:
    // Shared by the functions that do not start a harness of their own, so usernames must differ
    // between them.
    ServiceHarness h;
    // member gains roles in roleHierarchyIsEnforced and leaves in leavingAndDeleting, so tests
    // that need a bare member use plain. outsider is not added to any server.
    ServiceHarness::Account owner, member, outsider, plain;
    // Valid from initTestCase until leavingAndDeleting, which deletes the server; functions
    // declared after that one must not use it.
    QString serverId;

    // A reply that is not an array comes back as an empty list, so a refusal looks the same as
    // nothing found.
    QJsonArray list(const QString& path, const QString& token) {
        return h.call("GET", path, {}, token).json.toArray();
    }

    // Gives the first match, or an empty object, on which further value() calls are harmless and
    // isEmpty() tells that nothing was found. Values are compared as text.
    static QJsonObject find(const QJsonArray& items, const QString& key, const QString& value) {
        for (const auto& item : items) {
            if (item.toObject().value(key).toString() == value)
                return item.toObject();
        }
        return {};
    }

    // Without an argument this is the shared server. The result has no slash at the end, so
    // suffixes bring their own.
    QString base() const { return base(serverId); }
    static QString base(const QString& server) { return "/api/servers/" + server; }

    // Creates as the owner, on the shared server unless another id is given. New roles go to the
    // bottom, so the order of calls sets the ranking.
    QString createRole(const QString& name, const QJsonArray& perms, const QString& server = {}) {
        const auto role =
            h.call("POST", base(server.isEmpty() ? serverId : server) + "/roles",
                   QJsonObject{{"name", name}, {"permissions", perms}}, owner.accessToken);
        return role.object().value("id").toString();
    }

    // A server of the owner's for one test function, so that the function
    // runs the same alone as after the others.
    QString newServer(const QString& name) {
        // The service adds the channels "general" and "Lounge" and the categories "Text channels"
        // and "Voice channels" by itself; later tests look these up by name.
        return h.call("POST", "/api/servers", QJsonObject{{"name", name}}, owner.accessToken)
            .object()
            .value("id")
            .toString();
    }

    // A new member of `server` holding `perms` through a role of their own.
    ServiceHarness::Account newMember(const QString& server, const QString& username,
                                      const QJsonArray& perms) {
        // The account joins before the role is assigned, since assignment goes through its member
        // entry. The role carries the username, so calling this for several people ranks them in
        // the order of the calls, the first highest.
        const auto account = h.signUp(username);
        h.addMember(server, account.id);
        const QString role = createRole(username, perms, server);
        h.call("PUT", base(server) + "/members/" + account.id + "/roles",
               QJsonObject{{"roleIds", QJsonArray{role}}}, owner.accessToken);
        return account;
    }

    // Looks as the owner, to whom hidden channels are still listed. An unknown name gives an empty
    // string.
    QString idNamed(const QString& path, const QString& name) {
        return find(list(path, owner.accessToken), "name", name).value("id").toString();
    }

    // Names in display order, as the owner sees them: the top level
    // (categories and uncategorised channels) for an empty category id.
    QStringList order(const QString& server, const QString& categoryId) {
        // Collects position and name as pairs, so that sorting goes by position first and by name
        // where two positions are equal.
        QList<std::pair<int, QString>> entries;
        if (categoryId.isEmpty()) {
            for (const auto& c : list(base(server) + "/channels/categories", owner.accessToken))
                entries.append({c.toObject().value("position").toInt(),
                                c.toObject().value("name").toString()});
        }
        for (const auto& c : list(base(server) + "/channels", owner.accessToken)) {
            const auto channel = c.toObject();
            // A channel without a category has null here, which toString() turns into an empty
            // string, the same value that callers pass for the top level. One comparison thus
            // serves both cases.
            if (channel.value("categoryId").toString() == categoryId)
                entries.append(
                    {channel.value("position").toInt(), channel.value("name").toString()});
        }
        std::sort(entries.begin(), entries.end());
        QStringList names;
        for (const auto& entry : entries)
            names.append(entry.second);
        return names;
    }

    // surfacePath is "/channels/<id>" or "/categories/<id>". The list is written whole, so rules
    // already on that surface are replaced by this one.
    void hideFrom(const QString& server, const QString& surfacePath, const QString& userId) {
        const QJsonObject rule{{"targetType", "Member"},
                               {"targetUserId", userId},
                               {"denyPermissions", QJsonArray{"ViewChannel"}}};
        QCOMPARE(h.call("PUT", base(server) + surfacePath + "/permissions",
                        QJsonObject{{"overrides", QJsonArray{rule}}}, owner.accessToken)
                     .status,
                 204);
    }

    // Rules as comparable text: target, then the allowed and denied names.
    static QStringList describe(const QJsonArray& rules) {
        // A rule denying ManageMessages to a role becomes "Role <id> + -ManageMessages". Missing
        // arrays and null ids read as empty, so a rule sent in short form equals the full form
        // that the service returns.
        QStringList out;
        for (const auto& r : rules) {
            const auto rule = r.toObject();
            QStringList allow, deny;
            for (const auto& name : rule.value("allowPermissions").toArray())
                allow.append(name.toString());
            for (const auto& name : rule.value("denyPermissions").toArray())
                deny.append(name.toString());
            out.append(rule.value("targetType").toString() + ' ' +
                       rule.value("targetRoleId").toString() +
                       rule.value("targetUserId").toString() + " +" + allow.join(',') + " -" +
                       deny.join(','));
        }
        // The order of rules carries no meaning in these comparisons, so it is evened out. The
        // order of names inside a rule is kept and does count.
        out.sort();
        return out;
    }

    // What the rows of overrideEditsNeedTheChangedPermissions share: a server, one channel and one
    // category to write rules on, a role to aim at and an account that may edit channels.
    struct OverrideFixture {
        QString server, channel, category, moderators;
        ServiceHarness::Account editor;
    };
    // Empty until the first row fills it. The assignment follows the checks on the ids, so a
    // half-built set is not kept.
    std::optional<OverrideFixture> overrideFixture;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        owner = h.signUp("owner");
        member = h.signUp("member");
        outsider = h.signUp("outsider");
        // The spaces around the name are deliberate: the next function expects plain "Guild" back,
        // which shows that names are trimmed.
        const auto created =
            h.call("POST", "/api/servers", QJsonObject{{"name", "  Guild  "}}, owner.accessToken);
        QCOMPARE(created.status, 201);
        serverId = created.object().value("id").toString();
        h.addMember(serverId, member.id);
        // A member who keeps nothing but the defaults in every test.
        plain = h.signUp("plain");
        h.addMember(serverId, plain.id);
    }

    // Describes the server as it was created, so it has to run before the others add roles,
    // channels and members.
    void newServerHasOwnerDefaultsAndLayout() {
        const auto server = h.call("GET", base(), {}, owner.accessToken).object();
        QCOMPARE(server.value("name").toString(), QString("Guild"));
        QCOMPARE(server.value("ownerId").toString(), owner.id);
        // Three are the owner, member and plain.
        QCOMPARE(server.value("memberCount").toInt(), 3);
        // The owner is given the complete set of permissions, so this number changes when a
        // permission is added or dropped.
        QCOMPARE(server.value("currentUserPermissions").toArray().size(), 25);
        QVERIFY(server.value("iconUrl").isNull());

        const auto asMember = h.call("GET", base(), {}, member.accessToken).object();
        const auto perms = asMember.value("currentUserPermissions").toArray();
        // The default role alone grants SendMessages but not ManageRoles. The refusal tests with
        // plain build on this.
        QVERIFY(perms.contains("SendMessages"));
        QVERIFY(!perms.contains("ManageRoles"));

        const auto roles = list(base() + "/roles", member.accessToken);
        QCOMPARE(roles.size(), 1);
        QCOMPARE(roles.at(0).toObject().value("isSystemDefault").toBool(), true);

        const auto channels = list(base() + "/channels", member.accessToken);
        QCOMPARE(channels.size(), 2);
        // Only the presence of a key is asked for, since categoryId and topic may well be null.
        // QVERIFY2 prints the key, so a failure says which one is missing.
        for (const auto& c : channels) {
            for (const char* key : {"id", "serverId", "name", "type", "categoryId", "position",
                                    "topic", "currentUserPermissions", "effectivePermissions"})
                QVERIFY2(c.toObject().contains(key), key);
        }
        QCOMPARE(list(base() + "/channels/categories", member.accessToken).size(), 2);
        QCOMPARE(list("/api/servers", member.accessToken).size(), 1);
    }

    void outsidersSeeNothing_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("server") << QByteArray("GET") << "";
        QTest::newRow("channels") << QByteArray("GET") << "/channels";
        QTest::newRow("members") << QByteArray("GET") << "/members";
        QTest::newRow("roles") << QByteArray("GET") << "/roles";
        // A write is refused with the same 404 as the reads, so an outsider does not learn from it
        // that the server is there.
        QTest::newRow("rename") << QByteArray("PATCH") << "";
        // The suffix is glued to the real id and so makes an id that no server has. It must be
        // answered exactly as the rows with the real one.
        QTest::newRow("unknown server") << QByteArray("GET") << "-nope";
    }

    void outsidersSeeNothing() {
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        // The body is meant for the rename; the reading rows send it along without needing it.
        const auto reply =
            h.call(method, base() + suffix, QJsonObject{{"name", "x"}}, outsider.accessToken);
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.code(), QString("moderation.server_not_found"));
    }

    void membersWithoutRightsAreRefused_data() {
        // Words in braces are placeholders for ids, filled in by the test just before the request.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("rename server")
            << QByteArray("PATCH") << "" << QJsonObject{{"name", "Mine"}};
        QTest::newRow("delete server") << QByteArray("DELETE") << "" << QJsonObject();
        QTest::newRow("create channel")
            << QByteArray("POST") << "/channels" << QJsonObject{{"name", "x"}};
        QTest::newRow("create category")
            << QByteArray("POST") << "/channels/categories" << QJsonObject{{"name", "x"}};
        QTest::newRow("create role") << QByteArray("POST") << "/roles" << QJsonObject();
        // Empty lists leave out the server's channels, which on its own makes a layout invalid.
        // Without the right, the answer still has to be 403.
        QTest::newRow("layout") << QByteArray("PUT") << "/channels/layout"
                                << QJsonObject{{"categories", QJsonArray()},
                                               {"channels", QJsonArray()}};
        QTest::newRow("edit channel")
            << QByteArray("PATCH") << "/channels/{channel}" << QJsonObject{{"name", "mine"}};
        QTest::newRow("delete channel")
            << QByteArray("DELETE") << "/channels/{channel}" << QJsonObject();
        QTest::newRow("rename category") << QByteArray("PATCH") << "/channels/categories/{category}"
                                         << QJsonObject{{"name", "mine"}};
        QTest::newRow("delete category")
            << QByteArray("DELETE") << "/channels/categories/{category}" << QJsonObject();
        // This rule would really change something if it got through, namely hide the surface from
        // everyone, so the database comparison has something to catch.
        const QJsonObject hideFromEveryone{
            {"overrides", QJsonArray{QJsonObject{{"targetType", "Everyone"},
                                                 {"denyPermissions", QJsonArray{"ViewChannel"}}}}}};
        QTest::newRow("channel permissions")
            << QByteArray("PUT") << "/channels/{channel}/permissions" << hideFromEveryone;
        QTest::newRow("category permissions")
            << QByteArray("PUT") << "/categories/{category}/permissions" << hideFromEveryone;
        // Reading the rules needs a right as well, though the channel itself is open to this
        // member.
        QTest::newRow("read channel permissions")
            << QByteArray("GET") << "/channels/{channel}/permissions" << QJsonObject();
        QTest::newRow("read category permissions")
            << QByteArray("GET") << "/categories/{category}/permissions" << QJsonObject();
        QTest::newRow("edit role")
            << QByteArray("PATCH") << "/roles/{role}" << QJsonObject{{"name", "mine"}};
        QTest::newRow("delete role") << QByteArray("DELETE") << "/roles/{role}" << QJsonObject();
        // The placeholder sits inside the body here, not in the path, which is why the test looks
        // in both places.
        QTest::newRow("reorder roles") << QByteArray("PUT") << "/roles/order"
                                       << QJsonObject{{"roleIds", QJsonArray{"{role}"}}};
        QTest::newRow("assign roles") << QByteArray("PUT") << "/members/{member}/roles"
                                      << QJsonObject{{"roleIds", QJsonArray{"{role}"}}};
    }

    void membersWithoutRightsAreRefused() {
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        QFETCH(QJsonObject, body);
        const auto channels = list(base() + "/channels", owner.accessToken);
        const auto categories = list(base() + "/channels/categories", owner.accessToken);
        QVERIFY(!channels.isEmpty() && !categories.isEmpty());
        // The ids come from the owner's lists; replacing a placeholder that a row does not use
        // changes nothing.
        suffix.replace("{channel}", channels.first().toObject().value("id").toString());
        suffix.replace("{category}", categories.first().toObject().value("id").toString());
        suffix.replace("{member}", member.id);
        // A role below nobody's, gone again after the row so that the other
        // tests see the server's roles as they left them.
        QString role;
        // A role is made just for rows that mention one, either in the path or as the single entry
        // of roleIds.
        if (suffix.contains("{role}") || body.value("roleIds") == QJsonArray{"{role}"}) {
            role = createRole("Bystanders", {});
            QVERIFY(!role.isEmpty());
            suffix.replace("{role}", role);
            // Rows that edit or delete the role have no roleIds and keep their body as it is.
            if (body.contains("roleIds"))
                body.insert("roleIds", QJsonArray{role});
        }
        // Taken after the role is made, so that the role does not count as a change caused by the
        // refused request.
        const QString before = h.databaseFingerprint();
        const auto reply = h.call(method, base() + suffix, body, plain.accessToken);
        QCOMPARE(reply.status, 403);
        // Only that there is an error code is checked, not which one.
        QVERIFY(!reply.code().isEmpty());
        QCOMPARE(h.databaseFingerprint(), before);
        if (!role.isEmpty())
            QCOMPARE(h.call("DELETE", base() + "/roles/" + role, {}, owner.accessToken).status,
                     204);
    }

    void channelLifecycleAndLayout() {
        const auto category = h.call("POST", base() + "/channels/categories",
                                     QJsonObject{{"name", "Games"}}, owner.accessToken);
        QCOMPARE(category.status, 201);
        const QString categoryId = category.object().value("id").toString();
        const auto channel = h.call("POST", base() + "/channels",
                                    QJsonObject{{"name", "chess"},
                                                {"topic", QJsonValue::Null},
                                                {"type", "text"},
                                                {"categoryId", categoryId}},
                                    owner.accessToken);
        QCOMPARE(channel.status, 201);
        const QString channelId = channel.object().value("id").toString();
        // Positions count within a category: Games is new and empty, so its first channel gets 0.
        QCOMPARE(channel.object().value("position").toInt(), 0);

        QCOMPARE(h.call("PATCH", base() + "/channels/" + channelId,
                        QJsonObject{{"name", "chess-club"}, {"topic", "Openings"}},
                        owner.accessToken)
                     .object()
                     .value("topic")
                     .toString(),
                 QString("Openings"));

        // Move every channel to the top level in reverse order.
        QJsonArray categories, channels;
        // The size of the array before each append is the next position: the two default
        // categories and Games get 0, 1 and 2.
        for (const auto& c : list(base() + "/channels/categories", owner.accessToken))
            categories.append(
                QJsonObject{{"id", c.toObject().value("id")}, {"position", categories.size()}});
        const auto all = list(base() + "/channels", owner.accessToken);
        // Counts down so that the order is reversed, and stays above the categories, which share
        // the top level. With three of each, the channels get 6, 5 and 4 and the categories keep 0
        // to 2.
        for (qsizetype i = 0; i < all.size(); ++i)
            channels.append(QJsonObject{{"id", all.at(i).toObject().value("id")},
                                        {"categoryId", QJsonValue::Null},
                                        {"position", int(categories.size() + all.size() - i)}});
        QCOMPARE(h.call("PUT", base() + "/channels/layout",
                        QJsonObject{{"categories", categories}, {"channels", channels}},
                        owner.accessToken)
                     .status,
                 204);
        // isNull() is false for a value that is missing, so this also shows that the channel is
        // still listed.
        QVERIFY(find(list(base() + "/channels", owner.accessToken), "id", channelId)
                    .value("categoryId")
                    .isNull());

        // A layout that leaves a channel out is refused whole.
        channels.removeLast();
        QCOMPARE(h.call("PUT", base() + "/channels/layout",
                        QJsonObject{{"categories", categories}, {"channels", channels}},
                        owner.accessToken)
                     .code(),
                 QString("channels.layout_invalid"));

        // Deleting a category keeps its channels at the top level.
        const auto moved =
            h.call("POST", base() + "/channels",
                   QJsonObject{{"name", "go"}, {"type", "voice"}, {"categoryId", categoryId}},
                   owner.accessToken);
        QCOMPARE(
            h.call("DELETE", base() + "/channels/categories/" + categoryId, {}, owner.accessToken)
                .status,
            204);
        const auto after = find(list(base() + "/channels", owner.accessToken), "id",
                                moved.object().value("id").toString());
        QVERIFY(after.value("categoryId").isNull());
        QCOMPARE(h.call("DELETE", base() + "/channels/" + channelId, {}, owner.accessToken).status,
                 204);
        // Deleting again finds nothing: the second call is answered with 404, not with another
        // 204.
        QCOMPARE(h.call("DELETE", base() + "/channels/" + channelId, {}, owner.accessToken).status,
                 404);
    }

    void roleHierarchyIsEnforced() {
        // High can manage roles but lacks Administrator, which the attempt to grant it further
        // down needs.
        const QString high = createRole("High", {"ManageRoles", "ManageChannelOrder"});
        const QString low = createRole("Low", {});
        QVERIFY(!high.isEmpty() && !low.isEmpty());
        // Created roles go to the bottom: order them High above Low.
        QCOMPARE(h.call("PUT", base() + "/roles/order",
                        QJsonObject{{"roleIds", QJsonArray{high, low}}}, owner.accessToken)
                     .status,
                 204);
        // From here on the member's top role is High, and the checks below measure everything
        // against that.
        QCOMPARE(h.call("PUT", base() + "/members/" + member.id + "/roles",
                        QJsonObject{{"roleIds", QJsonArray{high}}}, owner.accessToken)
                     .status,
                 204);

        // The member may now manage Low but not High, nor grant what they lack.
        QCOMPARE(h.call("PATCH", base() + "/roles/" + low, QJsonObject{{"name", "Lower"}},
                        member.accessToken)
                     .status,
                 200);
        // One's own top role is out of reach too: a role has to be strictly below to be edited.
        QCOMPARE(h.call("PATCH", base() + "/roles/" + high, QJsonObject{{"name", "Mine"}},
                        member.accessToken)
                     .code(),
                 QString("roles.hierarchy_violation"));
        // Low may be edited by rank, so here the other check answers: a permission can only be
        // granted by someone who holds it.
        QCOMPARE(h.call("PATCH", base() + "/roles/" + low,
                        QJsonObject{{"permissions", QJsonArray{"Administrator"}}},
                        member.accessToken)
                     .code(),
                 QString("permissions.not_held"));
        // The swap would lift Low above the member's own top role.
        QCOMPARE(h.call("PUT", base() + "/roles/order",
                        QJsonObject{{"roleIds", QJsonArray{low, high}}}, member.accessToken)
                     .code(),
                 QString("roles.hierarchy_violation"));
        // The owner has not been given any role here and still outranks the member.
        QCOMPARE(h.call("PUT", base() + "/members/" + owner.id + "/roles",
                        QJsonObject{{"roleIds", QJsonArray{low}}}, member.accessToken)
                     .code(),
                 QString("roles.hierarchy_violation"));
        // Members may change their own roles within their reach: High stays as it was and Low,
        // which lies below it, is added.
        QCOMPARE(h.call("PUT", base() + "/members/" + member.id + "/roles",
                        QJsonObject{{"roleIds", QJsonArray{high, low}}}, member.accessToken)
                     .status,
                 204);
        const auto me = find(list(base() + "/members", member.accessToken), "userId", member.id);
        // The two are High and Low; the default role is not listed among a member's roles.
        QCOMPARE(me.value("roleIds").toArray().size(), 2);

        // The default role is found by its flag, which does not depend on its name.
        QJsonObject everyone;
        for (const auto& r : list(base() + "/roles", owner.accessToken)) {
            if (r.toObject().value("isSystemDefault").toBool())
                everyone = r.toObject();
        }
        // Even the owner is refused, so this is a protection of the role itself and not a matter
        // of rank.
        QCOMPARE(h.call("DELETE", base() + "/roles/" + everyone.value("id").toString(), {},
                        owner.accessToken)
                     .code(),
                 QString("roles.default_role_protected"));
        // Only Low goes. High stays with the member, who therefore still manages roles in the
        // functions that follow.
        QCOMPARE(h.call("DELETE", base() + "/roles/" + low, {}, member.accessToken).status, 204);
    }

    void overridesHideChannels() {
        const auto secret =
            h.call("POST", base() + "/channels", QJsonObject{{"name", "staff"}}, owner.accessToken);
        const QString channelId = secret.object().value("id").toString();
        QJsonObject everyone;
        for (const auto& r : list(base() + "/roles", owner.accessToken)) {
            if (r.toObject().value("isSystemDefault").toBool())
                everyone = r.toObject();
        }
        // A rule for Everyone needs no target, so both ids are sent as null.
        const QJsonObject rule{{"targetType", "Everyone"},
                               {"targetRoleId", QJsonValue::Null},
                               {"targetUserId", QJsonValue::Null},
                               {"allowPermissions", QJsonArray()},
                               {"denyPermissions", QJsonArray{"ViewChannel"}}};
        const QString path = base() + "/channels/" + channelId + "/permissions";
        QCOMPARE(
            h.call("PUT", path, QJsonObject{{"overrides", QJsonArray{rule}}}, owner.accessToken)
                .status,
            204);
        // The rule does not shut the owner out: they can still read it back.
        QCOMPARE(h.call("GET", path, {}, owner.accessToken).json.toArray().size(), 1);
        // The member holds the role High by now, but ManageRoles does not help against a denied
        // ViewChannel. Both the list and the direct address behave as if the channel did not
        // exist.
        QVERIFY(find(list(base() + "/channels", member.accessToken), "id", channelId).isEmpty());
        QCOMPARE(h.call("GET", "/api/channels/" + channelId + "/messages", {}, member.accessToken)
                     .status,
                 404);

        // Keeps the deny from the copied rule and adds the same permission as allowed. Neither
        // side wins; the contradiction is refused.
        QJsonObject conflicting = rule;
        conflicting.insert("allowPermissions", QJsonArray{"ViewChannel"});
        QCOMPARE(h.call("PUT", path, QJsonObject{{"overrides", QJsonArray{conflicting}}},
                        owner.accessToken)
                     .code(),
                 QString("permissions.override_conflict"));
        // An unknown name fails the whole request and is not silently left out.
        QJsonObject unknown = rule;
        unknown.insert("denyPermissions", QJsonArray{"FlyToTheMoon"});
        QCOMPARE(
            h.call("PUT", path, QJsonObject{{"overrides", QJsonArray{unknown}}}, owner.accessToken)
                .code(),
            QString("permissions.unknown_permission"));
    }

    // Rules are written whole, so what needs a permission is what changes:
    // nobody adds, drops or flips an allow or deny of a power they lack, but
    // rules about such powers may stay as they are while others change.
    void overrideEditsNeedTheChangedPermissions_data() {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QJsonArray>("rules"); // "mods" stands for the moderators' role id
        QTest::addColumn<int>("status");
        // Role ids exist only once the test has built its server, so rules carry the word "mods"
        // until then.
        const auto mods = [](const QJsonArray& allow, const QJsonArray& deny) {
            return QJsonObject{{"targetType", "Role"},
                               {"targetRoleId", "mods"},
                               {"allowPermissions", allow},
                               {"denyPermissions", deny}};
        };
        const QJsonObject everyoneMaySend{{"targetType", "Everyone"},
                                          {"allowPermissions", QJsonArray{"SendMessages"}}};
        const QJsonObject everyoneModerates{{"targetType", "Everyone"},
                                            {"allowPermissions", QJsonArray{"ManageMessages"}}};
        // Channels and categories must follow the same rules. addRow puts the surface into the
        // name, which keeps the names of the two sets apart.
        for (const char* surface : {"channels", "categories"}) {
            // Measured against the owner's baseline, which denies ManageMessages to the
            // moderators. An empty list removes that deny, and the editor does not hold the
            // permission.
            QTest::addRow("%s: clear all", surface) << surface << QJsonArray() << 403;
            QTest::addRow("%s: drop the deny", surface)
                << surface << QJsonArray{mods({}, {})} << 403;
            QTest::addRow("%s: deny becomes allow", surface)
                << surface << QJsonArray{mods({"ManageMessages"}, {})} << 403;
            // The deny stays as it was, but allowing ManageMessages to everyone is new and touches
            // the same missing permission.
            QTest::addRow("%s: grant it to someone else", surface)
                << surface << QJsonArray{mods({}, {"ManageMessages"}), everyoneModerates} << 403;
            // The only change is about SendMessages, which the editor has through the default
            // role. The untouched deny of ManageMessages does not stand in the way.
            QTest::addRow("%s: keep it, add a rule", surface)
                << surface << QJsonArray{mods({}, {"ManageMessages"}), everyoneMaySend} << 204;
            // The existing rule is edited here. What counts is the difference between old and new,
            // which is SendMessages alone.
            QTest::addRow("%s: keep it, deny a held one too", surface)
                << surface << QJsonArray{mods({}, {"ManageMessages", "SendMessages"})} << 204;
        }
    }

    void overrideEditsNeedTheChangedPermissions() {
        QFETCH(QString, surface);
        QFETCH(QJsonArray, rules);
        QFETCH(int, status);
        // The first row to run builds the server and the later ones reuse it, so a single row can
        // also be run by itself.
        if (!overrideFixture) {
            OverrideFixture f;
            f.server = newServer("Overrides");
            f.editor = newMember(f.server, "override.editor", {"EditChannels"});
            // Made after the editor's role and so ranked below it. The hierarchy then has no
            // objection to rules about it, and a refusal can only come from the permission.
            f.moderators = createRole("Moderators", {"ManageMessages"}, f.server);
            f.channel = idNamed(base(f.server) + "/channels", "general");
            f.category = idNamed(base(f.server) + "/channels/categories", "Text channels");
            QVERIFY(!f.moderators.isEmpty() && !f.channel.isEmpty() && !f.category.isEmpty());
            overrideFixture = f;
        }
        const auto& f = *overrideFixture;
        const QString path = base(f.server) + "/" + surface + "/" +
                             (surface == "channels" ? f.channel : f.category) + "/permissions";
        // The owner keeps the moderators from moderating here.
        const QJsonArray baseline{QJsonObject{{"targetType", "Role"},
                                              {"targetRoleId", f.moderators},
                                              {"denyPermissions", QJsonArray{"ManageMessages"}}}};
        // Written anew for each row, since an accepted row before this one has left its own rules
        // behind.
        QCOMPARE(
            h.call("PUT", path, QJsonObject{{"overrides", baseline}}, owner.accessToken).status,
            204);
        // Iterating with auto&& yields references into the array, so assigning to r at the end
        // changes the list itself. Rules for Everyone have no such target and pass unchanged.
        for (auto&& r : rules) {
            auto rule = r.toObject();
            if (rule.value("targetRoleId") == QJsonValue("mods"))
                rule.insert("targetRoleId", f.moderators);
            r = rule;
        }

        const auto reply =
            h.call("PUT", path, QJsonObject{{"overrides", rules}}, f.editor.accessToken);
        QCOMPARE(reply.status, status);
        if (status == 403) {
            // The reply names the permission that was missing, so a client can tell the user which
            // one it is.
            QCOMPARE(reply.code(), QString("permissions.not_held"));
            QCOMPARE(reply.object().value("metadata").toObject().value("permission").toString(),
                     QString("ManageMessages"));
        }
        // Accepted means stored exactly as sent; refused means the whole baseline is still there
        // and no part of the new list was taken over.
        QCOMPARE(describe(list(path, owner.accessToken)),
                 describe(status == 204 ? rules : baseline));
    }

    // Rules about a role at or above the editor's top role, or about a
    // member the editor does not outrank, stay as they are; rules about
    // lower ones, oneself, @everyone and the default role are the editor's.
    void overrideEditsRespectTheHierarchy_data() {
        // From the top, the ranks are Seniors, Editors, the keeper's role, Juniors and the default
        // role. peer holds Editors like the editor does.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("rule");      // "Type name" of a new rule, or empty
        QTest::addColumn<bool>("keepBaseline"); // the owner's rule about Seniors
        QTest::addColumn<int>("status");
        const auto row = [](const char* name, const char* editor, const char* rule, bool keep,
                            int status) {
            QTest::newRow(name) << QString(editor) << QString(rule) << keep << status;
        };
        row("lower role", "editor", "Role Juniors", true, 204);
        // Equal rank is not enough: the editor's own top role is as much out of reach as a higher
        // one.
        row("own top role", "editor", "Role Editors", true, 403);
        // The baseline is left out because its rule is about Seniors too: the new rule takes its
        // place, so the request rewrites a rule that the editor may not touch.
        row("higher role", "editor", "Role Seniors", false, 403);
        row("default role", "editor", "Role @everyone", true, 204);
        row("everyone", "editor", "Everyone", true, 204);
        // A member does not outrank themselves, so this is an exception from the rank rule.
        row("oneself", "editor", "Member editor", true, 204);
        row("lower member", "editor", "Member junior", true, 204);
        row("member of equal rank", "editor", "Member peer", true, 403);
        row("higher member", "editor", "Member senior", true, 403);
        row("the owner", "editor", "Member owner", true, 403);
        // No new rule and no baseline makes an empty list. Dropping a rule about a higher role is
        // refused like changing it.
        row("higher role's rule dropped", "editor", "", false, 403);
        // ManageRoles alone is enough to write channel rules, but the next row shows that the
        // keeper's lower rank still limits it.
        row("ManageRoles without EditChannels", "keeper", "Role Juniors", true, 204);
        row("ManageRoles, higher role", "keeper", "Role Editors", true, 403);
    }

    void overrideEditsRespectTheHierarchy() {
        QFETCH(QString, editor);
        QFETCH(QString, rule);
        QFETCH(bool, keepBaseline);
        QFETCH(int, status);
        // Kept from row to row because Qt Test calls the function anew for each one. The usernames
        // could not be signed up a second time.
        static QString server, channel;
        static QHash<QString, ServiceHarness::Account> people;
        if (server.isEmpty()) {
            server = newServer("Override ranks");
            // Each new role starts at the bottom: the first ends highest.
            people.insert("senior", newMember(server, "rank.senior", {}));
            people.insert("editor", newMember(server, "rank.editor", {"EditChannels"}));
            people.insert("keeper", newMember(server, "rank.keeper", {"ManageRoles"}));
            people.insert("junior", newMember(server, "rank.junior", {}));
            // Not made with newMember, which would give peer a role of its own and with it another
            // rank. peer gets the editor's role below.
            people.insert("peer", h.signUp("rank.peer"));
            h.addMember(server, people["peer"].id);
            people.insert("owner", owner);
            // newMember returns the account and not the role, so the id is read from the member
            // entry, where the editor has just this one.
            const QString editors = find(list(base(server) + "/members", owner.accessToken),
                                         "userId", people["editor"].id)
                                        .value("roleIds")
                                        .toArray()
                                        .first()
                                        .toString();
            QCOMPARE(h.call("PUT", base(server) + "/members/" + people["peer"].id + "/roles",
                            QJsonObject{{"roleIds", QJsonArray{editors}}}, owner.accessToken)
                         .status,
                     204);
            // Name the roles after what they are to the editor.
            const std::pair<const char*, const char*> names[] = {
                {"senior", "Seniors"}, {"editor", "Editors"}, {"junior", "Juniors"}};
            // newMember named the roles after the accounts, such as "rank.senior". The keeper's
            // role keeps that name since no row refers to it.
            for (const auto& [who, name] : names) {
                const QString role = find(list(base(server) + "/members", owner.accessToken),
                                          "userId", people[who].id)
                                         .value("roleIds")
                                         .toArray()
                                         .first()
                                         .toString();
                QCOMPARE(h.call("PATCH", base(server) + "/roles/" + role,
                                QJsonObject{{"name", name}}, owner.accessToken)
                             .status,
                         200);
            }
            channel = idNamed(base(server) + "/channels", "general");
            QVERIFY(!channel.isEmpty());
        }
        // Looks roles up by the names that the rows use; "@everyone" is found the same way, as the
        // name of the default role.
        const auto roleId = [&](const QString& name) {
            return find(list(base(server) + "/roles", owner.accessToken), "name", name)
                .value("id")
                .toString();
        };
        const QString path = base(server) + "/channels/" + channel + "/permissions";
        // Set by the owner about the highest role, so that the editor has a rule in the list which
        // must be left alone.
        const QJsonArray baseline{QJsonObject{{"targetType", "Role"},
                                              {"targetRoleId", roleId("Seniors")},
                                              {"denyPermissions", QJsonArray{"SendMessages"}}}};
        QCOMPARE(
            h.call("PUT", path, QJsonObject{{"overrides", baseline}}, owner.accessToken).status,
            204);
        QJsonArray rules = keepBaseline ? baseline : QJsonArray();
        if (!rule.isEmpty()) {
            // Splits at the first space: "Role Juniors" gives the type Role and the target
            // Juniors, while "Everyone" gives an empty target.
            const QString targetType = rule.section(' ', 0, 0);
            const QString target = rule.section(' ', 1);
            // Added rules all deny the same permission, the one that also passes in the rows
            // expecting 204. What makes the difference is therefore the target.
            QJsonObject added{{"targetType", targetType},
                              {"denyPermissions", QJsonArray{"ReadMessageHistory"}}};
            if (targetType == "Role")
                added.insert("targetRoleId", roleId(target));
            if (targetType == "Member")
                added.insert("targetUserId", people.value(target).id);
            // Catches a name in the table that matches no role or account, which would otherwise
            // send a rule without a target and test something else.
            QVERIFY(target.isEmpty() || !added.value("targetRoleId").toString().isEmpty() ||
                    !added.value("targetUserId").toString().isEmpty());
            rules.append(added);
        }
        const auto reply =
            h.call("PUT", path, QJsonObject{{"overrides", rules}}, people[editor].accessToken);
        QCOMPARE(reply.status, status);
        // The code must be the one for rank, so that a refusal for a missing permission does not
        // pass for it.
        if (status == 403)
            QCOMPARE(reply.code(), QString("roles.hierarchy_violation"));
        // After a refusal even the rule about Seniors must be as the owner wrote it.
        QCOMPARE(describe(list(path, owner.accessToken)),
                 describe(status == 204 ? rules : baseline));
    }

    // A category hidden from the caller answers as one that does not exist,
    // so that its rules can be neither read nor rewritten to show it again.
    void hiddenCategoriesAnswerAsMissing_data() {
        // The placeholder {id} stands in the path for most rows and in the body for the one that
        // creates a channel.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("read rules")
            << QByteArray("GET") << "/categories/{id}/permissions" << QJsonObject();
        // An empty list would clear the rule that hides the category, and so show it to the editor
        // again.
        QTest::newRow("rewrite rules") << QByteArray("PUT") << "/categories/{id}/permissions"
                                       << QJsonObject{{"overrides", QJsonArray()}};
        QTest::newRow("rename") << QByteArray("PATCH") << "/channels/categories/{id}"
                                << QJsonObject{{"name", "mine"}};
        QTest::newRow("delete") << QByteArray("DELETE") << "/channels/categories/{id}"
                                << QJsonObject();
        QTest::newRow("create a channel in it")
            << QByteArray("POST") << "/channels"
            << QJsonObject{{"name", "x"}, {"categoryId", "{id}"}};
    }

    void hiddenCategoriesAnswerAsMissing() {
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        QFETCH(QJsonObject, body);
        // Built by the first row and used by the rest, which works because no row may change
        // anything.
        static QString server, category;
        static ServiceHarness::Account editor;
        if (server.isEmpty()) {
            server = newServer("Hidden category");
            // The editor has the rights to create, edit and delete channels and to manage roles,
            // so the refusal cannot be put down to a missing right but comes from the category
            // being hidden.
            editor = newMember(server, "category.editor",
                               {"CreateChannels", "EditChannels", "DeleteChannels", "ManageRoles"});
            category = h.call("POST", base(server) + "/channels/categories",
                              QJsonObject{{"name", "Staff"}}, owner.accessToken)
                           .object()
                           .value("id")
                           .toString();
            QVERIFY(!category.isEmpty());
            // The channel has no rule of its own. It shows that hiding a category also hides what
            // is in it.
            h.call("POST", base(server) + "/channels",
                   QJsonObject{{"name", "staff-room"}, {"categoryId", category}},
                   owner.accessToken);
            hideFrom(server, "/categories/" + category, editor.id);
            QVERIFY(find(list(base(server) + "/channels", editor.accessToken), "name", "staff-room")
                        .isEmpty());
        }
        // Sends the row's request for one id. The suffix is copied first because replace() works
        // in place and the lambda is used twice.
        const auto attempt = [&](const QString& id) {
            QJsonObject withId = body;
            if (withId.value("categoryId") == QJsonValue("{id}"))
                withId.insert("categoryId", id);
            return h.call(method, base(server) + QString(suffix).replace("{id}", id), withId,
                          editor.accessToken);
        };
        // An id that no category here has gives the answer to compare with, so the test need not
        // spell out the error itself.
        const auto missing = attempt("00000000-0000-0000-0000-000000000000");
        QCOMPARE(missing.status, 404);
        const QString before = h.databaseFingerprint();
        const auto hidden = attempt(category);
        // Status and body must both match; a different code or message would give away that the
        // category exists.
        QCOMPARE(hidden.status, missing.status);
        QCOMPARE(hidden.json, missing.json);
        QCOMPARE(h.databaseFingerprint(), before);
        // Asked as the editor, to whom the channel must still be invisible, also after the row
        // that tried to clear the rules.
        QVERIFY(find(list(base(server) + "/channels", editor.accessToken), "name", "staff-room")
                    .isEmpty());
    }

    // Someone who cannot see every channel arranges the ones they see; the
    // hidden ones keep their category and their place after the same
    // neighbour as before.
    void layoutKeepsHiddenChannelsInPlace() {
        const QString server = newServer("Layout");
        // Holds the right to order channels, and no role that would make hidden channels visible.
        const auto arranger = newMember(server, "layout.arranger", {"ManageChannelOrder"});
        const QString categories = base(server) + "/channels/categories";
        const QString text = idNamed(categories, "Text channels");
        const QString voice = idNamed(categories, "Voice channels");
        // With an empty category id the field is left out, which puts the channel at the top
        // level.
        const auto create = [&](const QString& name, const QString& categoryId) {
            QJsonObject body{{"name", name}};
            if (!categoryId.isEmpty())
                body.insert("categoryId", categoryId);
            return h.call("POST", base(server) + "/channels", body, owner.accessToken)
                .object()
                .value("id")
                .toString();
        };
        // Created in this order so that vault comes right after lobby and ops right after general;
        // the result is judged by these neighbours.
        const QString lobby = create("lobby", {});
        const QString vault = create("vault", {});
        const QString ops = create("ops", text);
        const QString chat = create("chat", text);
        const QString general = idNamed(base(server) + "/channels", "general");
        const QString lounge = idNamed(base(server) + "/channels", "Lounge");
        // The rules are on the channels themselves, so the arranger still sees the category that
        // ops is in.
        hideFrom(server, "/channels/" + vault, arranger.id);
        hideFrom(server, "/channels/" + ops, arranger.id);
        QCOMPARE(order(server, {}),
                 QStringList({"Text channels", "Voice channels", "lobby", "vault"}));
        QCOMPARE(order(server, text), QStringList({"general", "ops", "chat"}));
        // Of six channels vault and ops are hidden, which leaves general, Lounge, lobby and chat.
        QCOMPARE(list(base(server) + "/channels", arranger.accessToken).size(), 4);

        const auto place = [](const QString& id, const QJsonValue& categoryId, int position) {
            return QJsonObject{{"id", id}, {"categoryId", categoryId}, {"position", position}};
        };
        // The categories swap places and start at 1, leaving 0 at the top level for lobby.
        const QJsonArray newCategories{QJsonObject{{"id", voice}, {"position", 1}},
                                       QJsonObject{{"id", text}, {"position", 2}}};
        // Positions count within a parent, so lobby and chat can both have 0. Lounge moves from
        // the voice category to the text category.
        QJsonArray channels{place(lobby, QJsonValue::Null, 0), place(chat, text, 0),
                            place(general, text, 1), place(lounge, text, 2)};
        const QString layout = base(server) + "/channels/layout";

        // Naming a channel one cannot see is refused like naming an unknown one.
        QJsonArray withHidden = channels;
        withHidden.append(place(vault, QJsonValue::Null, 5));
        const QString before = h.databaseFingerprint();
        // The same code answers a layout that leaves a channel out, so nothing tells the arranger
        // that this id belongs to a real channel.
        QCOMPARE(h.call("PUT", layout,
                        QJsonObject{{"categories", newCategories}, {"channels", withHidden}},
                        arranger.accessToken)
                     .code(),
                 QString("channels.layout_invalid"));
        QCOMPARE(h.databaseFingerprint(), before);

        QCOMPARE(h.call("PUT", layout,
                        QJsonObject{{"categories", newCategories}, {"channels", channels}},
                        arranger.accessToken)
                     .status,
                 204);
        // vault was not in the request and still follows lobby, with which it has moved ahead of
        // the categories.
        QCOMPARE(order(server, {}),
                 QStringList({"lobby", "vault", "Voice channels", "Text channels"}));
        // chat, general and Lounge were sent as 0, 1 and 2. ops stood after general before and
        // does so again, which pushes Lounge one place down.
        QCOMPARE(order(server, text), QStringList({"chat", "general", "ops", "Lounge"}));
        // Its only channel has moved to the text category, and nothing hidden was in it.
        QCOMPARE(order(server, voice), QStringList());
    }

    void memberDirectoryPages() {
        // With the owner, member and plain this makes at least seven, so a limit of 2 needs
        // several pages.
        for (int i = 0; i < 4; ++i)
            h.addMember(serverId, h.signUp(QString("page.user%1").arg(i)).id);
        QSet<QString> seen;
        QString cursor;
        int pages = 0;
        // Follows the cursor until the reply has none; seven members make pages of 2, 2, 2 and 1.
        // The limit of ten pages ends the loop if a cursor should keep coming back.
        do {
            const QString query =
                "/members/directory?limit=2" + (cursor.isEmpty() ? QString() : "&cursor=" + cursor);
            const auto page = h.call("GET", base() + query, {}, member.accessToken).object();
            for (const auto& m : page.value("members").toArray())
                seen.insert(m.toObject().value("userId").toString());
            cursor = page.value("nextCursor").toString();
            ++pages;
        } while (!cursor.isEmpty() && pages < 10);
        QVERIFY(seen.size() >= 7);
        // The set counts a member once even if two pages name them, so equal sizes mean that
        // nobody was skipped.
        QCOMPARE(seen.size(), list(base() + "/members", member.accessToken).size());
        // A cursor that cannot be read has an error of its own and does not start again from the
        // first page.
        QCOMPARE(
            h.call("GET", base() + "/members/directory?cursor=%%%", {}, member.accessToken).code(),
            QString("moderation.member_list_cursor_invalid"));
    }

    // Ends the life of the shared server, so it must stay behind the functions that use it.
    void leavingAndDeleting() {
        QCOMPARE(h.call("DELETE", base() + "/membership", {}, owner.accessToken).code(),
                 QString("moderation.owner_cannot_leave"));
        // The setting belongs to the membership, so it has to be changed before the member leaves.
        QCOMPARE(h.call("PUT", base() + "/membership/mentions",
                        QJsonObject{{"mentionsEnabled", false}}, member.accessToken)
                     .object()
                     .value("mentionsEnabled")
                     .toBool(),
                 false);
        QCOMPARE(h.call("DELETE", base() + "/membership", {}, member.accessToken).status, 204);
        // Having left, the member is answered as an outsider is.
        QCOMPARE(h.call("GET", base(), {}, member.accessToken).status, 404);
        QCOMPARE(h.call("DELETE", base(), {}, owner.accessToken).status, 204);
        QVERIFY(find(list("/api/servers", owner.accessToken), "id", serverId).isEmpty());
    }

    void demoSeedGivesNewUsersAWorkspace() {
        // A service of its own, so that the counts below are not mixed with servers and accounts
        // from the other tests.
        ServiceHarness demo;
        QVERIFY(demo.start());
        const auto accounts = devservice::seedDemo(demo.service().context());
        QVERIFY(accounts.size() >= 3);
        // Seeding again returns the same number of accounts.
        QCOMPARE(devservice::seedDemo(demo.service().context()).size(), accounts.size());
        // The seed hands back names and passwords that work at the ordinary login.
        const auto login = demo.call("POST", "/api/auth/login",
                                     QJsonObject{{"identifier", accounts.first().username},
                                                 {"password", accounts.first().password}});
        QCOMPARE(login.status, 200);

        // Signed up after the seeding and not added to anything by the test, yet expected to be in
        // both servers.
        const auto newcomer = demo.signUp("newcomer");
        const auto servers =
            demo.call("GET", "/api/servers", {}, newcomer.accessToken).json.toArray();
        QCOMPARE(servers.size(), 2);
        int messages = 0, voice = 0;
        for (const auto& server : servers) {
            const QString id = server.toObject().value("id").toString();
            // More than one role means that there are others besides the default one.
            QVERIFY(demo.call("GET", "/api/servers/" + id + "/roles", {}, newcomer.accessToken)
                        .json.toArray()
                        .size() > 1);
            for (const auto& c :
                 demo.call("GET", "/api/servers/" + id + "/channels", {}, newcomer.accessToken)
                     .json.toArray()) {
                const auto channel = c.toObject();
                if (channel.value("type").toString() == "voice") {
                    ++voice;
                    // Voice channels are counted and then skipped, as only the others are asked
                    // for messages.
                    continue;
                }
                messages += demo.call("GET",
                                      "/api/channels/" + channel.value("id").toString() +
                                          "/messages?limit=100",
                                      {}, newcomer.accessToken)
                                .object()
                                .value("messages")
                                .toArray()
                                .size();
            }
        }
        QVERIFY(voice >= 2);
        // At most 100 messages are fetched per channel, so 200 cannot come from a single one.
        QVERIFY(messages >= 200);
    }

    void largeSeedBuildsAWorkspaceAtScale_data() {
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("categories");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("messages");
        // A default LargeSeedSize is the full size. Taking the numbers from it keeps this row
        // right when the defaults change.
        const devservice::LargeSeedSize full;
        QTest::newRow("full size")
            << full.servers << full.categories << full.channels << full.members << full.messages;
        // A small workspace with the same checks, to show that the sizes passed in are followed.
        QTest::newRow("scaled down") << 3 << 4 << 13 << 40 << 500;
    }

    void largeSeedBuildsAWorkspaceAtScale() {
        QFETCH(int, servers);
        QFETCH(int, categories);
        QFETCH(int, channels);
        QFETCH(int, members);
        QFETCH(int, messages);
        ServiceHarness large;
        QVERIFY(large.start());
        auto& ctx = large.service().context();
        // The time is only printed; no limit is checked, since it depends on the machine.
        QElapsedTimer seeding;
        seeding.start();
        // The sizes are matched by position, so their order here has to be that of the fields in
        // LargeSeedSize.
        const auto accounts =
            devservice::seedLarge(ctx, {servers, categories, channels, members, messages});
        qInfo("seeded in %lld ms", seeding.elapsed());
        QCOMPARE(accounts.size(), 1);
        const auto count = [&](const QString& sql) {
            return ctx.db.scalar(sql).toInt();
        };
        // The totals must be exact, so the returned login account is one of the members and not an
        // extra one.
        QCOMPARE(count("SELECT COUNT(*) FROM users"), members);
        QCOMPARE(count("SELECT COUNT(*) FROM servers"), servers);
        QCOMPARE(count("SELECT COUNT(*) FROM messages"), messages);
        // Looks for users who belong to no server at all; there must be none.
        QCOMPARE(count("SELECT COUNT(*) FROM users WHERE id NOT IN (SELECT user_id FROM members)"),
                 0);

        const auto login = large.call("POST", "/api/auth/login",
                                      QJsonObject{{"identifier", accounts.first().username},
                                                  {"password", accounts.first().password}});
        QCOMPARE(login.status, 200);
        const QString token = login.object().value("accessToken").toString();
        const auto listed = large.call("GET", "/api/servers", {}, token).json.toArray();
        // The login account is in each of the servers, so its list is as long as the number asked
        // for.
        QCOMPARE(listed.size(), servers);
        // The first server in the list is expected to be the biggest; the loop confirms that no
        // other has more members.
        const auto largest = listed.first().toObject();
        for (const auto& server : listed)
            QVERIFY(server.toObject().value("memberCount").toInt() <=
                    largest.value("memberCount").toInt());
        // With 40 members the biggest server must have at least 21.
        QVERIFY(largest.value("memberCount").toInt() > members / 2);
        const QString largestPath = "/api/servers/" + largest.value("id").toString();
        QCOMPARE(large.call("GET", largestPath + "/channels/categories", {}, token)
                     .json.toArray()
                     .size(),
                 categories);
        const auto layout = large.call("GET", largestPath + "/channels", {}, token).json.toArray();
        QCOMPARE(layout.size(), channels);
        QStringList types;
        for (const auto& c : layout)
            types.append(c.toObject().value("type").toString());
        // Both types must occur, with text channels in the majority.
        QVERIFY(types.count("voice") > 0 && types.count("text") > types.count("voice"));
        // The first channel's timeline is long enough to page through.
        const auto page =
            large
                .call("GET",
                      "/api/channels/" + layout.first().toObject().value("id").toString() +
                          "/messages?limit=100",
                      {}, token)
                .object();
        // The reply holds at most 100, so that is the most to ask for. With 500 messages in total,
        // 500 / 10 = 50 are enough; from 1000 on it is the full page.
        QVERIFY(page.value("messages").toArray().size() >= std::min(100, messages / 10));

        // A second run changes nothing; newcomers join every server.
        const QString before = large.databaseFingerprint();
        // Called without sizes, so with the defaults. In the scaled-down row they differ from what
        // is there, and the seed must still leave the existing data as it is.
        QCOMPARE(devservice::seedLarge(ctx).first().username, accounts.first().username);
        QCOMPARE(large.databaseFingerprint(), before);
        // Signing up writes to the database, so it has to wait until the comparison above is done.
        const auto newcomer = large.signUp("newcomer");
        QCOMPARE(large.call("GET", "/api/servers", {}, newcomer.accessToken).json.toArray().size(),
                 servers);
    }
};

// Gives the tests an event loop through QCoreApplication and needs no display. The class has
// Q_OBJECT and is declared in a source file, so its moc output must be included after it.
QTEST_GUILESS_MAIN(TestServers)
#include "tst_devservice_servers.moc"
