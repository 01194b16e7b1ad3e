#include "devservice/seed/DemoSeed.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/BotCommands.h"
#include "devservice/domain/Permissions.h"
#include "devservice/domain/ServerSetup.h"
#include "devservice/seed/SeedRecords.h"

#include <QRandomGenerator>

namespace devservice {

namespace {

struct Person {
    const char* username;
    const char* displayName;
};

const Person people[] = {{"ada", "Ada Lovelace"},
                         {"grace", "Grace Hopper"},
                         {"alan", "Alan Turing"},
                         {"katherine", "Katherine Johnson"},
                         {"linus", "Linus"}};

const char* lines[] = {
    "Good morning everyone!",
    "Has anyone tried the new build yet?",
    "The voice room sounds much clearer today.",
    "I pushed the fix for the login screen.",
    "Lunch in ten minutes?",
    "Can someone review my changes?",
    "That graph looks great.",
    "Meeting moved to 3 pm.",
    "Thanks, that helped a lot!",
    "I'll be away this afternoon.",
    "Who is joining the call later?",
    "New release notes are up.",
};

UserRecord createUser(ServiceContext& ctx, const Person& person, const QString& password) {
    const QString username = QString::fromUtf8(person.username);
    return addSeedUser(ctx, username, username + QStringLiteral("@demo.parlevo.test"),
                       QString::fromUtf8(person.displayName), ctx.hasher.hash(password));
}

void addMessages(ServiceContext& ctx, const QString& channelId, const QList<UserRecord>& authors,
                 int count) {
    QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-count * 97);
    for (int i = 0; i < count; ++i) {
        MessageRecord m;
        m.id = newId();
        m.channelId = channelId;
        m.authorId = authors.at(i % authors.size()).id;
        m.content = QString::fromUtf8(lines[(i * 7) % std::size(lines)]);
        m.createdAt = isoTime(at.addSecs(i * 97));
        ctx.messages.insert(m);
    }
}

const auto helperUsername = QStringLiteral("studio.helper");
const auto studioName = QStringLiteral("Parlevo Studio");

// The studio's bot: a member that offers the built-in commands. Nobody can
// sign in as it (its password is random and forgotten at once).
void addHelperBot(ServiceContext& ctx, const QString& serverId) {
    UserRecord bot;
    bot.id = newId();
    bot.username = helperUsername;
    bot.email = helperUsername + QStringLiteral("@bots.parlevo.test");
    bot.displayName = QStringLiteral("Studio Helper");
    bot.status = QStringLiteral("online");
    bot.isBot = true;
    bot.createdAt = nowIso();
    const QByteArray secret = QByteArray::number(QRandomGenerator::system()->generate64(), 36) +
                              QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    ctx.users.create(bot, ctx.hasher.hash(QString::fromLatin1(secret)));
    ctx.servers.addMember(serverId, bot.id);
    for (const auto& builtIn : builtInCommands()) {
        CommandRecord command;
        command.id = newId();
        command.serverId = serverId;
        command.botId = bot.id;
        command.name = builtIn.name;
        command.description = builtIn.description;
        command.options = builtIn.options;
        command.action = builtIn.action;
        ctx.commands.create(command);
    }
}

} // namespace

QList<DemoAccount> seedDemo(ServiceContext& ctx) {
    QList<DemoAccount> accounts;
    for (const auto& person : people)
        accounts.append({QString::fromUtf8(person.username),
                         QString::fromUtf8(person.username) + QStringLiteral("-demo-pass")});
    if (const auto founder = ctx.users.byIdentifier(accounts.first().username)) {
        const auto servers = ctx.servers.forUser(founder->id);
        for (const auto& server : servers)
            ctx.welcomeServerIds.append(server.id);
        // Workspaces seeded before the studio had its bot get it now.
        if (!ctx.users.byIdentifier(helperUsername)) {
            Transaction tx(ctx.db);
            for (const auto& server : servers) {
                if (server.ownerId == founder->id && server.name == studioName)
                    addHelperBot(ctx, server.id);
            }
            tx.commit();
        }
        return accounts;
    }

    Transaction tx(ctx.db);
    QList<UserRecord> users;
    for (qsizetype i = 0; i < accounts.size(); ++i)
        users.append(createUser(ctx, people[i], accounts.at(i).password));

    const auto studio = createServer(ctx, users.at(0).id, studioName);
    const auto guild = createServer(ctx, users.at(1).id, QStringLiteral("Weekend Gamers"));
    for (const auto& user : users) {
        ctx.servers.addMember(studio.id, user.id);
        ctx.servers.addMember(guild.id, user.id);
    }
    const auto admins = addSeedRole(ctx, studio.id, QStringLiteral("Admins"),
                                    QStringLiteral("#E74C3C"), {permissions::Administrator}, 2);
    const auto mods =
        addSeedRole(ctx, studio.id, QStringLiteral("Moderators"), QStringLiteral("#3498DB"),
                    {permissions::ManageMessages, QStringLiteral("KickMembers"),
                     QStringLiteral("MuteMembers"), QStringLiteral("TimeoutMembers")},
                    1);
    ctx.roles.setMemberRoles(studio.id, users.at(1).id, {admins.id});
    ctx.roles.setMemberRoles(studio.id, users.at(2).id, {mods.id});
    const auto captains =
        addSeedRole(ctx, guild.id, QStringLiteral("Captains"), QStringLiteral("#2ECC71"),
                    {permissions::ManageChannelOrder, permissions::CreateChannels}, 1);
    ctx.roles.setMemberRoles(guild.id, users.at(3).id, {captains.id});

    const CategoryRecord projects{newId(), studio.id, QStringLiteral("Projects"), 2};
    ctx.channels.createCategory(projects);
    ChannelRecord design{newId(),
                         studio.id,
                         projects.id,
                         QStringLiteral("design"),
                         QStringLiteral("Mock-ups and reviews"),
                         QStringLiteral("text"),
                         0};
    ChannelRecord releases{
        newId(), studio.id, projects.id, QStringLiteral("releases"), {}, QStringLiteral("text"), 1};
    ChannelRecord standup{
        newId(), studio.id, projects.id, QStringLiteral("Stand-up"), {}, QStringLiteral("voice"),
        2};
    ctx.channels.createChannel(design);
    ctx.channels.createChannel(releases);
    ctx.channels.createChannel(standup);
    ChannelRecord lfg{
        newId(), guild.id, {}, QStringLiteral("looking-for-group"), {}, QStringLiteral("text"), 2};
    ctx.channels.createChannel(lfg);

    // The studio's lobby says what it is for, as a lived-in server's would.
    for (const auto& channel : ctx.channels.channels(studio.id)) {
        if (channel.name == QLatin1String("general"))
            ctx.channels.updateChannel(channel.id, channel.name,
                                       QStringLiteral("Everyday talk and studio news"));
    }

    for (const auto& server : {studio, guild}) {
        for (const auto& channel : ctx.channels.channels(server.id)) {
            if (channel.type == QLatin1String("text"))
                addMessages(ctx, channel.id, users,
                            channel.name == QLatin1String("general") ? 150 : 40);
        }
    }
    addHelperBot(ctx, studio.id);
    tx.commit();
    ctx.welcomeServerIds = {studio.id, guild.id};
    return accounts;
}

} // namespace devservice
