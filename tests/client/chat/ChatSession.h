/*
 * Gives chat tests a running session and lets them address servers, categories and channels by
 * name instead of id. signInSession() builds the client, signs it in and waits for the workspace
 * to start, so the helpers can be used at once. The lookups read the client's own stores and so
 * show what the client knows, not what the service holds.
 */
#pragma once

#include "client/chat/Workspace.h"
#include "client/chat/servers/ChannelLayout.h"
#include "client/chat/servers/ChannelSidebar.h"
#include "client/core/ToastStore.h"
#include "client/core/i18n/Localizer.h"
#include "tests/client/chat/ChatClient.h"
#include "tests/client/core/DevServiceProcess.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace parlevo::test {

// One signed-in client with its workspace started.
struct ChatSession {
    // Declared before the workspace so that it outlives it: the workspace is made from this
    // client's chat context.
    std::unique_ptr<test::ChatClient> client;
    std::unique_ptr<chat::Workspace> workspace;
    QString accessToken;

    chat::ServerStore& servers() const { return client->chat->servers(); }
    chat::ChannelSidebar& sidebar() const { return *workspace->sidebar(); }
    QString lastToast() const {
        const auto& toasts = client->context->toasts().toasts();
        return toasts.isEmpty() ? QString() : toasts.last().message;
    }
    // In the interface language; never the bare key.
    QString text(const char* key) const {
        // A key without a translation comes back unchanged; it becomes an empty string here, so a
        // comparison with real text fails.
        const QString text = client->context->localizer().translate(QString::fromLatin1(key));
        return text == QLatin1StringView(key) ? QString() : text;
    }
    // The first server with this name wins; an unknown name gives an empty id.
    QString serverId(const QString& name) const {
        for (const core::Server& server : servers().servers()) {
            if (server.name == name)
                return server.id;
        }
        return {};
    }
    // Opens the server by name; returns its id.
    QString open(const QString& name) const {
        const QString id = serverId(name);
        // An unknown name selects nothing and leaves the current server open; the empty id tells
        // the caller.
        if (!id.isEmpty())
            QCoro::waitFor(workspace->selectServer(id));
        return id;
    }
    // Searches one server only, so the same name on another server cannot be picked up.
    QString categoryId(const QString& serverId, const QString& name) const {
        for (const core::ChannelCategory& category : servers().categories(serverId)) {
            if (category.name == name)
                return category.id;
        }
        return {};
    }
    QString channelId(const QString& serverId, const QString& name) const {
        for (const core::Channel& channel : servers().channels(serverId)) {
            if (channel.name == name)
                return channel.id;
        }
        return {};
    }
};

// Signs the account in against the service and starts the workspace.
inline std::unique_ptr<ChatSession> signInSession(DevServiceProcess& service,
                                                  const DevServiceProcess::Account& account) {
    auto session = std::make_unique<ChatSession>();
    session->client = std::make_unique<ChatClient>(service.origin());
    session->accessToken = account.accessToken;
    // Signing in comes before the workspace is created and started, so it starts with a session in
    // place.
    session->client->signIn(account.user, account.accessToken, account.refreshToken);
    session->workspace = session->client->workspace();
    QCoro::waitFor(session->workspace->start());
    return session;
}

// The same for a demo account.
inline std::unique_ptr<ChatSession> signInSession(DevServiceProcess& service,
                                                  const QString& username) {
    return signInSession(service, service.signIn(username));
}

// Every category's and channel's place, "id@category:position", sorted.
inline QStringList placesOf(const chat::ChannelLayout& layout) {
    // A category c1 at 0 gives "c1@:0", a channel x in it at 2 gives "x@c1:2", and a channel
    // without a category has nothing between "@" and ":". Sorting makes two layouts compare equal
    // whatever order their lists are in.
    QStringList places;
    for (const core::CategoryPlacement& category : layout.categories)
        places << QStringLiteral("%1@:%2").arg(category.id).arg(category.position);
    for (const core::ChannelPlacement& channel : layout.channels)
        places << QStringLiteral("%1@%2:%3")
                      .arg(channel.id, channel.categoryId.value_or(QString()))
                      .arg(channel.position);
    places.sort();
    return places;
}

} // namespace parlevo::test
