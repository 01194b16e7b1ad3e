/*
 * Wires the client's storage, session, API client and hub client together so that a test can sign
 * in with a service account and watch hub events. The API client is built on the storages and the
 * session, the hub client on the API client, and the constructor then hands the hub back to the
 * API client. signIn() fills both the session and the stored credentials, and received() searches
 * what the event spy has gathered. succeeds() and run() reduce a coroutine to whether it worked.
 */
#pragma once

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/AuthResponse.h"
#include "client/core/hub/HubClient.h"
#include "client/core/hub/RealtimeStore.h"
#include "client/core/session/FileCredentialStore.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"
#include "client/core/session/WindowSessionStorage.h"
#include "tests/client/core/DevServiceProcess.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

namespace parlevo::test {

// The client's core services and its hub client, signed in to a service.
struct HubHarness {
    // The order of the members matters: later ones take references to earlier ones and are
    // destroyed before them. The folder comes first, so it is removed only after the storage that
    // writes into it is gone.
    QTemporaryDir folder;
    QNetworkAccessManager network;
    core::StoredSession storage{std::make_unique<core::FileCredentialStore>(
        folder.filePath(QStringLiteral("credentials/session.json")))};
    core::WindowSessionStorage windowStorage;
    core::LogoutSequence logoutSequence;
    core::SessionStore session{storage, windowStorage, logoutSequence};
    core::ApiClient api;
    core::RealtimeStore store;
    core::HubClient hub;
    QSignalSpy events{&hub, &core::HubClient::eventReceived};

    HubHarness(const QUrl& origin, core::HubClient::Options options = {})
        : api(origin, network, storage, session, logoutSequence)
        , hub(api, network, storage, store, std::move(options)) {
        // The two clients need each other, so this half of the link can be made only when both
        // exist.
        api.setRealtime(&hub);
    }

    // A null token means the account's own. An empty string that is not null is used as given, so
    // a test can sign in with a blank token.
    void signIn(const DevServiceProcess::Account& account, QString accessToken = {},
                QString refreshToken = {}) {
        const QJsonObject auth{{QStringLiteral("user"), account.user},
                               {QStringLiteral("accessToken"),
                                accessToken.isNull() ? account.accessToken : accessToken},
                               {QStringLiteral("refreshToken"),
                                refreshToken.isNull() ? account.refreshToken : refreshToken}};
        // The account's user must read as a valid answer, so check the result of a sign-up before
        // passing it here.
        session.setAuth(*core::AuthResponse::fromJson(auth));
        storage.save(auth.value(QStringLiteral("accessToken")).toString(),
                     auth.value(QStringLiteral("refreshToken")).toString(),
                     QString::fromUtf8(QJsonDocument(account.user).toJson(QJsonDocument::Compact)));
    }

    // Whether a NewMessage-like event with this name and id has arrived.
    bool received(const QString& name, const QString& id) const {
        // The spy holds the event name first and its argument array second. Only the first
        // argument's id is compared, and one without an id reads as an empty string.
        for (const QList<QVariant>& event : events)
            if (event.at(0).toString() == name &&
                event.at(1).toJsonArray().at(0).toObject().value(QStringLiteral("id")).toString() ==
                    id)
                return true;
        return false;
    }
};

// Only an ApiError turns into false. Any other exception carries on to whoever waits for the task.
inline QCoro::Task<bool> succeeds(QCoro::Task<> task) {
    try {
        co_await std::move(task);
        co_return true;
    } catch (const core::ApiError&) {
        co_return false;
    }
}

// Runs the operation to its end on a nested event loop; false when it failed.
inline bool run(QCoro::Task<> task) {
    return QCoro::waitFor(succeeds(std::move(task)));
}

} // namespace parlevo::test
