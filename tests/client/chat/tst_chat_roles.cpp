#include "client/chat/ServerStore.h"
#include "client/chat/roles/OverrideRules.h"
#include "client/chat/roles/QuickOverrideEditor.h"
#include "client/chat/roles/RoleEditor.h"
#include "client/chat/roles/RoleRules.h"
#include "client/chat/roles/ServerOverrideEditor.h"
#include "client/chat/serversettings/GeneralSettings.h"
#include "client/chat/serversettings/ServerEmojis.h"
#include "client/chat/serversettings/ServerInvites.h"
#include "client/chat/serversettings/ServerSettings.h"
#include "client/chat/serversettings/SettingsRules.h"
#include "client/chat/serversettings/SettingsTabs.h"
#include "client/core/permissions/PermissionNames.h"
#include "client/core/settings/SettingsStore.h"
#include "tests/client/chat/ChatSession.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace parlevo;
using chat::OverrideTarget;
using chat::PermissionOverride;
using chat::PillState;
using chat::SettingsTab;
using core::Role;

namespace {

Role role(const QString& id, int position, const QString& name = {}) {
    Role r;
    r.id = id;
    r.name = name.isEmpty() ? id : name;
    r.position = position;
    return r;
}

QString ids(const QList<Role>& roles) {
    QStringList out;
    for (const Role& r : roles)
        out.append(r.id);
    return out.join(u' ');
}

int catalogueIndex(core::Permission permission) {
    const auto catalogue = core::permissionCatalogue();
    return static_cast<int>(std::find(catalogue.begin(), catalogue.end(), permission) -
                            catalogue.begin());
}

// "A" allowed, "D" denied, "." unset, for the named permissions.
QString pills(const PermissionOverride& rule, const QStringList& names) {
    QString out;
    for (const QString& name : names) {
        const PillState state = chat::pillState(rule, name);
        out += state == PillState::Allow ? u'A' : state == PillState::Deny ? u'D' : u'.';
    }
    return out;
}

// "title:allow/deny" per rule.
QString rulesText(const chat::OverrideRuleModel& model) {
    QStringList out;
    for (const auto& row : model.rows())
        out.append(row.title + u':' + row.rule.allowPermissions.join(u',') + u'/' +
                   row.rule.denyPermissions.join(u','));
    return out.join(u" | ");
}

QString roleNames(const chat::RoleListModel& model) {
    QStringList out;
    for (const auto& row : model.rows())
        out.append(row.role.name + (row.manageable ? QString() : QStringLiteral("(locked)")));
    return out.join(u", ");
}

// "P", "E", or days/hours/minutes as "1d 2h", "3h 4m", "5m".
QString lifetimeCode(const chat::InviteLifetime& lifetime) {
    using Kind = chat::InviteLifetime::Kind;
    switch (lifetime.kind) {
    case Kind::Permanent:
        return QStringLiteral("P");
    case Kind::Expired:
        return QStringLiteral("E");
    case Kind::DaysHours:
        return QStringLiteral("%1d %2h").arg(lifetime.days).arg(lifetime.hours);
    case Kind::HoursMinutes:
        return QStringLiteral("%1h %2m").arg(lifetime.hours).arg(lifetime.minutes);
    case Kind::Minutes:
        return QStringLiteral("%1m").arg(lifetime.minutes);
    }
    return {};
}

// A one-pixel PNG written to `folder` under `name`.
QUrl pngFile(const QTemporaryDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(
            QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"
                                   "YPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="));
    return QUrl::fromLocalFile(path);
}

QStringList emojiNames(const chat::EmojiCatalogueModel& model) {
    QStringList names;
    for (const auto& row : model.rows())
        names.append(row.name + u'/' + row.kind);
    return names;
}

} // namespace

class TestRoles : public QObject {
    Q_OBJECT

    test::DevServiceProcess service{true};

    std::unique_ptr<test::ChatSession> openStudio(const QString& username) {
        auto session = test::signInSession(service, username);
        session->open(QStringLiteral("Parlevo Studio"));
        session->workspace->settings()->open();
        return session;
    }

    QJsonArray serviceOverrides(const test::ChatSession& session, const QString& serverId,
                                const QString& channelId) {
        return service
            .call("GET", "/api/servers/" + serverId + "/channels/" + channelId + "/permissions", {},
                  session.accessToken)
            .json.toArray();
    }

private slots:
    void initTestCase() { QVERIFY(service.start()); }

    // Dropping the role at `from` on a slot of a b c d.
    void reorderSlots_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("order");
        QTest::newRow("own slot above") << 1 << 1 << "";
        QTest::newRow("own slot below") << 1 << 2 << "";
        QTest::newRow("down") << 0 << 3 << "b c a d";
        QTest::newRow("up") << 3 << 0 << "d a b c";
        QTest::newRow("to the end") << 0 << 4 << "b c d a";
        QTest::newRow("past the end clamps") << 0 << 9 << "b c d a";
        QTest::newRow("unknown role") << 7 << 0 << "";
    }
    void reorderSlots() {
        QFETCH(int, from);
        QFETCH(int, slot);
        QFETCH(QString, order);
        const QList<Role> ordered{role("a", 4), role("b", 3), role("c", 2), role("d", 1)};
        const std::optional<QStringList> moved = chat::reorderedRoleIds(ordered, from, slot);
        QCOMPARE(moved ? moved->join(u' ') : QString(), order);
    }

    // Slots start below the roles I cannot manage; the list puts the
    // default role last and orders equal positions by name.
    void roleListAndFirstSlot() {
        Role everyone = role("everyone", 0, "@everyone");
        everyone.isSystemDefault = true;
        const QList<Role> roles{everyone, role("b", 1, "beta"), role("top", 5),
                                role("a", 1, "Alpha")};
        QCOMPARE(ids(chat::roleListOrder(roles)), "top a b everyone");

        core::Server server;
        server.id = "s";
        server.ownerId = "owner";
        server.currentUserPermissions = {"ManageRoles"};
        core::ServerMember mine;
        mine.userId = "me";
        mine.roleIds = {"top"};
        QList<Role> ordered = chat::roleListOrder(roles);
        ordered.removeLast();
        QCOMPARE(chat::firstRoleSlot({&server, "me", &mine, roles}, ordered), 1);
        QCOMPARE(chat::firstRoleSlot({&server, "owner", nullptr, roles}, ordered), 0);
        QCOMPARE(chat::firstRoleSlot({&server, "me", nullptr, roles}, ordered), 3);
    }

    void draftFields() {
        QCOMPARE(chat::pickedColor("#9b59b6"), std::optional<QString>("#9B59B6"));
        QCOMPARE(chat::pickedColor(" #12ab3C "), std::optional<QString>("#12AB3C"));
        QCOMPARE(chat::pickedColor("9b59b6"), std::nullopt);
        QCOMPARE(chat::pickedColor("#abc"), std::nullopt);
        QCOMPARE(chat::togglePermission({"A", "B"}, "A"), QStringList{"B"});
        QCOMPARE(chat::togglePermission({"B"}, "A"), (QStringList{"B", "A"}));
        QCOMPARE(chat::limitRoleName(QString(70, 'x')).size(), chat::kRoleNameLimit);
        // A pair cut in half would leave a lone surrogate.
        const QString emoji = QString(63, 'x') + QStringLiteral("😀");
        QCOMPARE(chat::limitRoleName(emoji).size(), 63);

        Role everyone = role("e", 0, "@everyone");
        everyone.isSystemDefault = true;
        everyone.displaySeparately = true;
        everyone.mentionable = true;
        const core::RoleDraft draft = chat::roleDraft(everyone);
        QVERIFY(!draft.displaySeparately && !draft.mentionable);
        QCOMPARE(draft.name, "@everyone");
    }

    // The full editor's pill alternates once set; the quick editor's rows
    // toggle on their own, switching one on clears the other.
    void overridePills() {
        const QStringList names{"SendMessages"};
        PermissionOverride rule;
        QStringList seen;
        for (int click = 0; click < 4; ++click) {
            rule = chat::cyclePill(rule, "SendMessages");
            seen.append(pills(rule, names));
        }
        QCOMPARE(seen.join(u' '), "A D A D");

        PermissionOverride quick;
        QStringList steps;
        for (const bool allow : {true, true, false, true, false, false}) {
            quick = chat::toggleQuickPill(quick, "Speak", allow);
            steps.append(pills(quick, {"Speak"}));
        }
        QCOMPARE(steps.join(u' '), "A . D A D .");
    }

    void quickRuleList() {
        PermissionOverride role = chat::emptyRule(OverrideTarget::Role, "r1");
        role.allowPermissions = {"Speak"};
        PermissionOverride everyone;
        everyone.denyPermissions = {"ViewChannel"};
        const PermissionOverride member = chat::emptyRule(OverrideTarget::Member, "u1");

        // Everyone first, the others in the order received.
        QList<PermissionOverride> rules = chat::quickRules({role, everyone, member});
        QCOMPARE(rules.size(), 3);
        QCOMPARE(rules.at(0), everyone);
        QCOMPARE(rules.at(1), role);
        // Without one an empty everyone rule leads.
        QCOMPARE(chat::quickRules({member}).first(), PermissionOverride{});

        QVERIFY(chat::hasRuleFor(rules, OverrideTarget::Role, "r1"));
        QVERIFY(!chat::hasRuleFor(rules, OverrideTarget::Role, "u1"));
        QVERIFY(chat::hasRuleFor(rules, OverrideTarget::Member, "u1"));
        // Only rules that set something are saved; nothing set sends none.
        QCOMPARE(chat::rulesWithPermissions(rules), (QList<PermissionOverride>{everyone, role}));
        QVERIFY(chat::rulesWithPermissions({PermissionOverride{}, member}).isEmpty());

        // A new type resets the targets.
        const PermissionOverride retargeted =
            chat::retarget(role, OverrideTarget::Member, QString("r9"), QString("u9"));
        QCOMPARE(retargeted.targetRoleId, std::nullopt);
        QCOMPARE(retargeted.targetUserId, std::optional<QString>("u9"));
        QCOMPARE(retargeted.allowPermissions, role.allowPermissions);
        QCOMPARE(chat::retarget(role, OverrideTarget::Everyone, {}, {}).targetRoleId, std::nullopt);
        QCOMPARE(chat::newRoleRule(std::nullopt).targetType, OverrideTarget::Role);
    }

    // Categories by position; channels by category (none first), position,
    // then name, with their symbols.
    void surfacesInOrder() {
        const auto category = [](const QString& id, int position) {
            core::ChannelCategory c;
            c.id = id;
            c.name = id.toUpper();
            c.position = position;
            return c;
        };
        const auto channel = [](const QString& name, std::optional<QString> categoryId,
                                int position, core::ChannelType type) {
            core::Channel c;
            c.id = name;
            c.name = name;
            c.categoryId = categoryId;
            c.position = position;
            c.type = type;
            return c;
        };
        const QList<core::ChannelCategory> categories{category("b", 2), category("a", 1)};
        const QList<core::Channel> channels{
            channel("zeta", QString("a"), 0, core::ChannelType::Text),
            channel("talk", QString("b"), 0, core::ChannelType::Voice),
            channel("beta", QString("a"), 0, core::ChannelType::Text),
            channel("lobby", std::nullopt, 5, core::ChannelType::Text),
        };
        const auto labels = [](const QList<chat::OverrideSurface>& surfaces) {
            QStringList out;
            for (const auto& s : surfaces)
                out.append(s.label);
            return out.join(u", ");
        };
        QCOMPARE(labels(chat::overrideSurfaces(chat::SurfaceKind::Category, categories, channels)),
                 "A, B");
        QCOMPARE(labels(chat::overrideSurfaces(chat::SurfaceKind::Channel, categories, channels)),
                 "# lobby, # beta, # zeta, 🎙 talk");
    }

    void settingsTabs_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QList<int>>("tabs");
        QTest::addColumn<int>("initial");
        const auto all = QList<int>{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("owner") << true << QStringList{} << all << 0;
        QTest::newRow("administrator") << false << QStringList{"Administrator"} << all << 0;
        QTest::newRow("roles") << false << QStringList{"ManageRoles"} << QList<int>{2, 4, 5} << 2;
        QTest::newRow("edit channels")
            << false << QStringList{"EditChannels"} << QList<int>{1} << 1;
        QTest::newRow("timeouts") << false << QStringList{"TimeoutMembers"} << QList<int>{4, 5}
                                  << 4;
        QTest::newRow("managing invites")
            << false << QStringList{"ManageInvites"} << QList<int>{6} << 6;
        QTest::newRow("nothing") << false << QStringList{"SendMessages"} << QList<int>{} << 0;
    }
    void settingsTabs() {
        QFETCH(bool, owner);
        QFETCH(QStringList, permissions);
        QFETCH(QList<int>, tabs);
        QFETCH(int, initial);
        core::Server server;
        server.id = "s";
        server.ownerId = owner ? "me" : "other";
        server.currentUserPermissions = permissions;
        const QList<SettingsTab> available = chat::availableSettingsTabs(&server, "me");
        QList<int> got;
        for (const SettingsTab tab : available)
            got.append(static_cast<int>(tab));
        QCOMPARE(got, tabs);
        QCOMPARE(static_cast<int>(chat::initialSettingsTab(available)), initial);
    }

    // The owner creates a role, edits and saves it, moves it to the top and
    // deletes it; every step reaches the service and the server store.
    void ownerWorksThroughTheRoleEditor() {
        auto ada = openStudio("ada");
        const QString serverId = ada->serverId("Parlevo Studio");
        chat::ServerSettings& settings = *ada->workspace->settings();
        QCOMPARE(settings.tabs(), (QList<int>{0, 1, 2, 3, 6}));
        chat::RoleEditor& editor = *settings.roles();
        QAbstractItemModelTester tester(editor.roles(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(roleNames(*editor.roles()), "Admins, Moderators, @everyone");
        // The first role is selected with a draft of it.
        QCOMPARE(editor.name(), "Admins");
        QCOMPARE(editor.color(), "#E74C3C");
        QVERIFY(editor.canCreate() && editor.canEdit() && editor.canDelete());
        QCOMPARE(editor.firstDropSlot(), 0);

        QVERIFY(QCoro::waitFor(editor.create()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.roles.createSuccess"));
        QCOMPARE(editor.roles()->rowCount(), 4);
        const QString created = editor.selectedRoleId();
        QCOMPARE(editor.name(), "new role");

        editor.setName("Reviewers");
        editor.setColor("#9b59b6");
        editor.setColor("not a colour");
        editor.setDisplaySeparately(true);
        editor.togglePermission(catalogueIndex(core::Permission::ManageMessages));
        QVERIFY(editor.permissionStates().at(catalogueIndex(core::Permission::ManageMessages)));
        QVERIFY(QCoro::waitFor(editor.save()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.roles.updateSuccess"));
        QCOMPARE(editor.selectedRoleId(), created);
        Role saved;
        for (const Role& r : ada->servers().roles(serverId)) {
            if (r.id == created)
                saved = r;
        }
        QCOMPARE(saved.name, "Reviewers");
        QCOMPARE(saved.colorHex, std::optional<QString>("#9B59B6"));
        QVERIFY(saved.displaySeparately);
        QVERIFY(saved.permissions.contains("ManageMessages"));

        // A new role sits lowest; dropped on the first slot it leads.
        QCOMPARE(roleNames(*editor.roles()), "Admins, Moderators, Reviewers, @everyone");
        QVERIFY(!QCoro::waitFor(editor.drop(created, 3)));
        QVERIFY(QCoro::waitFor(editor.drop(created, 0)));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.roles.reorderSuccess"));
        QCOMPARE(roleNames(*editor.roles()), "Reviewers, Admins, Moderators, @everyone");

        QVERIFY(QCoro::waitFor(editor.deleteSelected()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.roles.deleteSuccess"));
        QCOMPARE(roleNames(*editor.roles()), "Admins, Moderators, @everyone");
        QCOMPARE(editor.name(), "Admins");

        // The default role keeps its name and switches; only permissions change.
        editor.select(editor.roles()->rows().last().role.id);
        QVERIFY(editor.isSystemRole() && editor.canEdit() && !editor.canDelete());
        editor.setName("everybody");
        editor.setDisplaySeparately(true);
        QCOMPARE(editor.name(), "@everyone");
        QVERIFY(!editor.displaySeparately());
        QVERIFY(!QCoro::waitFor(editor.deleteSelected()));
    }

    // An administrator below the top role manages only what is below it;
    // a plain member manages nothing, and the service refuses both anyway.
    void hierarchyLimitsTheEditor() {
        auto grace = openStudio("grace");
        const QString serverId = grace->serverId("Parlevo Studio");
        chat::RoleEditor& editor = *grace->workspace->settings()->roles();
        QCOMPARE(roleNames(*editor.roles()), "Admins(locked), Moderators, @everyone");
        QCOMPARE(editor.firstDropSlot(), 1);
        QVERIFY(!editor.canEdit());
        const QString admins = editor.selectedRoleId();
        editor.setName("Mine now");
        QCOMPARE(editor.name(), "Admins");
        QVERIFY(!editor.canDragRole(admins));
        editor.select(editor.roles()->rows().at(1).role.id);
        QVERIFY(editor.canEdit() && editor.canDragRole(editor.selectedRoleId()));
        // Above the first slot nothing is sent.
        QVERIFY(!QCoro::waitFor(editor.drop(editor.selectedRoleId(), 0)));
        const auto refused = service.call("PATCH", "/api/servers/" + serverId + "/roles/" + admins,
                                          QJsonObject{{"name", "Mine now"}}, grace->accessToken);
        QCOMPARE(refused.status, 403);

        auto linus = openStudio("linus");
        chat::RoleEditor& plain = *linus->workspace->settings()->roles();
        // Everyone may create invites there, and nothing more.
        QCOMPARE(linus->workspace->settings()->tabs(), (QList<int>{6}));
        QVERIFY(!plain.canCreate() && !plain.canEdit());
        QVERIFY(!QCoro::waitFor(plain.create()));
        const auto created = service.call("POST", "/api/servers/" + serverId + "/roles",
                                          QJsonObject{}, linus->accessToken);
        QCOMPARE(created.status, 403);
    }

    // The quick editor: everyone first and kept, one rule per target, saved
    // without empty rules; saving nothing clears the channel's rules.
    void quickEditorRoundTrip() {
        auto ada = openStudio("ada");
        const QString serverId = ada->serverId("Parlevo Studio");
        const QString general = ada->channelId(serverId, "general");
        chat::QuickOverrideEditor& editor = *ada->workspace->quickOverrides();
        QAbstractItemModelTester tester(editor.rules(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        editor.open(false, general, "general");
        QVERIFY(editor.isLoading() && !editor.isReady());
        QTRY_VERIFY(editor.isReady());
        QCOMPARE(rulesText(*editor.rules()), "@everyone:/");
        QVERIFY(!editor.rules()->rows().first().removable);
        editor.removeRule(0);
        QCOMPARE(editor.rules()->rowCount(), 1);

        const QList<chat::TargetChoice> roles = editor.roleChoices();
        QCOMPARE(roles.size(), 2);
        editor.addRoleRule(roles.at(1).id);
        editor.addRoleRule(roles.at(1).id);
        editor.addMemberRule(ada->client->context->session().user()->id);
        QCOMPARE(editor.rules()->rowCount(), 3);
        const int send = catalogueIndex(core::Permission::SendMessages);
        const int view = catalogueIndex(core::Permission::ViewChannel);
        editor.togglePill(1, send, false);
        editor.togglePill(0, view, true);
        editor.togglePill(0, view, false);
        QCOMPARE(rulesText(*editor.rules()),
                 "@everyone:/ViewChannel | Moderators:/SendMessages | Ada Lovelace:/");

        QVERIFY(QCoro::waitFor(editor.save()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.permissions.updateSuccess"));
        QCOMPARE(serviceOverrides(*ada, serverId, general).size(), 2);

        // Reopened, the saved rules come back with everyone first.
        editor.open(false, general, "general");
        QTRY_VERIFY(editor.isReady());
        QCOMPARE(rulesText(*editor.rules()), "@everyone:/ViewChannel | Moderators:/SendMessages");
        editor.togglePill(0, view, false);
        editor.togglePill(1, send, false);
        QVERIFY(QCoro::waitFor(editor.save()));
        QVERIFY(serviceOverrides(*ada, serverId, general).isEmpty());
    }

    // The full editor: categories then channels, a new rule for the first
    // role, retargeted to a member, pills that alternate, saved whole.
    void serverEditorRoundTrip() {
        auto ada = openStudio("ada");
        const QString serverId = ada->serverId("Parlevo Studio");
        chat::ServerOverrideEditor& editor = *ada->workspace->settings()->overrides();
        QAbstractItemModelTester tester(editor.rules(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!editor.surfaces().isEmpty());
        QTRY_VERIFY(editor.isReady());
        QCOMPARE(editor.surfaceId(), editor.surfaces().first().id);

        editor.setShowsChannels(true);
        const QString design = ada->channelId(serverId, "design");
        editor.selectSurface(design);
        QCOMPARE(editor.surfaceId(), design);
        QTRY_VERIFY(editor.isReady());
        const int rulesBefore = editor.rules()->rowCount();
        editor.newRule();
        const int row = rulesBefore;
        QCOMPARE(editor.rules()->rows().at(row).title, "Admins");
        editor.setTargetType(row, chat::ServerOverrideEditor::Target::Member);
        QCOMPARE(editor.rules()->rows().at(row).rule.targetUserId,
                 std::optional<QString>(editor.memberChoices().first().id));
        const int speak = catalogueIndex(core::Permission::Speak);
        editor.cyclePill(row, speak);
        editor.cyclePill(row, speak);
        QCOMPARE(editor.rules()->rows().at(row).rule.denyPermissions, QStringList{"Speak"});
        QVERIFY(QCoro::waitFor(editor.save()));
        QCOMPARE(serviceOverrides(*ada, serverId, design).size(), rulesBefore + 1);

        // Closing drops the draft; reopening loads the first category again.
        ada->workspace->settings()->close();
        QCOMPARE(editor.rules()->rowCount(), 0);
        QVERIFY(editor.surfaces().isEmpty());
    }

    // Remaining minutes are rounded up before they are split.
    void inviteLifetimes_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("lifetime");
        QTest::newRow("ended a second ago") << qint64(-1) << "E";
        QTest::newRow("ends now") << qint64(0) << "0m";
        QTest::newRow("half a minute") << qint64(30) << "1m";
        QTest::newRow("a minute") << qint64(60) << "1m";
        QTest::newRow("a minute and a second") << qint64(61) << "2m";
        QTest::newRow("rounds up to an hour") << qint64(59 * 60 + 30) << "1h 0m";
        QTest::newRow("hours and minutes") << qint64(3 * 3600 + 4 * 60) << "3h 4m";
        QTest::newRow("rounds up to a day") << qint64(24 * 3600 - 1) << "1d 0h";
        QTest::newRow("days and hours") << qint64(49 * 3600 + 59 * 60) << "2d 1h";
    }
    void inviteLifetimes() {
        QFETCH(qint64, seconds);
        QFETCH(QString, lifetime);
        const QDateTime now = QDateTime::fromString("2024-05-01T12:00:00.000Z", Qt::ISODateWithMs);
        const QString end = now.addSecs(seconds).toString(Qt::ISODateWithMs);
        QCOMPARE(lifetimeCode(chat::inviteLifetime(end, now)), lifetime);
        QCOMPARE(lifetimeCode(chat::inviteLifetime(std::nullopt, now)), "P");
    }

    void animatedEmoji_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("animated");
        QTest::newRow("gif type") << "wave.png"
                                  << "image/gif" << true;
        QTest::newRow("gif type in capitals") << "wave"
                                              << "IMAGE/GIF" << true;
        QTest::newRow("gif name") << "wave.gif"
                                  << "" << true;
        QTest::newRow("gif name in capitals") << "WAVE.GIF"
                                              << "image/png" << true;
        QTest::newRow("png") << "wave.png"
                             << "image/png" << false;
        QTest::newRow("gif inside the name") << "gif.webp"
                                             << "image/webp" << false;
    }
    void animatedEmoji() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, animated);
        QCOMPARE(chat::isAnimatedEmoji(name, type), animated);
    }

    void pictureTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("serverMedia");
        QTest::addColumn<bool>("emoji");
        QTest::newRow("png") << "image/png" << true << true;
        QTest::newRow("jpeg") << "image/jpeg" << true << false;
        QTest::newRow("webp") << "image/webp" << true << true;
        QTest::newRow("gif") << "image/gif" << false << true;
        QTest::newRow("svg") << "image/svg+xml" << false << false;
        QTest::newRow("none") << "" << false << false;
    }
    void pictureTypes() {
        QFETCH(QString, type);
        QFETCH(bool, serverMedia);
        QFETCH(bool, emoji);
        QCOMPARE(chat::acceptsPictureType(chat::PictureUse::ServerMedia, type), serverMedia);
        QCOMPARE(chat::acceptsPictureType(chat::PictureUse::Emoji, type), emoji);
    }

    void inviteAccess_data() {
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("body");
        QTest::newRow("both") << true << true << "access.createManage"
                              << "createManageBody";
        QTest::newRow("create") << true << false << "access.createOnly"
                                << "createOnlyBody";
        QTest::newRow("manage") << false << true << "access.manageOnly"
                                << "createNoPermission";
    }
    void inviteAccess() {
        QFETCH(bool, create);
        QFETCH(bool, manage);
        QFETCH(QString, chip);
        QFETCH(QString, body);
        QCOMPARE(chat::inviteAccessKey(create, manage), "serverSettings.invites." + chip);
        QCOMPARE(chat::inviteBodyKey(create, manage), "serverSettings.invites." + body);
    }

    // The owner's General tab: an icon uploaded through the storage form
    // shows on the server, is removed again, and the name is saved trimmed.
    void generalTabRoundTrip() {
        auto ada = openStudio("ada");
        const QString serverId = ada->serverId("Parlevo Studio");
        chat::GeneralSettings& general = *ada->workspace->settings()->general();
        QVERIFY(general.canEdit());
        QCOMPARE(general.name(), "Parlevo Studio");
        QCOMPARE(general.initials(), "PS");
        QCOMPARE(general.chipText(), ada->text("serverSettings.general.ownerChip"));
        QCOMPARE(general.ownershipText(), ada->text("serverSettings.general.ownershipSelf"));
        QCOMPARE(general.appearanceText(), ada->text("serverSettings.general.appearanceDefault"));
        QCOMPARE(general.iconButtonText(), ada->text("serverSettings.general.iconAdd"));
        QVERIFY(!general.canRemoveIcon());
        QVERIFY(!general.createdText().isEmpty());

        QTemporaryDir folder;
        QVERIFY(QCoro::waitFor(
            general.upload(chat::GeneralSettings::Picture::Icon, pngFile(folder, "icon.png"))));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.general.iconUpdated"));
        const QString iconUrl = general.iconUrl();
        QVERIFY2(iconUrl.contains("/storage/media/"), qPrintable(iconUrl));
        QCOMPARE(ada->servers().server(serverId)->iconUrl.value_or(QString()), iconUrl);
        const auto stored = service.call("GET", "/api/servers/" + serverId, {}, ada->accessToken);
        QCOMPARE(stored.json["iconUrl"].toString(), iconUrl);
        QCOMPARE(general.iconButtonText(), ada->text("serverSettings.general.iconChange"));
        QCOMPARE(general.appearanceText(), ada->text("serverSettings.general.appearanceRich"));
        // A type the server does not take is refused before anything is sent.
        QFile::copy(folder.filePath("icon.png"), folder.filePath("icon.gif"));
        QVERIFY(!QCoro::waitFor(general.upload(chat::GeneralSettings::Picture::Background,
                                               QUrl::fromLocalFile(folder.filePath("icon.gif")))));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.bannerUploadFailed"));

        QVERIFY(QCoro::waitFor(general.remove(chat::GeneralSettings::Picture::Icon)));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.general.iconRemoved"));
        QVERIFY(general.iconUrl().isEmpty());

        QSignalSpy saved(ada->workspace->settings(), &chat::ServerSettings::generalSaved);
        general.setName("   ");
        QVERIFY(!general.canSave());
        general.setName(QString(120, u'x'));
        QCOMPARE(general.name().size(), 100);
        general.setName("  Studio Two  ");
        QVERIFY(QCoro::waitFor(general.save()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.general.updateSuccess"));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(ada->servers().server(serverId)->name, "Studio Two");
        QCOMPARE(general.name(), "Studio Two");
        // Back, for the other tests.
        general.setName("Parlevo Studio");
        QVERIFY(QCoro::waitFor(general.save()));
    }

    // An invite created from the tab heads the history and is the latest
    // link; deleting it drops it from both.
    void invitesTabRoundTrip() {
        auto ada = openStudio("ada");
        // The texts below are the English ones.
        ada->client->context->settings().setLocalePreference("en");
        chat::ServerInvites& invites = *ada->workspace->settings()->invites();
        QAbstractItemModelTester tester(invites.history(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(invites.canCreate() && invites.canManage() && invites.offersPermanent());
        QCOMPARE(invites.accessChip(), ada->text("serverSettings.invites.access.createManage"));
        QVERIFY(QCoro::waitFor(invites.loadHistory()));
        const int before = invites.history()->count();
        // New and deleted invites are row changes, never a new list.
        QSignalSpy resets(invites.history(), &QAbstractItemModel::modelReset);

        invites.setPermanent(true);
        QCOMPARE(invites.createButtonText(), ada->text("serverSettings.invites.createUnlimited"));
        QVERIFY(QCoro::waitFor(invites.create()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.invites.createUnlimitedSuccess"));
        QCOMPARE(invites.history()->count(), before + 1);
        const auto& row = invites.history()->rows().first();
        QCOMPARE(row.code, invites.latestCode());
        QVERIFY2(invites.latestLink().endsWith("/en/invite/" + row.code),
                 qPrintable(invites.latestLink()));
        QCOMPARE(chat::inviteUsesText(ada->client->context->localizer(), 3, 10), "Uses: 3 / 10");
        QCOMPARE(row.status, "Status: Permanent");
        QCOMPARE(row.uses, "Uses: 0 / unlimited");
        QCOMPARE(row.createdBy, "Created by: " + invites.invites().first().creatorDisplayName);

        invites.setPermanent(false);
        QVERIFY(QCoro::waitFor(invites.create()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.invites.create24hSuccess"));
        const auto& daily = invites.history()->rows().first();
        QVERIFY2(daily.status == "Status: 24h 0m left" || daily.status == "Status: 1d 0h left",
                 qPrintable(daily.status));
        const QString dailyCode = daily.code;

        QVERIFY(QCoro::waitFor(invites.deleteInvite(invites.invites().first().id)));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.invites.deleteSuccess"));
        QCOMPARE(invites.history()->count(), before + 1);
        QVERIFY(invites.latestCode() != dailyCode);
        QCOMPARE(invites.latestCode(), invites.history()->rows().first().code);
        const auto listed =
            service.call("GET", "/api/servers/" + ada->serverId("Parlevo Studio") + "/invites", {},
                         ada->accessToken);
        QVERIFY(!QJsonDocument(listed.json.toArray()).toJson().contains(dailyCode.toUtf8()));
        QCOMPARE(resets.size(), 0);
    }

    // An emoji added from a picture and a name, renamed and deleted; the
    // form asks for a file first, then a name.
    void emojisTabRoundTrip() {
        auto ada = openStudio("ada");
        chat::ServerEmojis& emojis = *ada->workspace->settings()->emojis();
        QAbstractItemModelTester tester(emojis.local(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(emojis.canEdit());
        QVERIFY(QCoro::waitFor(emojis.loadCatalogue()));
        const int before = emojis.local()->count();
        QSignalSpy resets(emojis.local(), &QAbstractItemModel::modelReset);

        QVERIFY(!QCoro::waitFor(emojis.create()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.emojis.fileRequired"));
        QTemporaryDir folder;
        emojis.chooseFile(pngFile(folder, "party.png"));
        QCOMPARE(emojis.fileName(), "party.png");
        emojis.setDraftName("  ");
        QVERIFY(!QCoro::waitFor(emojis.create()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.emojis.nameRequired"));
        emojis.setDraftName(" party_time ");
        QVERIFY(QCoro::waitFor(emojis.create()));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.emojis.createSuccess"));
        QVERIFY(emojis.fileName().isEmpty() && emojis.draftName().isEmpty());
        QCOMPARE(emojis.local()->count(), before + 1);
        QCOMPARE(emojiNames(*emojis.local()).last(),
                 "party_time/" + ada->text("serverSettings.emojis.static"));
        const QString id = emojis.local()->rows().last().id;

        QVERIFY(!QCoro::waitFor(emojis.rename(id, "   ")));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.emojis.nameEmpty"));
        QVERIFY(QCoro::waitFor(emojis.rename(id, " party_on ")));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.emojis.updateSuccess"));
        QCOMPARE(emojis.local()->rows().last().name, "party_on");

        QVERIFY(QCoro::waitFor(emojis.deleteEmoji(id)));
        QCOMPARE(ada->lastToast(), ada->text("serverSettings.emojis.deleteSuccess"));
        QCOMPARE(emojis.local()->count(), before);
        const auto listed =
            service.call("GET", "/api/servers/" + ada->serverId("Parlevo Studio") + "/emojis", {},
                         ada->accessToken);
        QCOMPARE(listed.json.toArray().size(), before);
        QCOMPARE(resets.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRoles)
#include "tst_chat_roles.moc"
