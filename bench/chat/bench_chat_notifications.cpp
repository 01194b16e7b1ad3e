// The notification centre's store at the size of a busy account: 10,000
// notifications applied as the start-up snapshot. What they cost in memory,
// and the model work of marking them all read (target: under 1 KB an entry,
// under 5 ms).

#include "BenchFigures.h"
#include "client/chat/notifications/NotificationStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace parlevo;

namespace {

// Builds the same made-up entries for each run, feeds them to a new store, reads how far the heap
// grew, then times marking everything read. The fresh store means that no run starts from entries
// an earlier one has marked. The figures are printed beside their targets, and the exit code is 0
// whether or not they are met.
constexpr int kEntries = 10000;
constexpr int kRuns = 7;

// Entries as the service sends them: mentions, replies and reactions in a
// handful of channels, conversation messages, now and then a friend request.
core::NotificationCenterSnapshot snapshot() {
    const QDateTime start =
        QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00.000Z"), Qt::ISODateWithMs);
    static const QStringList types{QStringLiteral("user_tagged"), QStringLiteral("reply_received"),
                                   QStringLiteral("message_reacted"),
                                   QStringLiteral("conversation_message_received"),
                                   QStringLiteral("friend_request_received")};
    core::NotificationCenterSnapshot made;
    made.notifications.reserve(kEntries);
    for (int n = 0; n < kEntries; ++n) {
        core::NotificationEntry entry;
        entry.id = QStringLiteral("0b4f6a2e-%1-4d1c-9a7e-5f3b2c1d0e9f").arg(n, 4, 16, QChar(u'0'));
        entry.rawType = types.at(n % types.size());
        entry.kind = core::notificationKindOf(entry.rawType);
        entry.actorId = QStringLiteral("user-%1").arg(n % 40);
        entry.actorDisplayName = QStringLiteral("Member %1").arg(n % 40);
        if (entry.kind == core::NotificationKind::Conversation) {
            entry.conversationId = QStringLiteral("conversation-%1").arg(n % 12);
            entry.conversationName = QStringLiteral("Launch crew");
        } else if (entry.kind != core::NotificationKind::FriendRequest) {
            entry.serverId = QStringLiteral("server-%1").arg(n % 3);
            entry.serverName = QStringLiteral("Atlas Commons");
            entry.channelId = QStringLiteral("channel-%1").arg(n % 20);
            entry.channelName = QStringLiteral("general");
            entry.messageId = QStringLiteral("message-%1").arg(n);
        }
        entry.body = QStringLiteral("Has anyone tried the new build yet? It looks good here.");
        entry.createdAt = start.addSecs(n * 37).toString(Qt::ISODateWithMs);
        entry.isRead = n % 3 == 0;
        made.notifications.append(std::move(entry));
    }
    made.unreadCount = kEntries * 2 / 3;
    return made;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("notification store, %d entries\n", kEntries);

    std::vector<double> bytes;
    std::vector<double> markAll;
    for (int run = 0; run < kRuns; ++run) {
        const size_t before = bench::heapInUse();
        {
            chat::NotificationStore store;
            // The snapshot is a temporary that ends with this statement, so the heap reading below
            // counts what the store still holds, not the input as well.
            store.applyCenterSnapshot(snapshot());
            bytes.push_back(static_cast<double>(bench::heapInUse() - before) / kEntries);
            // Started only after the heap reading, which keeps loading and measuring out of the
            // time.
            QElapsedTimer timer;
            timer.start();
            store.markAllNotificationsAsRead();
            markAll.push_back(bench::milliseconds(timer));
        }
    }
    std::printf("  memory: %.0f bytes per entry, store and model (target < 1024)\n",
                bench::median(bytes));
    std::printf("  marking all read: median %.2f ms, slowest %.2f ms of model work (target < 5)\n",
                bench::median(markAll), *std::max_element(markAll.begin(), markAll.end()));
    return 0;
}
