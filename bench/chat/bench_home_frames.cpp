// The home workspace as it draws: the real MainView on a workspace signed in
// to the development service, in a 1280x800 window with the software
// renderer (frames timed as bench_chat_frames times them, FrameTicker.h).
//
// The friends overview with 5,000 friends while 500 presence changes a
// second reach them: the friends are a large seed of the social store (the
// service has no data set of that size), the changes go through the hub
// event dispatcher as FriendPresenceChanged events, so reading each one,
// the store, the list's moves and the view are in the figures.
//
// Then a conversation of 1,000 messages opened from the inbox: the time from
// the selection to the first frame that shows its messages, the service's
// answers included.

#include "BenchFigures.h"
#include "FrameTicker.h"
#include "client/chat/Workspace.h"
#include "client/chat/conversations/ConversationChat.h"
#include "client/chat/conversations/ConversationStore.h"
#include "client/chat/social/SocialStore.h"
#include "client/chat/timeline/TimelineModel.h"
#include "client/core/hub/HubEventDispatcher.h"
#include "tests/client/chat/ChatSession.h"
#include "tests/client/chat/QuickScene.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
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

#include <cstdio>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Parlevo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Parlevo_ChatPlugin)

using namespace parlevo;
using bench::FrameTicker;
using bench::loadAverage;
using bench::printFrames;
using bench::runFor;

namespace {

constexpr QSize kWindow{1280, 800};
constexpr int kFriends = 5000;
constexpr int kChangesPerSecond = 500;
constexpr int kChangesMs = 10000;
constexpr int kMessages = 1000;
constexpr int kOpenings = 7;

const QByteArray kScene = R"(
import QtQuick
import Parlevo.Chat
MainView {
    width: 1280
    height: 800
}
)";

const QStringList kStatuses{QStringLiteral("online"), QStringLiteral("idle"), QStringLiteral("dnd"),
                            QStringLiteral("offline")};

// Names of several shapes and lengths, in more than one script.
QString nameOf(int n) {
    static const QStringList first{QStringLiteral("Ada"),    QStringLiteral("Çağla"),
                                   QStringLiteral("Mehmet"), QStringLiteral("Jo"),
                                   QStringLiteral("Élise"),  QStringLiteral("Bartholomew"),
                                   QStringLiteral("İpek"),   QStringLiteral("Noor"),
                                   QStringLiteral("Søren"),  QStringLiteral("Zhang")};
    return first.at(n % first.size()) + u' ' + QString::number(n);
}

// One POST on the service as the account; its status.
int post(QNetworkAccessManager& network, const QUrl& origin, const QString& token,
         const QString& path, const QJsonObject& body) {
    QNetworkRequest request(QUrl(origin.toString() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const std::unique_ptr<QNetworkReply> reply(
        network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Posts `count` messages in the conversation as the account, from a thread
// of its own; the number posted.
int postMessages(const QUrl& origin, const QString& token, const QString& conversationId,
                 int count) {
    int posted = 0;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        QNetworkAccessManager network;
        const QString path = QStringLiteral("/api/conversations/%1/messages").arg(conversationId);
        for (int n = 0; n < count; ++n) {
            const QString content = n % 5 == 0
                                        ? QStringLiteral("Message %1 of the long conversation, "
                                                         "written to fill a few lines of the view "
                                                         "with text that wraps.")
                                              .arg(n)
                                        : QStringLiteral("message %1").arg(n);
            if (post(network, origin, token, path, {{QStringLiteral("content"), content}}) / 100 !=
                2)
                return;
            ++posted;
        }
    }));
    thread->start();
    thread->wait();
    return posted;
}

int fail(const char* why) {
    std::fprintf(stderr, "bench_home_frames: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bench::useSoftwareFrames();
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    test::DevServiceProcess service;
    if (!service.start())
        return fail("the development service did not start");
    const auto me = service.signUp(QStringLiteral("homebench"));
    const auto writer = service.signUp(QStringLiteral("homewriter"));
    const auto other = service.signUp(QStringLiteral("homeother"));
    // Two conversations: the long one, and a short one to open in between.
    QString longId;
    QString shortId;
    for (const auto* friendAccount : {&writer, &other}) {
        for (const auto& [from, to] :
             {std::pair(&me, friendAccount), std::pair(friendAccount, &me)}) {
            if (service.call("POST", "/api/friends/requests",
                             QJsonObject{{QStringLiteral("targetUserId"), to->id}},
                             from->accessToken)
                        .status /
                    100 !=
                2)
                return fail("the friendships were refused");
        }
        const auto opened = service.call("POST", "/api/conversations/direct/" + friendAccount->id,
                                         {}, me.accessToken);
        (friendAccount == &writer ? longId : shortId) =
            opened.json.toObject().value(QStringLiteral("id")).toString();
    }
    if (longId.isEmpty() || shortId.isEmpty())
        return fail("the conversations were not made");
    QElapsedTimer posting;
    posting.start();
    if (postMessages(service.origin(), writer.accessToken, longId, kMessages) != kMessages ||
        postMessages(service.origin(), other.accessToken, shortId, 3) != 3)
        return fail("the messages were refused");
    const double postingMs = bench::milliseconds(posting);

    const std::unique_ptr<test::ChatSession> session = test::signInSession(service, me);
    session->client->context->registerQmlTypes();
    chat::Workspace& workspace = *session->workspace;
    chat::SocialStore& social = *workspace.social();
    chat::ConversationStore& conversations = *workspace.conversations();
    chat::ConversationChat& conversation = *workspace.conversation();

    // The large seed: the real friends and 5,000 more.
    core::FriendsOverview overview = social.overview();
    QStringList seeded;
    for (int n = 0; n < kFriends; ++n) {
        core::FriendEntry entry;
        entry.userId = QStringLiteral("bench-friend-%1").arg(n);
        entry.username = QStringLiteral("friend%1").arg(n);
        entry.displayName = nameOf(n);
        entry.status = core::presenceFromJson(kStatuses.at(n % kStatuses.size()));
        entry.friendsSince = QStringLiteral("2026-01-01T10:00:00Z");
        overview.friends.append(entry);
        seeded << entry.userId;
    }
    QElapsedTimer seeding;
    seeding.start();
    social.applyOverview(overview);
    const double seedingMs = bench::milliseconds(seeding);
    workspace.showHome();

    test::QuickScene scene;
    const QString failed = scene.load(
        kScene, {{QStringLiteral("workspace"), QVariant::fromValue<QObject*>(&workspace)}},
        kWindow);
    if (!failed.isEmpty())
        return fail(qPrintable(failed));
    QQuickItem& view = *scene.root();
    qmlEngine(&view)->setIncubationController(scene.window()->incubationController());
    view.setProperty("friendsOverview", true);
    if (scene.item("person:" + seeded.first()) == nullptr &&
        scene.item(QStringLiteral("friendsList")) == nullptr)
        return fail("the friends list did not show");
    runFor(1000);
    FrameTicker ticker(scene.window());

    std::printf("home workspace frames at 60 Hz, %dx%d, software renderer on %s (load average "
                "%s on %d cores)\n",
                kWindow.width(), kWindow.height(), qPrintable(QGuiApplication::platformName()),
                qPrintable(loadAverage()), QThread::idealThreadCount());
    std::printf("  seeding %d friends into the social store: %.0f ms\n", kFriends, seedingMs);

    // 500 presence changes a second for ten seconds, each a hub event of its
    // own; the ones a busy moment held back go out as soon as it is over.
    {
        core::HubEventDispatcher& events = session->client->context->hubEvents();
        int sent = 0;
        QElapsedTimer clock;
        QTimer changes;
        changes.setTimerType(Qt::PreciseTimer);
        changes.setInterval(1000 / kChangesPerSecond);
        QObject::connect(&changes, &QTimer::timeout, [&] {
            const qint64 due = clock.elapsed() * kChangesPerSecond / 1000;
            for (; sent < due; ++sent) {
                // Spread over the list, each friend to another status.
                const int person = static_cast<int>((sent * 7919LL) % kFriends);
                const QString status = kStatuses.at((person + sent / kFriends + 1) % 4);
                events.dispatch(
                    QStringLiteral("FriendPresenceChanged"),
                    QJsonArray{QJsonObject{{QStringLiteral("userId"), seeded.at(person)},
                                           {QStringLiteral("status"), status}}});
            }
        });
        clock.start();
        changes.start();
        ticker.start();
        runFor(kChangesMs);
        changes.stop();
        const std::vector<double> frames = ticker.stop();
        std::printf("  the friends overview with %d friends, %d FriendPresenceChanged events a "
                    "second for %d s (%d in all; target: no frame over 16.7 ms)\n",
                    kFriends + 2, kChangesPerSecond, kChangesMs / 1000, sent);
        printFrames(QStringLiteral("frames"), frames, ticker.dropped(), 16.7);
    }

    // Opening the long conversation from the inbox, the short one in between.
    {
        view.setProperty("friendsOverview", false);
        QQuickItem* list = nullptr;
        const auto open = [&](const QString& id) -> double {
            conversations.selectConversation(id);
            QElapsedTimer clock;
            clock.start();
            double shownAt = -1;
            QEventLoop shown;
            const QMetaObject::Connection swapped = QObject::connect(
                scene.window(), &QQuickWindow::frameSwapped, &shown,
                [&] {
                    if (shownAt < 0 && list != nullptr && list->isVisible() &&
                        conversation.conversationIdText() == id && !conversation.isLoading() &&
                        list->property("count").toInt() > 0) {
                        shownAt = bench::milliseconds(clock);
                        shown.quit();
                    }
                },
                Qt::QueuedConnection);
            QTimer giveUp;
            giveUp.setSingleShot(true);
            QObject::connect(&giveUp, &QTimer::timeout, &shown, &QEventLoop::quit);
            giveUp.start(20000);
            // Frames keep coming while the view waits for its answer.
            QTimer frames;
            QObject::connect(&frames, &QTimer::timeout, scene.window(), &QQuickWindow::update);
            frames.start(static_cast<int>(bench::kTickMs));
            shown.exec();
            QObject::disconnect(swapped);
            return shownAt;
        };
        conversations.selectConversation(shortId);
        runFor(500);
        list = scene.item(QStringLiteral("conversationMessages"));
        if (list == nullptr)
            return fail("the conversation view did not show");
        std::vector<double> openings;
        for (int n = 0; n < kOpenings; ++n) {
            const double ms = open(longId);
            if (ms < 0)
                return fail("the long conversation did not show");
            openings.push_back(ms);
            runFor(500);
            open(shortId);
            runFor(500);
        }
        std::printf("  opening a conversation of %d messages (posted in %.0f ms) to its first "
                    "frame with messages, the service's answers included (target: under 100 ms): "
                    "first %.1f ms, median of %d %.1f ms, longest %.1f ms\n",
                    kMessages, postingMs, openings.front(), kOpenings, bench::median(openings),
                    *std::max_element(openings.begin(), openings.end()));
    }

    scene.reset();
    return 0;
}
