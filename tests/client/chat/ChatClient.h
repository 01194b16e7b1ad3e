/*
 * Sets up a chat client for tests with its settings and credentials in a temporary folder, so
 * clients share no files. Construction leaves it signed out; signIn() comes next, and then
 * workspace() builds the part a test works with.
 */
#pragma once

#include "client/chat/ChatContext.h"
#include "client/chat/NavigationStore.h"
#include "client/chat/ServerStore.h"
#include "client/chat/Workspace.h"
#include "client/core/AppContext.h"
#include "client/core/api/AuthResponse.h"
#include "client/core/hub/HubClient.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace parlevo::test {

// One signed-in client: its core services and the chat stores, against a
// service at `origin`.
struct ChatClient {
    // Declared first so that it is removed last, after the chat stores and the context that use
    // its files.
    QTemporaryDir folder;
    std::unique_ptr<core::AppContext> context;
    std::unique_ptr<chat::ChatContext> chat;

    explicit ChatClient(const QUrl& origin) {
        core::AppContext::Options options;
        options.serviceOrigin = origin;
        options.settingsPath = folder.filePath(QStringLiteral("settings.json"));
        options.credentials = std::make_unique<core::FileCredentialStore>(
            folder.filePath(QStringLiteral("session.json")));
        context = std::make_unique<core::AppContext>(std::move(options));
        chat = std::make_unique<chat::ChatContext>(*context);
    }

    void signIn(const QJsonObject& user, const QString& accessToken, const QString& refreshToken) {
        const QJsonObject auth{{QStringLiteral("user"), user},
                               {QStringLiteral("accessToken"), accessToken},
                               {QStringLiteral("refreshToken"), refreshToken}};
        // Saved before setAuth(), so whatever reacts to the new session already finds these tokens
        // in storage.
        context->storedSession().save(
            accessToken, refreshToken,
            QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
        context->session().setAuth(*core::AuthResponse::fromJson(auth));
    }

    // The caller owns the result and should drop it before this client.
    std::unique_ptr<chat::Workspace> workspace() { return chat->createWorkspace(); }
};

} // namespace parlevo::test
