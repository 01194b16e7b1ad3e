/*
 * Builds a workspace of a requested size, with people, servers, channels and messages, to try the
 * application at scale. seedLarge creates the one account meant for signing in and hands it to
 * LargeSeeder, all in one transaction. The seeder makes the people, divides them over the servers
 * and builds each server, noting every text channel in m_timelines along the way; messages come
 * last, when the full list of channels is known. Names, roles and texts are picked by index
 * arithmetic, not at random, so equal sizes give the same layout apart from ids and times.
 */
#include "devservice/seed/LargeSeed.h"

#include "devservice/auth/SecretFile.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/domain/Permissions.h"
#include "devservice/domain/ServerSetup.h"
#include "devservice/seed/SeedRecords.h"

#include <algorithm>

namespace devservice {

namespace {

// Also the marker for a finished seed: once a user with this name exists, seedLarge builds
// nothing.
const char* const demoUsername = "large";

const char* const serverNames[] = {
    "Atlas Commons",   "Harbour Lights", "Northwind Guild", "Copper Kettle",  "Lantern Works",
    "Orbit Lounge",    "Maple Hall",     "Signal Tower",    "Juniper Court",  "Quartz Lab",
    "Riverside Club",  "Summit Crew",    "Tidepool",        "Velvet Arcade",  "Willow Studio",
    "Beacon Assembly", "Cedar Circle",   "Drift Garage",    "Ember Workshop", "Fjord Society"};

// Twenty first names and twenty-five last names give 500 different pairs before display names
// repeat; usernames stay unique.
const char* const firstNames[] = {"Ada",   "Bruno", "Chen",  "Dalia", "Emre",  "Freya", "Goran",
                                  "Hana",  "Ivo",   "Jonas", "Kaya",  "Leila", "Mateo", "Nia",
                                  "Oskar", "Priya", "Quinn", "Rosa",  "Sami",  "Talia"};
const char* const lastNames[] = {
    "Arslan", "Bauer",  "Costa",  "Dubois", "Eriksen", "Fischer", "Garcia", "Holm",  "Ito",
    "Jensen", "Kaplan", "Larsen", "Moreau", "Nowak",   "Okafor",  "Petrov", "Quist", "Rossi",
    "Silva",  "Tanaka", "Uysal",  "Varga",  "Weber",   "Yilmaz",  "Zhou"};

const char* const areas[] = {"Projects", "Teams",    "Regions", "Events", "Guilds",
                             "Studios",  "Research", "Support", "Games",  "Archive"};
const char* const topics[] = {"general",  "announcements", "design", "support", "random",
                              "showcase", "help",          "ideas",  "events",  "builds"};

const char* const lines[] = {
    "Good morning everyone!",
    "Has anyone tried the new build yet?",
    "The voice room sounds much clearer today.",
    "I pushed the fix for the login screen.",
    "Can someone review my changes?",
    "That graph looks great.",
    "Meeting moved to 3 pm.",
    "Thanks, that helped a lot!",
    "Who is joining the call later?",
    "New release notes are up.",
    "Does the search still feel slow on your side?",
    "Welcome to everyone who joined this week!",
};

// A text channel that gets messages, with the people who may write there.
struct Timeline {
    QString channelId;
    // Not owned: points at an element of LargeSeeder::m_members, which must neither move nor
    // change while timelines exist.
    const QStringList* authors;
};

// Meant for a single run(): m_timelines only grows, and a second run would replace the member
// lists that earlier timelines still point at.
class LargeSeeder {
public:
    // Both arguments are kept as references and must outlive the seeder.
    LargeSeeder(ServiceContext& ctx, const LargeSeedSize& size)
        : m_ctx(ctx)
        , m_size(size) {}

    QStringList run(const UserRecord& demo);

private:
    QStringList createPeople();
    QList<QStringList> assignMembers(const QString& demoId, const QStringList& people) const;
    QString buildServer(int index, const QString& demoId, const QStringList& members);
    void addRoles(const QString& serverId, const QString& demoId, const QStringList& members,
                  bool demoOwns);
    void addChannel(const QString& serverId, const QString& categoryId, const QString& name,
                    bool voice, int position, const QStringList* authors);
    void layOutLargest(const QString& serverId, const QStringList* authors);
    void layOutSmall(const QString& serverId, const QStringList* authors);
    void addMessages();

    ServiceContext& m_ctx;
    const LargeSeedSize& m_size;
    // The member lists outlive the timelines that point at them.
    QList<QStringList> m_members;
    // Filled in the order the servers are built, so entry 0 is the first text channel of the
    // largest server. addMessages relies on that.
    QList<Timeline> m_timelines;
};

// Joins a name and a number: index 13 in layOutLargest gives "Events 13".
QString numbered(const char* name, int number) {
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(name)).arg(number);
}

QStringList LargeSeeder::run(const UserRecord& demo) {
    const QStringList people = createPeople();
    // The lists are complete before any server is built, since buildServer hands out their
    // addresses. Appending to them later could move the data. At least one server is needed,
    // because assignMembers puts people into entry 0.
    m_members = assignMembers(demo.id, people);
    QStringList serverIds;
    for (int s = 0; s < m_size.servers; ++s)
        serverIds.append(buildServer(s, demo.id, m_members.at(s)));
    addMessages();
    return serverIds;
}

// Everyone but the demo account. They share one hash of a password nobody
// knows: hashing thousands of passwords would take minutes, and only the
// demo account is meant to sign in.
QStringList LargeSeeder::createPeople() {
    const QString unusable = m_ctx.hasher.hash(randomToken(24));
    // The demo account counts towards the requested total, hence one fewer here.
    const int count = std::max(0, m_size.members - 1);
    // Numbers are padded to the width of the largest one, but at least four digits, so usernames
    // sort in numeric order. With 19999 people the first is member00001.
    const int width = static_cast<int>(QString::number(count).size());
    QStringList ids;
    ids.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString username =
            QStringLiteral("member%1").arg(i + 1, std::max(width, 4), 10, QLatin1Char('0'));
        // The last name changes after each full round of first names: i = 43 gives first name 3
        // and last name 2, "Dalia Costa".
        const QString displayName = QStringLiteral("%1 %2").arg(
            QString::fromUtf8(firstNames[i % std::size(firstNames)]),
            QString::fromUtf8(lastNames[(i / std::size(firstNames)) % std::size(lastNames)]));
        ids.append(addSeedUser(m_ctx, username, username + QStringLiteral("@large.parlevo.test"),
                               displayName, unusable)
                       .id);
    }
    return ids;
}

// The demo account is everywhere. Of the others, the first four fifths are
// in the largest server and the last two fifths in one of the smaller ones
// each (so a fifth are in both, and nobody is in none).
QList<QStringList> LargeSeeder::assignMembers(const QString& demoId,
                                              const QStringList& people) const {
    // Every list starts with the demo account. buildServer and addRoles depend on it being at
    // index 0.
    QList<QStringList> members(m_size.servers, QStringList{demoId});
    const auto count = people.size();
    const int smaller = m_size.servers - 1;
    for (qsizetype i = 0; i < count; ++i) {
        // With ten people and three servers, 0 to 7 go to the largest and 6 to 9 to the smaller
        // two, alternating: 6 and 8 in server 1, 7 and 9 in server 2. With a single server
        // everyone goes there.
        const bool inLargest = smaller == 0 || i < count * 4 / 5;
        const bool inSmaller = smaller > 0 && i >= count * 3 / 5;
        if (inLargest)
            members[0].append(people.at(i));
        // The remainder is safe to take because inSmaller is true only when `smaller` is above
        // zero.
        if (inSmaller)
            members[1 + static_cast<int>(i % smaller)].append(people.at(i));
    }
    return members;
}

QString LargeSeeder::buildServer(int index, const QString& demoId, const QStringList& members) {
    // The demo account owns every other server and moderates the rest, so
    // both the owner's and a moderator's view can be tried at scale.
    const bool demoOwns = index % 2 == 0 || members.size() < 2;
    // Index 1 is the first member after the demo account. When there is nobody else, the demo
    // account owns the server whatever its index, so this lookup stays in range.
    const QString ownerId = demoOwns ? demoId : members.at(1);
    const auto names = std::size(serverNames);
    QString name = QString::fromUtf8(serverNames[index % names]);
    // Once the names run out they start over with a number: index 20 becomes "Atlas Commons 2".
    if (index >= static_cast<int>(names))
        name += QStringLiteral(" %1").arg(index / names + 1);
    const auto server = createServer(m_ctx, ownerId, name);
    for (const auto& userId : members)
        m_ctx.servers.addMember(server.id, userId);
    addRoles(server.id, demoId, members, demoOwns);
    // `members` must be a reference to the entry in m_members, as run() passes it, because its
    // address is kept in the timelines after this function returns.
    if (index == 0)
        layOutLargest(server.id, &members);
    else
        layOutSmall(server.id, &members);
    return server.id;
}

void LargeSeeder::addRoles(const QString& serverId, const QString& demoId,
                           const QStringList& members, bool demoOwns) {
    const auto admins = addSeedRole(m_ctx, serverId, QStringLiteral("Admins"),
                                    QStringLiteral("#E74C3C"), {permissions::Administrator}, 3);
    const auto moderators = addSeedRole(
        m_ctx, serverId, QStringLiteral("Moderators"), QStringLiteral("#3498DB"),
        {permissions::ManageMessages, QStringLiteral("KickMembers"), QStringLiteral("MuteMembers"),
         permissions::MoveMembers, QStringLiteral("TimeoutMembers")},
        2);
    const auto regulars =
        addSeedRole(m_ctx, serverId, QStringLiteral("Regulars"), QStringLiteral("#2ECC71"), {}, 1);
    // Starts at 1 to leave out the demo account, which is handled at the end. The remainders never
    // overlap, so nobody qualifies twice. A server of 1000 gets 4 admins, 20 moderators and 100
    // regulars. Index 1, the owner where the demo account isn't, gets no role.
    for (qsizetype i = 1; i < members.size(); ++i) {
        if (i % 250 == 2)
            m_ctx.roles.setMemberRoles(serverId, members.at(i), {admins.id});
        else if (i % 50 == 3)
            m_ctx.roles.setMemberRoles(serverId, members.at(i), {moderators.id});
        else if (i % 10 == 4)
            m_ctx.roles.setMemberRoles(serverId, members.at(i), {regulars.id});
    }
    if (!demoOwns)
        m_ctx.roles.setMemberRoles(serverId, demoId, {moderators.id});
}

void LargeSeeder::addChannel(const QString& serverId, const QString& categoryId,
                             const QString& name, bool voice, int position,
                             const QStringList* authors) {
    const ChannelRecord channel{
        newId(), serverId, categoryId,
        name,    {},       voice ? QStringLiteral("voice") : QStringLiteral("text"),
        position};
    m_ctx.channels.createChannel(channel);
    // Only text channels become timelines, so voice rooms stay without messages.
    if (!voice)
        m_timelines.append({channel.id, authors});
}

// The two starter categories and then new ones, the channels spread evenly
// over them: text in the first, voice in the second, and in the others
// seven text channels to three voice ones.
void LargeSeeder::layOutLargest(const QString& serverId, const QStringList* authors) {
    const auto starter = m_ctx.channels.categories(serverId);
    // The starter text channel is recorded before any new one, which makes it the first timeline
    // and so the one that gets the extra tenth of the messages.
    for (const auto& channel : m_ctx.channels.channels(serverId)) {
        if (channel.type == QLatin1String("text"))
            m_timelines.append({channel.id, authors});
    }
    // At least two categories, as the starter ones exist anyway, and at least one channel for each
    // category, so no count below falls to zero.
    const int categories = std::max(m_size.categories, 2);
    const int channels = std::max(m_size.channels, categories);
    for (int k = 0; k < categories; ++k) {
        // The first categories take the remainder: 103 channels over 10 categories give 11 to the
        // first three and 10 to the others. The starter channels are part of the total.
        const int count = channels / categories + (k < channels % categories ? 1 : 0);
        QString categoryId;
        int first = 0;
        if (k < 2) {
            // The starter categories hold one channel each already.
            categoryId = starter.at(k).id;
            first = 1;
        } else {
            categoryId = newId();
            m_ctx.channels.createCategory(
                {categoryId, serverId, numbered(areas[k % std::size(areas)], k), k});
        }
        // Channels from this position on are voice: none in the first category, all in the second,
        // and the last three tenths elsewhere. A count of 10 gives 7, so 0 to 6 are text and 7 to
        // 9 voice; a count of 3 rounds down to no voice at all.
        const int voiceFrom = k == 0 ? count : k == 1 ? 0 : count - count * 3 / 10;
        for (int j = first; j < count; ++j) {
            const bool voice = j >= voiceFrom;
            // Category and position are part of the name, which keeps it unique within the server:
            // k = 2 and j = 5 give "ideas-2-5".
            const QString name =
                voice ? QStringLiteral("Room %1-%2").arg(k).arg(j)
                      : QStringLiteral("%1-%2-%3")
                            .arg(QString::fromUtf8(topics[(k + j) % std::size(topics)]))
                            .arg(k)
                            .arg(j);
            addChannel(serverId, categoryId, name, voice, j, authors);
        }
    }
}

// The starter layout with a few more channels and a projects category.
void LargeSeeder::layOutSmall(const QString& serverId, const QStringList* authors) {
    const auto starter = m_ctx.channels.categories(serverId);
    for (const auto& channel : m_ctx.channels.channels(serverId)) {
        if (channel.type == QLatin1String("text"))
            m_timelines.append({channel.id, authors});
    }
    // Relies on the order of the starter categories, text before voice. New channels begin at
    // position 1 because each already holds one channel.
    const QString text = starter.at(0).id;
    const QString voice = starter.at(1).id;
    addChannel(serverId, text, QStringLiteral("announcements"), false, 1, authors);
    addChannel(serverId, text, QStringLiteral("random"), false, 2, authors);
    addChannel(serverId, text, QStringLiteral("help"), false, 3, authors);
    addChannel(serverId, voice, QStringLiteral("Gaming"), true, 1, authors);
    const CategoryRecord projects{newId(), serverId, QStringLiteral("Projects"), 2};
    m_ctx.channels.createCategory(projects);
    addChannel(serverId, projects.id, QStringLiteral("planning"), false, 0, authors);
    addChannel(serverId, projects.id, QStringLiteral("reviews"), false, 1, authors);
    addChannel(serverId, projects.id, QStringLiteral("Huddle"), true, 2, authors);
}

// A tenth of the messages go to the largest server's first channel, so one
// timeline is long enough to page through; the rest spread over every text
// channel, some busier than others. Each timeline covers the last 30 days.
void LargeSeeder::addMessages() {
    const auto channels = m_timelines.size();
    // Without channels the weights would add up to zero and be divided by below.
    if (channels == 0 || m_size.messages <= 0)
        return;
    QList<qint64> counts(channels, 0);
    const qint64 busiest = m_size.messages / 10;
    const qint64 rest = m_size.messages - busiest;
    qint64 weights = 0;
    // Weights run 1, 2, 3, 4 and start again, so the fourth channel in each group gets about four
    // times as much as the first.
    for (qsizetype c = 0; c < channels; ++c)
        weights += 1 + c % 4;
    qint64 given = 0;
    for (qsizetype c = 0; c < channels; ++c) {
        counts[c] = rest * (1 + c % 4) / weights;
        given += counts[c];
    }
    // Division rounds down, so the leftover goes to the first channel along with its tenth, and
    // the total is exact. For 1000 messages and five channels the shares of 900 are 81, 163, 245,
    // 327 and 81; the missing 3 and the extra 100 raise the first to 184.
    counts[0] += busiest + (rest - given);

    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    // Starts from a qint64 because 2,592,000,000 milliseconds don't fit in a 32-bit int.
    const qint64 spanMs = qint64(30) * 24 * 3600 * 1000;
    for (qsizetype c = 0; c < channels; ++c) {
        const auto& timeline = m_timelines.at(c);
        const auto& authors = *timeline.authors;
        for (qint64 i = 0; i < counts.at(c); ++i) {
            MessageRecord m;
            m.id = newId();
            m.channelId = timeline.channelId;
            // The list is never empty, as it holds at least the demo account. Steps of 37 mix the
            // authors: with 100 members channel 0 goes 0, 37, 74, 11. The channel's own offset
            // lets neighbouring channels open with different people.
            m.authorId = authors.at((i * 37 + c * 11) % authors.size());
            m.content = QString::fromUtf8(lines[(i * 7 + c) % std::size(lines)]);
            // Multiplies before dividing to keep the spacing even: four messages fall on days 0,
            // 7.5, 15 and 22.5. The last one is always before now.
            m.createdAt = isoTime(start.addMSecs(i * spanMs / counts.at(c)));
            m_ctx.messages.insert(m);
        }
    }
}

} // namespace

QList<DemoAccount> seedLarge(ServiceContext& ctx, const LargeSeedSize& size) {
    const QString username = QString::fromUtf8(demoUsername);
    const DemoAccount account{username, username + QStringLiteral("-demo-pass")};
    // An earlier seed is left as it is, and `size` has no effect then. Only the list of servers
    // for new accounts is refilled, leaving out ids already in it.
    if (const auto demo = ctx.users.byIdentifier(username)) {
        for (const auto& server : ctx.servers.forUser(demo->id)) {
            if (!ctx.welcomeServerIds.contains(server.id))
                ctx.welcomeServerIds.append(server.id);
        }
        return {account};
    }
    // Account and contents share one transaction, so the user that marks the seed as done is
    // committed together with the servers it stands for.
    Transaction tx(ctx.db);
    const auto demo =
        addSeedUser(ctx, username, username + QStringLiteral("@large.parlevo.test"),
                    QStringLiteral("Large Workspace"), ctx.hasher.hash(account.password));
    LargeSeeder seeder(ctx, size);
    const QStringList serverIds = seeder.run(demo);
    tx.commit();
    // Appended after the commit, which keeps the servers already listed there.
    ctx.welcomeServerIds.append(serverIds);
    return {account};
}

} // namespace devservice
