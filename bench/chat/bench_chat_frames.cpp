// The chat view as it draws: the real ChatView on a real workspace signed in
// to the development service's large data set, in a 1280x800 window with the
// software renderer. Frame times while 1,000 new messages reach the shown
// channel, all at once and as a trickle, while the older pages of its 10,000
// messages arrive, and while the list scrolls through them.
//
// The new messages are real: another member posts them from a thread of its
// own and the service delivers them over the hub as NewMessage events, so
// everything the client does for one (reading the payload, the stores, the
// unread counts, the read acknowledgement, the list) is in the figures. For
// the burst the GUI thread is held while they are posted, so that the events
// wait on the hub connection and are taken in at once, as after a stall.
//
// The window draws as for a 60 Hz display: a frame is asked for on every
// tick. A frame's time runs from its tick to its frameSwapped, so it holds
// whatever kept the GUI thread from starting it (events still being handled)
// and the frame itself: polish, sync, render and the flush to the window.
// Work done in the slack between a frame and the next tick (rows made ahead
// by the incubator, events) counts only where it delays a frame. A tick that
// comes while its frame is still being made is dropped.

#include "BenchFigures.h"
#include "FrameTicker.h"
#include "client/chat/Workspace.h"
#include "client/chat/chatview/ChannelChat.h"
#include "client/chat/timeline/MessageStore.h"
#include "client/chat/timeline/TimelineModel.h"
#include "tests/client/chat/ChatSession.h"
#include "tests/client/chat/QuickScene.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_ChatPlugin)

using namespace parlevo;
using bench::FrameTicker;
using bench::kTickMs;
using bench::loadAverage;
using bench::printFrames;
using bench::runFor;

namespace {

constexpr QSize kWindow{1280, 800};
constexpr int kBurst = 1000;
// The trickle: one message every this many milliseconds, a channel in uproar.
constexpr int kTrickleMs = 5;
// A brisk turn of the wheel: 48 px a frame at 60 Hz, for ten seconds.
constexpr double kWheelPxPerMs = 2.88;
constexpr double kWheelMs = 10000;
// Dragging the scroll bar from the end to the start.
constexpr double kDragMs = 5000;
// Messages given reactions for the last phase.
constexpr int kReacted = 1000;
// The list has settled when it stood still this long.
constexpr int kQuietMs = 500;

const QByteArray kScene = R"(
import QtQuick
import Parlevo.Chat
ChatView {
    width: 1280
    height: 800
}
)";

// Where the list stands: it has settled once this stays the same a while.
struct Geometry {
    int count = 0;
    qreal contentY = 0;
    qreal contentHeight = 0;
    qreal originY = 0;
    bool operator==(const Geometry&) const = default;
};

Geometry geometryOf(const QQuickItem& list) {
    return {list.property("count").toInt(), list.property("contentY").toReal(),
            list.property("contentHeight").toReal(), list.property("originY").toReal()};
}

// Runs the event loop until the list holds `rows` rows and stood still for a
// while; when it last moved, or -1 when it still moved after 30 s.
double settle(const QQuickItem& list, int rows = -1) {
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer still;
    still.start();
    Geometry last = geometryOf(list);
    double settledAt = 0;
    while (waited.elapsed() < 30000) {
        runFor(20);
        const Geometry now = geometryOf(list);
        if (now != last || (rows >= 0 && now.count != rows)) {
            last = now;
            still.restart();
            settledAt = bench::milliseconds(waited);
        } else if (still.elapsed() >= kQuietMs) {
            return settledAt;
        }
    }
    return -1;
}

QString settledText(double ms) {
    return ms < 0 ? QStringLiteral("still moved after 30 s")
                  : QStringLiteral("stood still %1 ms after the last").arg(ms, 0, 'f', 0);
}

// Chat of a few lines at most, now and then a link or a reply.
QJsonObject messageBody(int n, const QString& previousId) {
    static const QStringList texts{
        QStringLiteral("ok"),
        QStringLiteral("Has anyone tried the new build yet?"),
        QStringLiteral("The release checklist is in the wiki, see https://example.com/wiki/"
                       "release for the steps and who signs off on each."),
        QStringLiteral("I went through the crash reports from last night. Most of them are the "
                       "same null dereference in the upload queue when the connection drops "
                       "halfway through a file; the rest are the known driver issue. I have a "
                       "fix for the first one and will put it up for review after lunch, it "
                       "needs a test for the retry path too."),
        QStringLiteral("Meeting moved to 3 pm."),
        QStringLiteral("👍 thanks, that helped a lot!"),
    };
    QJsonObject body{{QStringLiteral("content"), texts.at(n % texts.size())}};
    if (n % 10 == 7 && !previousId.isEmpty())
        body.insert(QStringLiteral("replyToId"), previousId);
    return body;
}

// Another member posting `count` messages in the channel, one every
// `intervalMs` (0: as fast as the service takes them), from a thread of its
// own. The number posted.
QThread* startPosting(const QUrl& origin, const QString& token, const QString& channelId, int count,
                      int intervalMs, int* posted) {
    QThread* thread = QThread::create([=] {
        QNetworkAccessManager network;
        QNetworkRequest request(
            QUrl(origin.toString() + QStringLiteral("/api/channels/%1/messages").arg(channelId)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QElapsedTimer clock;
        clock.start();
        QString previousId;
        for (int n = 0; n < count; ++n) {
            const qint64 due = static_cast<qint64>(n) * intervalMs;
            if (clock.elapsed() < due)
                QThread::msleep(static_cast<unsigned long>(due - clock.elapsed()));
            const std::unique_ptr<QNetworkReply> reply(network.post(
                request, QJsonDocument(messageBody(n, previousId)).toJson(QJsonDocument::Compact)));
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201)
                break;
            previousId = QJsonDocument::fromJson(reply->readAll())
                             .object()
                             .value(QStringLiteral("id"))
                             .toString();
            ++*posted;
        }
    });
    thread->start();
    return thread;
}

int fail(const char* why) {
    std::fprintf(stderr, "bench_chat_frames: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bench::useSoftwareFrames();
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    test::DevServiceProcess service(false, {QStringLiteral("--seed"), QStringLiteral("large")});
    if (!service.start())
        return fail("the development service did not start");
    // Joins every server of the data set, as accounts made after it do.
    const QString writerToken = service.signUp(QStringLiteral("burstwriter")).accessToken;
    const std::unique_ptr<test::ChatSession> session =
        test::signInSession(service, QStringLiteral("large"));
    session->client->context->registerQmlTypes();
    const QString serverId = session->open(QStringLiteral("Atlas Commons"));
    const QString channelId = session->channelId(serverId, QStringLiteral("general"));
    if (channelId.isEmpty() || writerToken.isEmpty())
        return fail("the large data set has no #general in Atlas Commons to write in");
    chat::ChannelChat& chat = *session->workspace->chat();
    session->workspace->openChannel(channelId);
    if (!QTest::qWaitFor([&] { return chat.channelIdText() == channelId && !chat.isLoading(); },
                         20000))
        return fail("#general did not open");

    test::QuickScene scene;
    const QString failed = scene.load(
        kScene,
        {{QStringLiteral("workspace"), QVariant::fromValue<QObject*>(session->workspace.get())}},
        kWindow);
    if (!failed.isEmpty())
        return fail(qPrintable(failed));
    QQuickItem* found = scene.item(QStringLiteral("messageList"));
    if (found == nullptr)
        return fail("the message list did not show");
    QQuickItem& list = *found;
    // As the application's view does: rows ahead of the visible ones are
    // made between frames.
    qmlEngine(scene.root())->setIncubationController(scene.window()->incubationController());
    FrameTicker ticker(scene.window());
    chat::TimelineModel& timeline = *chat.timeline();
    settle(list);

    std::printf("chat view frames at 60 Hz, %dx%d, software renderer on %s (load average %s "
                "on %d cores): #general of the large data set\n",
                kWindow.width(), kWindow.height(), qPrintable(QGuiApplication::platformName()),
                qPrintable(loadAverage()), QThread::idealThreadCount());

    // The burst: the GUI thread held while the messages are posted, then
    // left to take in what waits on the hub connection.
    {
        const int before = timeline.rowCount();
        int posted = 0;
        QElapsedTimer held;
        held.start();
        const std::unique_ptr<QThread> writer(
            startPosting(service.origin(), writerToken, channelId, kBurst, 0, &posted));
        writer->wait();
        const double heldMs = bench::milliseconds(held);
        ticker.start();
        const double settled = settle(list, before + kBurst);
        const std::vector<double> frames = ticker.stop();
        if (posted != kBurst || timeline.rowCount() != before + kBurst)
            return fail("the burst did not reach the list");
        std::printf("  burst of %d NewMessage events waiting on the hub connection (posted in "
                    "%.0f ms while the GUI thread was held), the list %s (target: no frame over "
                    "33.3 ms)\n",
                    kBurst, heldMs, qPrintable(settledText(settled)));
        printFrames(QStringLiteral("frames from the release until the list stood still"), frames,
                    ticker.dropped(), 33.3);
    }

    // The trickle: the same number posted one by one while the view runs.
    {
        const int before = timeline.rowCount();
        int posted = 0;
        ticker.start();
        const std::unique_ptr<QThread> writer(
            startPosting(service.origin(), writerToken, channelId, kBurst, kTrickleMs, &posted));
        QEventLoop done;
        QObject::connect(writer.get(), &QThread::finished, &done, &QEventLoop::quit);
        if (!writer->isFinished())
            done.exec();
        writer->wait();
        const double settled = settle(list, before + kBurst);
        const std::vector<double> frames = ticker.stop();
        if (posted != kBurst || timeline.rowCount() != before + kBurst)
            return fail("the trickle did not reach the list");
        std::printf("  trickle of %d NewMessage events, one posted every %d ms, the list %s "
                    "(target: no frame over 33.3 ms)\n",
                    kBurst, kTrickleMs, qPrintable(settledText(settled)));
        printFrames(QStringLiteral("frames from the first post until the list stood still"), frames,
                    ticker.dropped(), 33.3);
    }

    // Every older page, as scrolling to the start asks for them.
    {
        ticker.start();
        QElapsedTimer paging;
        paging.start();
        int pages = 0;
        while (chat.hasMore()) {
            QCoro::waitFor(chat.loadOlderPage());
            ++pages;
        }
        const double pagingMs = bench::milliseconds(paging);
        settle(list);
        const std::vector<double> frames = ticker.stop();
        std::printf("  %d older pages arriving with the list at its end (%.0f ms in all, the "
                    "service's answers included), %d rows then\n",
                    pages, pagingMs, timeline.rowCount());
        printFrames(QStringLiteral("frames while they arrived"), frames, ticker.dropped(), 16.7);
    }

    // Scrolling: the list moves on every tick by what the time since the
    // start asks for, as a smooth scroll does; a late frame moves further.
    const auto scroll = [&](double durationMs, const std::function<void(double)>& moveTo) {
        settle(list);
        QEventLoop finished;
        ticker.start([&](double atMs) {
            if (atMs >= durationMs)
                finished.quit();
            else
                moveTo(atMs);
        });
        finished.exec();
        return ticker.stop();
    };

    const int rows = timeline.rowCount();
    const qreal end =
        list.property("originY").toReal() + list.property("contentHeight").toReal() - list.height();
    list.setProperty("contentY", end);
    const std::vector<double> wheel = scroll(kWheelMs, [&](double atMs) {
        const qreal top = list.property("originY").toReal();
        list.setProperty("contentY", std::max(top, end - kWheelPxPerMs * atMs));
    });
    std::printf("  scrolling up from the end at %.0f px/s (%.0f px a frame) for %.0f s "
                "(target: p95 under 16.7 ms)\n",
                kWheelPxPerMs * 1000, kWheelPxPerMs * kTickMs, kWheelMs / 1000);
    printFrames(QStringLiteral("frames"), wheel, ticker.dropped(), 16.7);

    const std::vector<double> drag = scroll(kDragMs, [&](double atMs) {
        const int row = static_cast<int>((rows - 1) * (1 - atMs / kDragMs));
        QMetaObject::invokeMethod(&list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
    });
    std::printf("  dragging the scroll bar from the end to the start of %d rows in %.0f s\n", rows,
                kDragMs / 1000);
    printFrames(QStringLiteral("frames"), drag, ticker.dropped(), 16.7);

    // The newest 1,000 messages with reactions on each (two groups, one of
    // them the reader's), as a lively channel has them: the reaction trays
    // are made as the rows come into view.
    {
        chat::MessageStore& store = session->client->chat->messages();
        const int count = store.count(channelId);
        const int first = std::max(0, count - kReacted);
        for (int at = first; at < count; ++at) {
            core::MessageReaction thumbs;
            thumbs.key = QStringLiteral("👍");
            thumbs.unicodeEmoji = thumbs.key;
            thumbs.count = 3 + at % 5;
            thumbs.reactedByCurrentUser = at % 2 == 0;
            core::MessageReaction party;
            party.key = QStringLiteral("🎉");
            party.unicodeEmoji = party.key;
            party.count = 1 + at % 3;
            store.setReactions(channelId, store.at(channelId, at).id, {thumbs, party});
        }
        const qreal bottom = list.property("originY").toReal() +
                             list.property("contentHeight").toReal() - list.height();
        list.setProperty("contentY", bottom);
        const std::vector<double> reacted = scroll(kWheelMs, [&](double atMs) {
            const qreal top = list.property("originY").toReal();
            list.setProperty("contentY", std::max(top, bottom - kWheelPxPerMs * atMs));
        });
        std::printf("  scrolling up from the end through %d messages that each carry reactions, "
                    "at %.0f px/s for %.0f s (target: p95 under 16.7 ms)\n",
                    count - first, kWheelPxPerMs * 1000, kWheelMs / 1000);
        printFrames(QStringLiteral("frames"), reacted, ticker.dropped(), 16.7);
    }

    scene.reset();
    return 0;
}
