// A large server's structure in the client: building the channel tree from
// the REST answers, applying a layout re-fetch to it, and what one member of
// a 100,000-entry directory costs in memory.

#include "BenchFigures.h"
#include "client/chat/ServerStore.h"
#include "client/chat/servers/ChannelTreeModel.h"
#include "client/core/records/RecordFields.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

using namespace parlevo;
using bench::heapInUse;
using bench::median;
using bench::milliseconds;

namespace {

// Serialises made-up JSON answers, then measures two separate things. Each of fifteen runs fills a
// new channel tree and then applies the same channels with shifted positions, timing both calls
// with the parsing inside them. Afterwards one large member page goes into a server store, with
// the heap read on either side of that call. Targets are only printed; the exit code is 0 either
// way.
const QString kServer = QStringLiteral("s1");
constexpr int kCategories = 50;
constexpr int kChannels = 500;
constexpr int kMembers = 100000;

QByteArray categoriesAnswer() {
    QJsonArray list;
    for (int c = 0; c < kCategories; ++c)
        list.append(QJsonObject{{"id", QString("category-%1").arg(c)},
                                {"serverId", kServer},
                                {"name", QString("Category %1").arg(c)},
                                {"position", c}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Channels spread over the categories; `shift` rotates every category's
// order, as a layout save that moves one channel to the top renumbers all.
QByteArray channelsAnswer(int shift) {
    QJsonArray list;
    // The channel count has to be a multiple of the category count. 500 / 50 gives ten slots each;
    // with a remainder, the modulo below would hand the same position to two channels of one
    // category.
    const int perCategory = kChannels / kCategories;
    for (int i = 0; i < kChannels; ++i) {
        const int category = i % kCategories;
        // With shift 1, channel-450 goes from slot 9 to 0 while channel-0 goes from 0 to 1, so the
        // last channel of each category becomes the first and the other nine move down one.
        const int slot = (i / kCategories + shift) % perCategory;
        list.append(QJsonObject{{"id", QString("channel-%1").arg(i)},
                                {"serverId", kServer},
                                {"name", QString("channel %1").arg(i)},
                                {"topic", QJsonValue::Null},
                                {"type", i % 5 == 0 ? "voice" : "text"},
                                {"categoryId", QString("category-%1").arg(category)},
                                {"position", slot},
                                {"currentUserPermissions", QJsonArray{"ViewChannel"}},
                                {"effectivePermissions", QJsonArray{"ViewChannel"}}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

template <typename Record>
QList<Record> parse(const QByteArray& answer) {
    // Text that is not a JSON array yields an empty array here, so a malformed answer would be
    // measured as an empty list instead of failing.
    return core::recordsFromJson<Record>(QJsonDocument::fromJson(answer).array());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Serialised once, ahead of the timers, so that the runs pay for reading the answers but not
    // for making them.
    const QByteArray categories = categoriesAnswer();
    const QByteArray channels = channelsAnswer(0);
    const QByteArray refetched = channelsAnswer(1);

    std::vector<double> builds;
    std::vector<double> refetches;
    for (int run = 0; run < 15; ++run) {
        // A new tree for each run makes the first call a build from empty; the second then finds
        // the same ids with new positions.
        chat::ChannelTreeModel tree;
        QElapsedTimer timer;
        timer.start();
        tree.setStructure(kServer, parse<core::ChannelCategory>(categories),
                          parse<core::Channel>(channels));
        builds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        // Restarted after the build time is stored, so growth of the vector is not charged to the
        // re-fetch.
        timer.restart();
        tree.setStructure(kServer, parse<core::ChannelCategory>(categories),
                          parse<core::Channel>(refetched));
        refetches.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("channel tree, %d channels in %d categories, from the REST answers "
                "(parsing included):\n  build: median %.2f ms\n"
                "  layout re-fetch applied as row operations: median %.2f ms "
                "(target < 5 ms each)\n",
                kChannels, kCategories, median(builds), median(refetches));

    // A directory of members as the store keeps it.
    QJsonArray members;
    for (int i = 0; i < kMembers; ++i)
        // Ids as long as the service's: 36 characters.
        members.append(QJsonObject{
            {"userId", QString("00000000-0000-4000-8000-%1").arg(i, 12, 10, QChar(u'0'))},
            {"username", QString("member%1").arg(i)},
            {"displayName", QString("Member %1").arg(i)},
            {"nickname", QJsonValue::Null},
            {"avatarUrl", QJsonValue::Null},
            {"status", "online"},
            {"roleIds", QJsonArray{"role-1"}},
            {"joinedAt", "2024-03-05T12:00:00.000Z"}});
    const QJsonObject page{{"members", members}};
    chat::ServerStore store;
    // The JSON page and the empty store already exist at this point and outlive the second
    // reading, so neither counts towards the difference.
    const size_t before = heapInUse();
    // The result is dereferenced unchecked, which relies on the page above parsing. The parsed
    // temporary is gone before the next reading, leaving what the store keeps.
    store.setMemberDirectoryPage(kServer, *core::MemberDirectoryPage::fromJson(page));
    const size_t after = heapInUse();
    std::printf("member directory: %d entries, %.0f bytes per entry (target < 500)\n", kMembers,
                static_cast<double>(after - before) / kMembers);
    return 0;
}
