// Live changes to a large channel sidebar, applied as row operations: 1,000
// changes (rename, move, add, remove) to a 500-channel tree.

#include "client/chat/servers/ChannelTreeModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPersistentModelIndex>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace parlevo;

namespace {

const QString kServer = QStringLiteral("s1");
constexpr int kCategories = 25;
constexpr int kChannelsPerCategory = 18;
constexpr int kTopLevelChannels = 50; // 25 × 18 + 50 = 500 channels
constexpr int kChanges = 1000;

core::Channel makeChannel(int number, std::optional<QString> category, int position) {
    core::Channel channel;
    channel.id = QStringLiteral("channel-%1").arg(number);
    channel.serverId = kServer;
    channel.name = QStringLiteral("channel %1").arg(number);
    channel.categoryId = std::move(category);
    channel.position = position;
    return channel;
}

struct Tree {
    QList<core::ChannelCategory> categories;
    QList<core::Channel> channels;
};

Tree makeTree() {
    Tree tree;
    // Runs on through both loops, so ids are unique: 0 to 449 inside categories, 450 to 499 at the
    // top level.
    int number = 0;
    for (int c = 0; c < kCategories; ++c) {
        core::ChannelCategory category;
        category.id = QStringLiteral("category-%1").arg(c);
        category.serverId = kServer;
        category.name = QStringLiteral("Category %1").arg(c);
        // Categories take the odd positions 1 to 49 and top-level channels the even ones 0 to 98,
        // so the two interleave without sharing a number.
        category.position = c * 2 + 1;
        tree.categories.append(category);
        for (int i = 0; i < kChannelsPerCategory; ++i)
            tree.channels.append(makeChannel(number++, category.id, i));
    }
    for (int i = 0; i < kTopLevelChannels; ++i)
        tree.channels.append(makeChannel(number++, std::nullopt, i * 2));
    return tree;
}

// The changes, prepared beforehand so that only applying them is timed.
struct Change {
    // Upsert stands for renames, moves and additions alike; for Remove only the channel's id is
    // used.
    enum class Kind { Upsert, Remove } kind;
    core::Channel channel;
};

std::vector<Change> makeChanges(const Tree& tree) {
    std::vector<Change> changes;
    // Follows the state after each change, so that later ones pick a channel that still exists and
    // keep its earlier renames and moves. The tree itself stays as it was, as every run starts
    // from it.
    QList<core::Channel> live = tree.channels;
    int next = static_cast<int>(live.size());
    for (int i = 0; i < kChanges; ++i) {
        // Spreads the picks over the list the same way on each execution: with 500 channels,
        // change 1 takes index 7919 % 500 = 419. Each round of four adds one channel and removes
        // one, so the size is 500 again when the next round begins and never reaches zero.
        const qsizetype pick = (static_cast<qsizetype>(i) * 7919) % live.size();
        // A copy, because the removal below takes the element out of the list while its id is
        // still needed.
        core::Channel channel = live.at(pick);
        switch (i % 4) {
        case 0: // rename
            channel.name += QStringLiteral(" (renamed)");
            live[pick] = channel;
            changes.push_back({Change::Kind::Upsert, channel});
            break;
        case 1: // move to another category, or within the top level
            if (channel.categoryId)
                channel.categoryId = tree.categories.at((i / 4) % kCategories).id;
            // May equal the position of another channel in the same category, so the model also
            // meets ties.
            channel.position = (i * 13) % kChannelsPerCategory;
            live[pick] = channel;
            changes.push_back({Change::Kind::Upsert, channel});
            break;
        case 2: // add
            // Numbering starts at 500, after the ids of the tree. As i % 4 is 2 here, the position
            // is 2, 6, 10, 14 or 18.
            channel = makeChannel(next++, tree.categories.at((i / 4) % kCategories).id, i % 20);
            live.append(channel);
            changes.push_back({Change::Kind::Upsert, channel});
            break;
        case 3: // remove
            live.removeAt(pick);
            changes.push_back({Change::Kind::Remove, channel});
            break;
        }
    }
    return changes;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Tree tree = makeTree();
    const std::vector<Change> changes = makeChanges(tree);

    std::vector<double> runs;
    // Every run needs a fresh model, since the changes assume the original tree. The count is odd,
    // so the middle element of the sorted runs, index 7, is the true median.
    for (int run = 0; run < 15; ++run) {
        chat::ChannelTreeModel model;
        model.setStructure(kServer, tree.categories, tree.channels);
        // A view holds on to some rows; the model keeps them current.
        QList<QPersistentModelIndex> held;
        // Taken before the clock starts, but kept alive through the changes: Qt has to update
        // persistent indexes whenever rows shift, and that cost belongs in the figure.
        for (int row = 0; row < model.rowCount(); row += 5)
            held.append(model.index(row, 0));
        // Started only after the model is filled, so building the tree is not timed.
        QElapsedTimer timer;
        timer.start();
        for (const Change& change : changes) {
            if (change.kind == Change::Kind::Upsert)
                model.upsertChannel(change.channel);
            else
                model.removeChannel(change.channel.id);
        }
        runs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(runs.begin(), runs.end());
    std::printf("channel tree: %d changes to a %d-channel tree as row operations: "
                "median %.2f ms (best %.2f ms; target < 5 ms)\n",
                kChanges, static_cast<int>(tree.channels.size()), runs[runs.size() / 2],
                runs.front());
    return 0;
}
