#include "devservice/seed/DemoSeed.h"

#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/BotCommands.h"
#include "devservice/domain/Permissions.h"
#include "devservice/domain/ServerSetup.h"
#include "devservice/routes/Notifications.h"
#include "devservice/seed/SeedRecords.h"

#include <QRandomGenerator>

#include <algorithm>

namespace devservice {

namespace {

struct Person {
    const char* username;
    const char* displayName;
};

// The order is a contract: addSocial, addNotifications and the role assignments pick people by
// index, and the first entry is the account whose existence tells seedDemo that the workspace is
// already seeded. A person added here would be absent from an existing workspace, and the later
// top-ups there would then be skipped, because they need every account to be found.
const Person people[] = {{"ada", "Ada Lovelace"},
                         {"grace", "Grace Hopper"},
                         {"alan", "Alan Turing"},
                         {"katherine", "Katherine Johnson"},
                         {"linus", "Linus"}};

// addMessages steps through these seven at a time. Twelve entries and a step of seven share no
// factor, so the order 0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5 uses each line once before it repeats.
// A count divisible by seven would repeat a single line.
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

// The email is derived from the username, and the password goes to addSeedUser only as a hash. The
// returned record carries the id that the rest of the seed refers to.
UserRecord createUser(ServiceContext& ctx, const Person& person, const QString& password) {
    const QString username = QString::fromUtf8(person.username);
    return addSeedUser(ctx, username, username + QStringLiteral("@demo.parlevo.test"),
                       QString::fromUtf8(person.displayName), ctx.hasher.hash(password));
}

// Writes `count` messages 97 seconds apart that end just before now. With 150 messages the first
// is 14550 seconds (about four hours) old and the last 97 seconds old, so none lies in the future.
// `authors` must not be empty, since its size is used as a divisor.
void addMessages(ServiceContext& ctx, const QString& channelId, const QList<UserRecord>& authors,
                 int count) {
    QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-count * 97);
    for (int i = 0; i < count; ++i) {
        MessageRecord m;
        m.id = newId();
        m.channelId = channelId;
        // Authors take turns in list order: with five people, message 7 goes to index 2.
        m.authorId = authors.at(i % authors.size()).id;
        m.content = QString::fromUtf8(lines[(i * 7) % std::size(lines)]);
        m.createdAt = isoTime(at.addSecs(i * 97));
        ctx.messages.insert(m);
    }
}

struct Line {
    int author; // index into the conversation's members
    const char* text;
};

// Here 0 is ada and 1 is grace, the member order passed in addSocial. The last line has to be
// ada's, because addNotifications lets grace react only when ada wrote last.
const Line directLines[] = {
    {1, "Did you get a chance to look at the release notes?"},
    {0, "Yes! The new voice settings read much better."},
    {1, "Great, I'll merge them this afternoon."},
    {0, "Ping me when the build is up and I'll try it."},
};

// Members are ada, grace and alan, so 2 is alan. He must keep the last word: addNotifications
// creates the group notification only if the newest message is his.
const Line groupLines[] = {
    {2, "Kick-off for the launch is Thursday at 10."},
    {0, "I'll bring the checklist."},
    {1, "And I'll book the stand-up room."},
    {2, "Perfect, see you both there."},
};

// Stores one conversation from start to end: the record, its members, its messages, then the time
// of last activity. Each `author` in `lines` must be a valid index into `members`. `at` is a copy,
// so moving it forward here leaves the caller's time alone.
void addConversation(ServiceContext& ctx, const ConversationRecord& conversation,
                     const QString& directKey, const QList<UserRecord>& members,
                     const QList<Line>& lines, QDateTime at) {
    ctx.conversations.create(conversation, directKey);
    for (const auto& member : members)
        ctx.conversations.addMember(conversation.id, member.id, conversation.createdAt);
    for (const auto& line : lines) {
        // The clock moves before the message is written, so the first line comes three minutes
        // after the conversation was created and not at the same instant.
        at = at.addSecs(180);
        MessageRecord m;
        m.id = newId();
        m.conversationId = conversation.id;
        m.authorId = members.at(line.author).id;
        m.content = QString::fromUtf8(line.text);
        m.createdAt = isoTime(at);
        ctx.conversationMessages.insert(m);
    }
    // After the loop `at` holds the time of the last message, so the conversation's activity
    // matches it. Four lines give the start plus 720 seconds; with no lines it stays at the start.
    ctx.conversations.touch(conversation.id, isoTime(at));
}

// Friends, a pending request, a block, a direct conversation and a named
// group among the demo people (ada, grace, alan, katherine, linus).
void addSocial(ServiceContext& ctx, const QList<UserRecord>& users) {
    // Needs all five demo people in their usual order. seedDemo compares the sizes before it calls
    // this for an existing workspace.
    const auto& ada = users.at(0);
    const auto& grace = users.at(1);
    const auto& alan = users.at(2);
    const auto& katherine = users.at(3);
    const auto& linus = users.at(4);
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-3);
    // Goes through the same two steps as real users would: a pending request at `start`, then an
    // accepting response to that same id `hours` later. The response time is what addNotifications
    // later uses to date ada's notification.
    const auto befriend = [&ctx, &start](const UserRecord& a, const UserRecord& b, int hours) {
        const QString id = newId();
        ctx.friends.request({id, a.id, b.id, QStringLiteral("pending"), isoTime(start), {}});
        ctx.friends.respond(id, QStringLiteral("accepted"), isoTime(start.addSecs(hours * 3600)));
    };
    befriend(ada, grace, 1);
    befriend(alan, ada, 2);
    befriend(grace, alan, 3);
    // This one stays unanswered on purpose: it was sent two days after `start`, so about a day
    // ago, and addNotifications turns it into ada's unread friend request.
    ctx.friends.request(
        {newId(), katherine.id, ada.id, QStringLiteral("pending"), isoTime(start.addDays(2)), {}});
    // Any tie between the two goes before the block is recorded. A fresh seed has made none for
    // this pair, but in a workspace already in use they may have become friends.
    ctx.friends.removeBetween(linus.id, alan.id);
    ctx.friends.block(linus.id, alan.id, isoTime(start.addDays(1)));

    // The direct talk starts six hours ago and the group one hour after it, so the group is the
    // more recent: its last message is about 4 h 48 min old, the direct one's about 5 h 48 min.
    const QDateTime talk = QDateTime::currentDateTimeUtc().addSecs(-6 * 3600);
    const QString directAt = isoTime(talk);
    // The key built from both user ids belongs to direct conversations only; the group below
    // passes an empty one. This conversation also serves as the marker that seedDemo looks for
    // before it calls addSocial again.
    addConversation(ctx, {newId(), QStringLiteral("direct"), {}, {}, directAt, directAt},
                    ConversationStore::directKey(ada.id, grace.id), {ada, grace},
                    QList<Line>(std::begin(directLines), std::end(directLines)), talk);
    const QString groupAt = isoTime(talk.addSecs(3600));
    addConversation(
        ctx,
        {newId(), QStringLiteral("group"), QStringLiteral("Launch crew"), ada.id, groupAt, groupAt},
        {}, {ada, grace, alan}, QList<Line>(std::begin(groupLines), std::end(groupLines)),
        talk.addSecs(3600));
}

// Doubles as a marker: seedDemo adds the bot to an existing workspace only if no user has this
// name. Changing it would give such workspaces a second bot.
const auto helperUsername = QStringLiteral("studio.helper");
// Existing studios are found by this exact name together with their owner, so a studio that was
// renamed gets no top-ups.
const auto studioName = QStringLiteral("Parlevo Studio");

// The studio's bot: a member that offers the built-in commands. Nobody can
// sign in as it (its password is random and forgotten at once).
void addHelperBot(ServiceContext& ctx, const QString& serverId) {
    // The account is stored before it joins the server, and the commands come last because each
    // refers to both the bot and the server.
    UserRecord bot;
    bot.id = newId();
    bot.username = helperUsername;
    bot.email = helperUsername + QStringLiteral("@bots.parlevo.test");
    bot.displayName = QStringLiteral("Studio Helper");
    bot.status = QStringLiteral("online");
    bot.isBot = true;
    bot.createdAt = nowIso();
    // Two 64-bit values from the system's random source, written in base 36, give up to 26
    // characters. Only their hash is passed on, and the text itself ends with this function.
    const QByteArray secret = QByteArray::number(QRandomGenerator::system()->generate64(), 36) +
                              QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    ctx.users.create(bot, ctx.hasher.hash(QString::fromLatin1(secret)));
    ctx.servers.addMember(serverId, bot.id);
    // Each built-in is copied into a record of its own with a new id, tied to this server and this
    // bot.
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

// The name under which seed_marks remembers that pins, reactions and files were added. With
// another value, workspaces that already have them would get them a second time.
const auto extrasMark = QStringLiteral("demo-studio-extras");

// A sign-in screen mock-up (160 × 100, indexed PNG).
const QByteArray mockupPng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d49484452000000a00000006408030000003668cbbd0000000f504c5445f4f1ea2c"
    "3e50ffffff3498dbbdc3c769e415de000000674944415478daedd7c10980400c45c198b5ff9a6d40d8040483ce"
    "54f02e21fc38860b81020516037343a040572c50a0c0fb4000807fc8870914d80f3c4b040a74c502bf1a086093"
    "f82402276f1281021d89409b0400fa5691408102050a142850e0cc400080d75d6f882221b50269400000000049"
    "454e44ae426082");

// Converted with QByteArray(checklist), which stops at the terminating null, so the stored size
// counts only the visible text.
const char checklist[] = "Release checklist\n"
                         "\n"
                         "[x] Bump the version\n"
                         "[x] Update the release notes\n"
                         "[ ] Smoke-test sign-in, voice and uploads\n"
                         "[ ] Tag the build and announce it in #releases\n";

// Only the presence of a row matters, so the query selects a constant and the result is tested for
// having a value.
bool marked(ServiceContext& ctx, const QString& name) {
    return ctx.db.selectOne(QStringLiteral("SELECT 1 FROM seed_marks WHERE name = ?"), {name})
        .has_value();
}

// Call this inside the same transaction as the work it stands for, so that the data and its mark
// are committed together.
void mark(ServiceContext& ctx, const QString& name) {
    ctx.db.exec(QStringLiteral("INSERT INTO seed_marks (name, created_at) VALUES (?, ?)"),
                {name, nowIso()});
}

// A message with one stored file, as an upload and a send would leave it.
void postWithFile(ServiceContext& ctx, const ChannelRecord& channel, const UserRecord& author,
                  const QString& text, const QString& fileName, const QString& contentType,
                  const QByteArray& bytes, const QDateTime& at) {
    const QString key = newId();
    if (!ctx.storage.write(key, bytes))
        return;
    UploadRecord upload;
    upload.objectKey = key;
    upload.uploaderId = author.id;
    upload.serverId = channel.serverId;
    upload.channelId = channel.id;
    upload.fileName = fileName;
    upload.contentType = contentType;
    upload.maxBytes = bytes.size();
    upload.createdAt = isoTime(at);
    upload.expiresAt = isoTime(at);
    ctx.uploads.create(upload);
    ctx.uploads.markStored(key, bytes.size(), isoTime(at));
    MessageRecord m;
    m.id = newId();
    m.channelId = channel.id;
    m.authorId = author.id;
    m.content = text;
    m.createdAt = isoTime(at);
    ctx.messages.insert(m);
    AttachmentRecord a;
    a.id = newId();
    a.objectKey = key;
    a.fileName = fileName;
    a.contentType = contentType;
    a.sizeBytes = bytes.size();
    a.isImage = isInlineImageType(contentType);
    ctx.messages.addAttachment(m.id, a, 0);
    ctx.uploads.markUsed(key, m.id);
    ctx.messages.setPinned(m.id, isoTime(at.addSecs(60)));
}

// Pins, reactions and two files in the studio, as a lived-in server has
// them. `users` are the five demo people in their usual order.
void addStudioExtras(ServiceContext& ctx, const QString& studioId, const QList<UserRecord>& users) {
    ChannelRecord general, design, releases;
    for (const auto& channel : ctx.channels.channels(studioId)) {
        if (channel.name == QLatin1String("general"))
            general = channel;
        else if (channel.name == QLatin1String("design"))
            design = channel;
        else if (channel.name == QLatin1String("releases"))
            releases = channel;
    }
    if (!general.id.isEmpty()) {
        const auto recent = ctx.messages.page(general.id, 0, 40);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const qsizetype at : {qsizetype(2), qsizetype(20)}) {
            if (at < recent.size())
                ctx.messages.setPinned(recent.at(at).id, isoTime(now.addSecs(-3600 + at)));
        }
        static const char* const emoji[] = {"👍", "🎉", "❤️", "😄"};
        for (qsizetype i = std::max<qsizetype>(0, recent.size() - 8); i < recent.size(); ++i) {
            for (qsizetype u = 0; u < users.size(); ++u) {
                if ((i + u) % 3 == 0)
                    ctx.messages.addReaction(recent.at(i).id, users.at(u).id,
                                             ReactionEmoji::unicode(QString::fromUtf8(
                                                 emoji[(i + u) % std::size(emoji)])));
            }
        }
    }
    const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-1800);
    if (!design.id.isEmpty() && users.size() > 1)
        postWithFile(ctx, design, users.at(1), QStringLiteral("Mock-up for the new sign-in screen"),
                     QStringLiteral("sign-in-mockup.png"), QStringLiteral("image/png"), mockupPng,
                     at);
    if (!releases.id.isEmpty() && users.size() > 2)
        postWithFile(ctx, releases, users.at(2), QStringLiteral("Checklist for this week's build"),
                     QStringLiteral("release-checklist.txt"), QStringLiteral("text/plain"),
                     QByteArray(checklist), at.addSecs(300));
}

// Kept apart from extrasMark, so a workspace that already has its pins and files can still receive
// the notifications.
const auto notificationsMark = QStringLiteral("demo-notifications");

// A few notifications for ada, as a morning's activity leaves them: grace
// accepted her request long ago (read), katherine's request waits, alan
// wrote last in the group, grace reacts to ada's last word in their direct
// conversation and mentions her in the studio's #general.
void addNotifications(ServiceContext& ctx, const QString& studioId,
                      const QList<UserRecord>& users) {
    const auto& ada = users.at(0);
    const auto& grace = users.at(1);
    const auto& alan = users.at(2);
    const auto& katherine = users.at(3);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto add = [&ctx, &ada](NotificationRecord n, const UserRecord& actor,
                                  const QDateTime& at, bool read) {
        n.id = newId();
        n.recipientId = ada.id;
        n.actorId = actor.id;
        n.createdAt = isoTime(at);
        if (read)
            n.readAt = isoTime(at.addSecs(600));
        ctx.notifications.insert(n);
    };
    const auto timeOr = [&now](const QString& text, qint64 secondsAgo) {
        const QDateTime at = parseIso(text);
        return at.isValid() ? at : now.addSecs(-secondsAgo);
    };

    if (const auto f = ctx.friends.between(ada.id, grace.id);
        f && f->status == QLatin1String("accepted")) {
        NotificationRecord n;
        n.type = notify::types::friendRequestAccepted;
        n.friendshipId = f->id;
        add(n, grace, timeOr(f->respondedAt, 3 * 86400), true);
    }
    if (const auto f = ctx.friends.between(ada.id, katherine.id);
        f && f->status == QLatin1String("pending") && f->requesterId == katherine.id) {
        NotificationRecord n;
        n.type = notify::types::friendRequestReceived;
        n.friendshipId = f->id;
        add(n, katherine, timeOr(f->createdAt, 86400), false);
    }
    for (const auto& conversation : ctx.conversations.forUser(ada.id)) {
        const auto last = ctx.conversationMessages.page(conversation.id, 0, 1);
        if (last.isEmpty())
            continue;
        NotificationRecord n;
        n.conversationId = conversation.id;
        n.conversationName = notify::conversationName(ctx, conversation.id, ada.id);
        n.conversationMessageId = last.first().id;
        if (conversation.isGroup() && last.first().authorId == alan.id) {
            n.type = notify::types::conversationMessageReceived;
            n.body = notify::excerpt(last.first().content);
            add(n, alan, timeOr(last.first().createdAt, 3600), false);
        }
        // Not an emoji that anyone used there, so the reaction is always new.
        const QString emoji = QStringLiteral("👏");
        if (!conversation.isGroup() && last.first().authorId == ada.id &&
            ctx.conversationMessages.addReaction(last.first().id, grace.id,
                                                 ReactionEmoji::unicode(emoji))) {
            n.type = notify::types::conversationMessageReacted;
            n.body = emoji;
            add(n, grace, now.addSecs(-120), false);
        }
    }

    const auto server = ctx.servers.byId(studioId);
    ChannelRecord general;
    for (const auto& channel : ctx.channels.channels(studioId)) {
        if (channel.name == QLatin1String("general"))
            general = channel;
    }
    if (!server || general.id.isEmpty())
        return;
    MessageRecord mention;
    mention.id = newId();
    mention.channelId = general.id;
    mention.authorId = grace.id;
    mention.content =
        QStringLiteral("<@%1> could you look at the release notes before lunch?").arg(ada.id);
    mention.createdAt = isoTime(now.addSecs(-240));
    ctx.messages.insert(mention);
    ctx.messages.addMention(mention.id, QStringLiteral("user"), ada.id);
    NotificationRecord tagged;
    tagged.type = notify::types::userTagged;
    tagged.serverId = server->id;
    tagged.serverName = server->name;
    tagged.channelId = general.id;
    tagged.channelName = general.name;
    tagged.messageId = mention.id;
    tagged.body = notify::excerpt(notify::channelText(ctx, studioId, mention.content));
    add(tagged, grace, now.addSecs(-240), false);
}

} // namespace

// Returns the same five accounts on either path, with passwords derived from the usernames, so the
// caller can show them whether or not anything was written.
QList<DemoAccount> seedDemo(ServiceContext& ctx) {
    QList<DemoAccount> accounts;
    for (const auto& person : people)
        accounts.append({QString::fromUtf8(person.username),
                         QString::fromUtf8(person.username) + QStringLiteral("-demo-pass")});
    // ada stands for the whole workspace: if she exists, the fresh seed is skipped and only the
    // missing pieces are added. The list for new accounts is refilled with all the servers she
    // belongs to now.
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
        // And those seeded before people had friends get theirs. A direct
        // conversation is never removed, so ada's with grace marks it done.
        QList<UserRecord> users;
        // Keeps the order of `people`. Someone who can't be found shortens the list, and the size
        // checks below then hold back every helper that relies on fixed positions.
        for (const auto& account : accounts) {
            if (const auto user = ctx.users.byIdentifier(account.username))
                users.append(*user);
        }
        // The size check must come first, since it makes the two index lookups after it valid.
        if (users.size() == accounts.size() &&
            !ctx.conversations.directBetween(users.at(0).id, users.at(1).id)) {
            Transaction tx(ctx.db);
            addSocial(ctx, users);
            tx.commit();
        }
        // And studios from before pins, reactions and files get a few.
        if (users.size() == accounts.size() && !marked(ctx, extrasMark)) {
            Transaction tx(ctx.db);
            for (const auto& server : servers) {
                if (server.ownerId == founder->id && server.name == studioName)
                    addStudioExtras(ctx, server.id, users);
            }
            // Set even if no studio matched, so the search isn't repeated at the next start.
            mark(ctx, extrasMark);
            tx.commit();
        }
        // And those from before notifications get ada's few.
        if (users.size() == accounts.size() && !marked(ctx, notificationsMark)) {
            // Runs after the social data and the extras, because it reads the friendships and
            // conversations that addSocial may have added just above.
            Transaction tx(ctx.db);
            for (const auto& server : servers) {
                if (server.ownerId == founder->id && server.name == studioName)
                    addNotifications(ctx, server.id, users);
            }
            mark(ctx, notificationsMark);
            tx.commit();
        }
        return accounts;
    }

    // Everything up to the final commit belongs to one transaction, so ada's account, which marks
    // the workspace as seeded, is committed together with the rest.
    Transaction tx(ctx.db);
    QList<UserRecord> users;
    for (qsizetype i = 0; i < accounts.size(); ++i)
        users.append(createUser(ctx, people[i], accounts.at(i).password));

    // createServer brings a starter layout: the #general channel used further down is not created
    // here. ada owns the studio and grace the guild.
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

    // Position 2 leaves 0 and 1 to the starter categories. The category is stored before the
    // channels that carry its id.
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

    // Runs once all channels exist, so the new ones get messages too. Voice channels are passed
    // over; #general gets 150 messages and other text channels 40.
    for (const auto& server : {studio, guild}) {
        for (const auto& channel : ctx.channels.channels(server.id)) {
            if (channel.type == QLatin1String("text"))
                addMessages(ctx, channel.id, users,
                            channel.name == QLatin1String("general") ? 150 : 40);
        }
    }
    // The order matters: the extras need the messages from above, and the notifications need the
    // friendships and conversations from addSocial. Both marks are set here so that the next start
    // doesn't add the same things again.
    addHelperBot(ctx, studio.id);
    addSocial(ctx, users);
    addStudioExtras(ctx, studio.id, users);
    mark(ctx, extrasMark);
    addNotifications(ctx, studio.id, users);
    mark(ctx, notificationsMark);
    tx.commit();
    // Done only after the commit. This assignment replaces whatever the list held, while seedLarge
    // appends to it, so on a fresh workspace seedDemo has to run before seedLarge for both sets of
    // servers to remain.
    ctx.welcomeServerIds = {studio.id, guild.id};
    return accounts;
}

} // namespace devservice
