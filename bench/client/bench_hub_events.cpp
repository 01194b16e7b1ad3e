// Hub frames parsed and dispatched per second, on one core.

#include "client/core/ApiClient.h"
#include "client/core/FileCredentialStore.h"
#include "client/core/HubClient.h"
#include "client/core/HubEventDispatcher.h"
#include "client/core/HubProtocol.h"
#include "client/core/LogoutSequence.h"
#include "client/core/RealtimeStore.h"
#include "client/core/SessionStorage.h"
#include "client/core/SessionStore.h"
#include "client/core/WindowSessionStorage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <cstdio>
#include <variant>

using namespace parlevo::core;

namespace {

// A realistic mix of small events: presence, typing, message edits and
// events whose store arrives later.
QByteArray frames(int count) {
    QByteArray buffer;
    for (int i = 0; i < count; ++i) {
        QJsonObject payload;
        QString target;
        switch (i % 4) {
        case 0:
            target = "PresenceChanged";
            payload = {{"userId", QString("user-%1").arg(i % 50)}, {"status", "online"}};
            break;
        case 1:
            target = "TypingStarted";
            payload = {{"channelId", QString("channel-%1").arg(i % 8)},
                       {"userId", QString("user-%1").arg(i % 50)},
                       {"displayName", "Ada"}};
            break;
        case 2:
            target = "MessageDeleted";
            payload = {{"channelId", "channel-1"}, {"messageId", QString("m-%1").arg(i)}};
            break;
        default:
            target = "ChannelLayoutChanged";
            payload = {{"serverId", "server-1"}};
            break;
        }
        const QJsonObject message{
            {"type", 1}, {"target", target}, {"arguments", QJsonArray{payload}}};
        buffer += QJsonDocument(message).toJson(QJsonDocument::Compact);
        buffer += hubprotocol::recordSeparator;
    }
    return buffer;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QNetworkAccessManager network;
    SessionStorage storage(
        std::make_unique<FileCredentialStore>(folder.filePath(QStringLiteral("session.json"))));
    WindowSessionStorage windowStorage;
    LogoutSequence logout;
    SessionStore session(storage, windowStorage, logout);
    ApiClient api(QUrl("http://127.0.0.1:9"), network, storage, session, logout);
    RealtimeStore realtime;
    HubClient hub(api, network, storage, realtime);
    HubEventDispatcher dispatcher(hub, realtime, session, storage);

    constexpr int kEvents = 200000;
    const QByteArray input = frames(kEvents);
    // Frames arrive in WebSocket messages of a few kilobytes.
    constexpr qsizetype kChunk = 4096;

    for (const bool dispatch : {false, true}) {
        QElapsedTimer timer;
        timer.start();
        QByteArray pending;
        int handled = 0;
        for (qsizetype at = 0; at < input.size(); at += kChunk) {
            pending += input.mid(at, kChunk);
            for (const QByteArray& record : hubprotocol::takeRecords(pending)) {
                const hubprotocol::Message message = hubprotocol::parse(record);
                if (const auto* event = std::get_if<hubprotocol::EventMessage>(&message)) {
                    if (dispatch)
                        dispatcher.dispatch(event->target, event->arguments);
                    ++handled;
                }
            }
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("%-26s %d events in %.3f s: %.0f events/s, %.2f us each\n",
                    dispatch ? "parse + dispatch" : "parse only", handled, seconds,
                    handled / seconds, seconds * 1e6 / handled);
    }
    return 0;
}
