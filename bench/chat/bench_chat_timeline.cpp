// A long channel timeline in the client: 10,000 messages paged in as 200
// older pages of 50 with the list model showing the channel, what one message
// costs in memory (store and model), the model's share of a page (each page's
// median of three runs), one live message reaching the visible end of the
// list, and a burst of them.

#include "BenchFigures.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/chat/timeline/TimelineModel.h"

#include <QCoreApplication>
#include <QDateTime>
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

constexpr int kPages = 200;
constexpr int kPageSize = 50;
constexpr int kAuthors = 25;
constexpr int kBurst = 1000;
constexpr int kRuns = 3;

const QString kChannel = QStringLiteral("0f3c2a9e-7b41-4d2c-9a55-3e1f0b6c8d21");
const QDateTime kStart = QDateTime::fromString("2024-03-05T08:00:00.000Z", Qt::ISODateWithMs);

QString uuid(char kind, int n) {
    return QStringLiteral("%1%2-4b2e-4c1a-9d3f-5e6a7b8c9d0e")
        .arg(QChar(kind))
        .arg(n, 7, 10, QChar(u'0'));
}

// Ordinary chat: mostly a line or two, now and then a reply, a file or a few
// reactions.
QJsonObject messageJson(int n) {
    const int author = (n * 7) % kAuthors;
    const QString text = QStringLiteral("Message %1: ").arg(n) +
                         QStringLiteral("we could ship the build tonight ").repeated(1 + n % 5);
    QJsonObject object{
        {"id", uuid('m', n)},
        {"channelId", kChannel},
        {"authorId", uuid('u', author)},
        {"authorUsername", QStringLiteral("member%1").arg(author)},
        {"authorDisplayName", QStringLiteral("Member %1").arg(author)},
        {"authorAvatarUrl",
         QStringLiteral("https://cdn.parlevo.app/avatars/%1.png").arg(uuid('u', author))},
        {"content", text},
        {"createdAt", kStart.addSecs(n * 45).toString(Qt::ISODateWithMs)},
        {"editedAt", QJsonValue::Null},
        {"isDeleted", false},
        {"pinnedAt", QJsonValue::Null},
        {"replyTo", QJsonValue::Null},
        {"attachments", QJsonArray{}},
        {"reactions", QJsonArray{}},
        {"linkPreview", QJsonValue::Null},
    };
    if (n % 10 == 3)
        object.insert("replyTo", QJsonObject{{"authorId", uuid('u', (author + 1) % kAuthors)},
                                             {"authorDisplayName", "Member"},
                                             {"authorAvatarUrl", QJsonValue::Null},
                                             {"content", "we could ship the build tonight"},
                                             {"isDeleted", false}});
    if (n % 20 == 7)
        object.insert("attachments",
                      QJsonArray{QJsonObject{{"id", uuid('a', n)},
                                             {"fileName", "screenshot.png"},
                                             {"url", "https://cdn.parlevo.app/files/shot.png"},
                                             {"sizeBytes", 183422},
                                             {"contentType", "image/png"},
                                             {"isImage", true}}});
    if (n % 8 == 5)
        object.insert("reactions", QJsonArray{QJsonObject{{"key", "👍"},
                                                          {"kind", "unicode"},
                                                          {"unicodeEmoji", "👍"},
                                                          {"customEmoji", QJsonValue::Null},
                                                          {"count", 3},
                                                          {"reactedByCurrentUser", false}}});
    return object;
}

// Page p holds messages [p * 50, p * 50 + 50) counted back from the newest.
QByteArray pageAnswer(int page) {
    QJsonArray messages;
    const int newest = kPages * kPageSize - 1 - page * kPageSize;
    for (int n = newest - kPageSize + 1; n <= newest; ++n)
        messages.append(messageJson(n));
    const bool more = page + 1 < kPages;
    return QJsonDocument(QJsonObject{{"messages", messages},
                                     {"hasMore", more},
                                     {"oldestId", uuid('m', newest - kPageSize + 1)}})
        .toJson(QJsonDocument::Compact);
}

core::MessagePage parsePage(const QByteArray& answer) {
    return *core::MessagePage::fromJson(QJsonDocument::fromJson(answer).object());
}

// What a delegate reads when its row appears.
void readRow(const chat::TimelineModel& model, int row) {
    const QModelIndex index = model.index(row);
    for (int role = chat::TimelineModel::MessageIdRole;
         role <= chat::TimelineModel::HighlightedRole; ++role)
        (void)model.data(index, role);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<QByteArray> answers;
    for (int page = 0; page < kPages; ++page)
        answers.push_back(pageAnswer(page));
    std::vector<QByteArray> events;
    for (int n = 0; n < 2 * kBurst; ++n)
        events.push_back(
            QJsonDocument(messageJson(kPages * kPageSize + n)).toJson(QJsonDocument::Compact));

    const size_t before = heapInUse();
    chat::MessageStore store;
    chat::TimelineModel model;
    model.setTimeline(&store, kChannel);
    model.setSignedInUserId(uuid('u', 3));

    // What each older page cost, on the shown timeline.
    const auto pageIn = [&answers](chat::MessageStore& into, const chat::TimelineModel& shown,
                                   double& parsing) {
        std::vector<double> prepends;
        for (int page = 0; page < kPages; ++page) {
            QElapsedTimer timer;
            timer.start();
            core::MessagePage parsed = parsePage(answers[page]);
            parsing += milliseconds(timer);
            timer.restart();
            if (page == 0)
                into.setMessages(kChannel, std::move(parsed.messages), parsed.hasMore,
                                 parsed.oldestId);
            else
                into.prependMessages(kChannel, std::move(parsed.messages), parsed.hasMore,
                                     parsed.oldestId);
            readRow(shown, 0);
            // The first page replaces the timeline; only the older ones prepend.
            if (page > 0)
                prepends.push_back(milliseconds(timer));
        }
        return prepends;
    };
    double parsing = 0;
    std::vector<double> prepends = pageIn(store, model, parsing);
    malloc_trim(0);
    const size_t after = heapInUse();
    const int loaded = model.rowCount();
    // Each page's median of three runs: on a shared machine a run is now and
    // then put aside at a random page, which says nothing about the page.
    std::vector<std::vector<double>> runs{prepends};
    for (int run = 1; run < kRuns; ++run) {
        chat::MessageStore again;
        chat::TimelineModel shown;
        shown.setTimeline(&again, kChannel);
        shown.setSignedInUserId(uuid('u', 3));
        double unused = 0;
        runs.push_back(pageIn(again, shown, unused));
    }
    for (size_t page = 0; page < prepends.size(); ++page) {
        std::vector<double> times;
        for (const std::vector<double>& run : runs)
            times.push_back(run[page]);
        prepends[page] = median(times);
    }
    const auto slowest = std::max_element(prepends.begin(), prepends.end());
    const int slowestRows = static_cast<int>(slowest - prepends.begin() + 1) * kPageSize;
    std::printf("channel timeline paged in: %d messages from %d pages of %d\n", loaded, kPages,
                kPageSize);
    std::printf("  memory: %.0f bytes per message, store and model (target < 2048)\n",
                static_cast<double>(after - before) / loaded);
    std::printf(
        "  older page of %d into the shown timeline, median of %d runs each: median %.3f ms, "
        "slowest %.3f ms onto %d rows (target < 2 ms; parsing the answer, not counted: "
        "%.3f ms per page)\n",
        kPageSize, kRuns, median(prepends), *slowest, slowestRows, parsing / kPages);

    // Live messages, their records read from the event payloads up front.
    std::vector<core::Message> live;
    for (const QByteArray& event : events)
        live.push_back(*core::Message::fromJson(QJsonDocument::fromJson(event).object()));
    std::vector<double> singles;
    for (int n = 0; n < kBurst; ++n) {
        QElapsedTimer timer;
        timer.start();
        store.appendMessage(live[n]);
        readRow(model, model.rowCount() - 1);
        singles.push_back(milliseconds(timer));
    }
    std::printf("  one NewMessage appended to the visible end and its row read: median %.4f ms, "
                "slowest %.3f ms (target < 1 ms)\n",
                median(singles), *std::max_element(singles.begin(), singles.end()));

    // A burst as the hub delivers it: each payload read into its record, then
    // appended, in one go.
    QElapsedTimer burst;
    burst.start();
    for (int n = kBurst; n < 2 * kBurst; ++n)
        store.appendMessage(*core::Message::fromJson(QJsonDocument::fromJson(events[n]).object()));
    std::printf("  burst of %d NewMessage events (payload read and appended): %.2f ms in all\n",
                kBurst, milliseconds(burst));
    return model.rowCount() == loaded + 2 * kBurst ? 0 : 1;
}
