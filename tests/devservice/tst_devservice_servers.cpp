#include "ServiceHarness.h"
#include "devservice/seed/DemoSeed.h"

#include <QJsonArray>
#include <QTest>

// Servers, channels, layout, roles and overrides, with the permission and
// role-hierarchy rules enforced on every write.
class TestServers : public QObject {
    Q_OBJECT

private:
    ServiceHarness h;
    ServiceHarness::Account owner, member, outsider;
    QString serverId;

    QJsonArray list(const QString& path, const QString& token) {
        return h.call("GET", path, {}, token).json.toArray();
    }

    static QJsonObject find(const QJsonArray& items, const QString& key, const QString& value) {
        for (const auto& item : items) {
            if (item.toObject().value(key).toString() == value)
                return item.toObject();
        }
        return {};
    }

    QString base() const { return "/api/servers/" + serverId; }

    QString createRole(const QString& name, const QJsonArray& perms) {
        const auto role =
            h.call("POST", base() + "/roles", QJsonObject{{"name", name}, {"permissions", perms}},
                   owner.accessToken);
        return role.object().value("id").toString();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(h.start());
        owner = h.signUp("owner");
        member = h.signUp("member");
        outsider = h.signUp("outsider");
        const auto created =
            h.call("POST", "/api/servers", QJsonObject{{"name", "  Guild  "}}, owner.accessToken);
        QCOMPARE(created.status, 201);
        serverId = created.object().value("id").toString();
        h.addMember(serverId, member.id);
    }

    void newServerHasOwnerDefaultsAndLayout() {
        const auto server = h.call("GET", base(), {}, owner.accessToken).object();
        QCOMPARE(server.value("name").toString(), QString("Guild"));
        QCOMPARE(server.value("ownerId").toString(), owner.id);
        QCOMPARE(server.value("memberCount").toInt(), 2);
        QCOMPARE(server.value("currentUserPermissions").toArray().size(), 25);
        QVERIFY(server.value("iconUrl").isNull());

        const auto asMember = h.call("GET", base(), {}, member.accessToken).object();
        const auto perms = asMember.value("currentUserPermissions").toArray();
        QVERIFY(perms.contains("SendMessages"));
        QVERIFY(!perms.contains("ManageRoles"));

        const auto roles = list(base() + "/roles", member.accessToken);
        QCOMPARE(roles.size(), 1);
        QCOMPARE(roles.at(0).toObject().value("isSystemDefault").toBool(), true);

        const auto channels = list(base() + "/channels", member.accessToken);
        QCOMPARE(channels.size(), 2);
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
        QTest::newRow("rename") << QByteArray("PATCH") << "";
        QTest::newRow("unknown server") << QByteArray("GET") << "-nope";
    }

    void outsidersSeeNothing() {
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        const auto reply =
            h.call(method, base() + suffix, QJsonObject{{"name", "x"}}, outsider.accessToken);
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.code(), QString("moderation.server_not_found"));
    }

    void membersWithoutRightsAreRefused_data() {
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
        QTest::newRow("layout") << QByteArray("PUT") << "/channels/layout"
                                << QJsonObject{{"categories", QJsonArray()},
                                               {"channels", QJsonArray()}};
    }

    void membersWithoutRightsAreRefused() {
        QFETCH(QByteArray, method);
        QFETCH(QString, suffix);
        QFETCH(QJsonObject, body);
        const QString before = h.databaseFingerprint();
        const auto reply = h.call(method, base() + suffix, body, member.accessToken);
        QCOMPARE(reply.status, 403);
        QVERIFY(!reply.code().isEmpty());
        QCOMPARE(h.databaseFingerprint(), before);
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
        for (const auto& c : list(base() + "/channels/categories", owner.accessToken))
            categories.append(
                QJsonObject{{"id", c.toObject().value("id")}, {"position", categories.size()}});
        const auto all = list(base() + "/channels", owner.accessToken);
        for (qsizetype i = 0; i < all.size(); ++i)
            channels.append(QJsonObject{{"id", all.at(i).toObject().value("id")},
                                        {"categoryId", QJsonValue::Null},
                                        {"position", int(categories.size() + all.size() - i)}});
        QCOMPARE(h.call("PUT", base() + "/channels/layout",
                        QJsonObject{{"categories", categories}, {"channels", channels}},
                        owner.accessToken)
                     .status,
                 204);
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
        QCOMPARE(h.call("DELETE", base() + "/channels/" + channelId, {}, owner.accessToken).status,
                 404);
    }

    void roleHierarchyIsEnforced() {
        const QString high = createRole("High", {"ManageRoles", "ManageChannelOrder"});
        const QString low = createRole("Low", {});
        QVERIFY(!high.isEmpty() && !low.isEmpty());
        // Created roles go to the bottom: order them High above Low.
        QCOMPARE(h.call("PUT", base() + "/roles/order",
                        QJsonObject{{"roleIds", QJsonArray{high, low}}}, owner.accessToken)
                     .status,
                 204);
        QCOMPARE(h.call("PUT", base() + "/members/" + member.id + "/roles",
                        QJsonObject{{"roleIds", QJsonArray{high}}}, owner.accessToken)
                     .status,
                 204);

        // The member may now manage Low but not High, nor grant what they lack.
        QCOMPARE(h.call("PATCH", base() + "/roles/" + low, QJsonObject{{"name", "Lower"}},
                        member.accessToken)
                     .status,
                 200);
        QCOMPARE(h.call("PATCH", base() + "/roles/" + high, QJsonObject{{"name", "Mine"}},
                        member.accessToken)
                     .code(),
                 QString("roles.hierarchy_violation"));
        QCOMPARE(h.call("PATCH", base() + "/roles/" + low,
                        QJsonObject{{"permissions", QJsonArray{"Administrator"}}},
                        member.accessToken)
                     .code(),
                 QString("permissions.not_held"));
        QCOMPARE(h.call("PUT", base() + "/roles/order",
                        QJsonObject{{"roleIds", QJsonArray{low, high}}}, member.accessToken)
                     .code(),
                 QString("roles.hierarchy_violation"));
        QCOMPARE(h.call("PUT", base() + "/members/" + owner.id + "/roles",
                        QJsonObject{{"roleIds", QJsonArray{low}}}, member.accessToken)
                     .code(),
                 QString("roles.hierarchy_violation"));
        QCOMPARE(h.call("PUT", base() + "/members/" + member.id + "/roles",
                        QJsonObject{{"roleIds", QJsonArray{high, low}}}, member.accessToken)
                     .status,
                 204);
        const auto me = find(list(base() + "/members", member.accessToken), "userId", member.id);
        QCOMPARE(me.value("roleIds").toArray().size(), 2);

        QJsonObject everyone;
        for (const auto& r : list(base() + "/roles", owner.accessToken)) {
            if (r.toObject().value("isSystemDefault").toBool())
                everyone = r.toObject();
        }
        QCOMPARE(h.call("DELETE", base() + "/roles/" + everyone.value("id").toString(), {},
                        owner.accessToken)
                     .code(),
                 QString("roles.default_role_protected"));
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
        QCOMPARE(h.call("GET", path, {}, owner.accessToken).json.toArray().size(), 1);
        QVERIFY(find(list(base() + "/channels", member.accessToken), "id", channelId).isEmpty());
        QCOMPARE(h.call("GET", "/api/channels/" + channelId + "/messages", {}, member.accessToken)
                     .status,
                 404);

        QJsonObject conflicting = rule;
        conflicting.insert("allowPermissions", QJsonArray{"ViewChannel"});
        QCOMPARE(h.call("PUT", path, QJsonObject{{"overrides", QJsonArray{conflicting}}},
                        owner.accessToken)
                     .code(),
                 QString("permissions.override_conflict"));
        QJsonObject unknown = rule;
        unknown.insert("denyPermissions", QJsonArray{"FlyToTheMoon"});
        QCOMPARE(
            h.call("PUT", path, QJsonObject{{"overrides", QJsonArray{unknown}}}, owner.accessToken)
                .code(),
            QString("permissions.unknown_permission"));
    }

    void memberDirectoryPages() {
        for (int i = 0; i < 4; ++i)
            h.addMember(serverId, h.signUp(QString("page.user%1").arg(i)).id);
        QSet<QString> seen;
        QString cursor;
        int pages = 0;
        do {
            const QString query =
                "/members/directory?limit=2" + (cursor.isEmpty() ? QString() : "&cursor=" + cursor);
            const auto page = h.call("GET", base() + query, {}, member.accessToken).object();
            for (const auto& m : page.value("members").toArray())
                seen.insert(m.toObject().value("userId").toString());
            cursor = page.value("nextCursor").toString();
            ++pages;
        } while (!cursor.isEmpty() && pages < 10);
        QCOMPARE(seen.size(), 6);
        QCOMPARE(
            h.call("GET", base() + "/members/directory?cursor=%%%", {}, member.accessToken).code(),
            QString("moderation.member_list_cursor_invalid"));
    }

    void leavingAndDeleting() {
        QCOMPARE(h.call("DELETE", base() + "/membership", {}, owner.accessToken).code(),
                 QString("moderation.owner_cannot_leave"));
        QCOMPARE(h.call("PUT", base() + "/membership/mentions",
                        QJsonObject{{"mentionsEnabled", false}}, member.accessToken)
                     .object()
                     .value("mentionsEnabled")
                     .toBool(),
                 false);
        QCOMPARE(h.call("DELETE", base() + "/membership", {}, member.accessToken).status, 204);
        QCOMPARE(h.call("GET", base(), {}, member.accessToken).status, 404);
        QCOMPARE(h.call("DELETE", base(), {}, owner.accessToken).status, 204);
        QCOMPARE(list("/api/servers", owner.accessToken).size(), 0);
    }

    void demoSeedGivesNewUsersAWorkspace() {
        ServiceHarness demo;
        QVERIFY(demo.start());
        const auto accounts = devservice::seedDemo(demo.service().context());
        QVERIFY(accounts.size() >= 3);
        QCOMPARE(devservice::seedDemo(demo.service().context()).size(), accounts.size());
        const auto login = demo.call("POST", "/api/auth/login",
                                     QJsonObject{{"identifier", accounts.first().username},
                                                 {"password", accounts.first().password}});
        QCOMPARE(login.status, 200);

        const auto newcomer = demo.signUp("newcomer");
        const auto servers =
            demo.call("GET", "/api/servers", {}, newcomer.accessToken).json.toArray();
        QCOMPARE(servers.size(), 2);
        int messages = 0, voice = 0;
        for (const auto& server : servers) {
            const QString id = server.toObject().value("id").toString();
            QVERIFY(demo.call("GET", "/api/servers/" + id + "/roles", {}, newcomer.accessToken)
                        .json.toArray()
                        .size() > 1);
            for (const auto& c :
                 demo.call("GET", "/api/servers/" + id + "/channels", {}, newcomer.accessToken)
                     .json.toArray()) {
                const auto channel = c.toObject();
                if (channel.value("type").toString() == "voice") {
                    ++voice;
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
        QVERIFY(messages >= 200);
    }
};

QTEST_GUILESS_MAIN(TestServers)
#include "tst_devservice_servers.moc"
