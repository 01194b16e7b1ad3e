/*
 * Sets up the client's request path, from the credential file to the HTTP client, against a local
 * test server. Members are built in declaration order and take references to earlier ones, so
 * their order must be kept: the folder precedes the store that writes into it, and the server
 * precedes the client that asks for its origin. signIn() fills the stored and the running session
 * with the same user, and authBody() gives tests a matching reply body.
 */
#pragma once

#include "client/core/api/ApiClient.h"
#include "client/core/hub/HubControl.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"
#include "client/core/session/WindowSessionStorage.h"
#include "tests/client/core/TestHttpServer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

namespace parlevo::test {

// Records what the request path asks of the hub.
class FakeRealtime final : public core::HubControl {
public:
    // A QCoro task runs as soon as it is called and this one never waits, so the token is recorded
    // when the call returns.
    QCoro::Task<> restartSignalR(QString accessToken) override {
        restartTokens.append(accessToken);
        co_return;
    }
    QCoro::Task<> stopSignalR() override {
        ++stops;
        co_return;
    }
    // In the order of the calls, so its size is also the number of restarts.
    QStringList restartTokens;
    int stops = 0;
};

// The request path over a real loopback peer, with the session kept in a file
// of a temporary folder.
struct ApiHarness {
    QTemporaryDir folder;
    TestHttpServer server;
    QNetworkAccessManager network;
    // Points into the store that storage receives. It must stay above storage: makeStore() sets it
    // while storage is being built, and declared later its nullptr initialiser would wipe that
    // value.
    core::FileCredentialStore* credentials = nullptr;
    core::StoredSession storage{makeStore(folder, credentials)};
    core::WindowSessionStorage windowStorage;
    core::LogoutSequence logoutSequence;
    core::SessionStore session{storage, windowStorage, logoutSequence};
    core::ApiClient client{server.origin(), network, storage, session, logoutSequence};
    FakeRealtime realtime;

    // realtime is built after client, so it is handed over in the body, when both exist.
    ApiHarness() { client.setRealtime(&realtime); }

    static std::unique_ptr<core::CredentialStore> makeStore(const QTemporaryDir& dir,
                                                            core::FileCredentialStore*& out) {
        auto store = std::make_unique<core::FileCredentialStore>(
            dir.filePath(QStringLiteral("credentials/session.json")));
        // Taken before the return gives the ownership away.
        out = store.get();
        return store;
    }

    // In whole seconds, not milliseconds.
    static qint64 now() { return QDateTime::currentSecsSinceEpoch(); }

    static QJsonObject userJson(const QString& id = QStringLiteral("u1")) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("username"), QStringLiteral("ada")},
                           {QStringLiteral("displayName"), QStringLiteral("Ada")},
                           {QStringLiteral("email"), QStringLiteral("ada@example.com")},
                           {QStringLiteral("status"), QStringLiteral("online")}};
    }

    static QByteArray authBody(const QString& access, const QString& refresh) {
        return QJsonDocument(QJsonObject{{QStringLiteral("user"), userJson()},
                                         {QStringLiteral("accessToken"), access},
                                         {QStringLiteral("refreshToken"), refresh}})
            .toJson(QJsonDocument::Compact);
    }

    void signIn(const QString& access, const QString& refresh = QStringLiteral("refresh-1")) {
        // storage takes the user as JSON text and session takes a parsed reply; both come from
        // userJson(), so the two agree.
        storage.save(access, refresh,
                     QString::fromUtf8(QJsonDocument(userJson()).toJson(QJsonDocument::Compact)));
        // Dereferenced without a check, which holds as long as authBody() has the fields that
        // fromJson() requires.
        session.setAuth(*core::AuthResponse::fromJson(
            QJsonDocument::fromJson(authBody(access, refresh)).object()));
    }
};

} // namespace parlevo::test
