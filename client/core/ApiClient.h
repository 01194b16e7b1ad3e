#pragma once

#include "client/core/ApiRequest.h"
#include "client/core/AuthResponse.h"
#include "client/core/SingleFlight.h"

#include <QJsonValue>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace parlevo::core {

class LogoutSequence;
class RealtimeControl;
class SessionStorage;
class SessionStore;

// The REST client: the request path `api` with its request stage (bearer
// token, refreshed ahead of expiry) and response stage (one refresh and retry
// on 401, forced sign-out, the platform-wide restriction), the single-flight
// token refresh and the background path that never signs out.
class ApiClient {
public:
    ApiClient(QUrl serviceOrigin, QNetworkAccessManager& network, SessionStorage& storage,
              SessionStore& session, LogoutSequence& logoutSequence);
    // Closes the client: see close().
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    // Requests still on the wire fail at once with "client.closed" and later
    // ones are refused, so that callers finish instead of waiting for replies
    // that will never come. The waiters resume inside this call and reach
    // nothing of the client from there on.
    void close();

    // The hub, once it exists; null until then.
    void setRealtime(RealtimeControl* realtime) { m_realtime = realtime; }

    QUrl restBase() const { return m_restBase; }
    QUrl hubUrl() const { return m_hubUrl; }

    // The `api` path: the parsed body, or throws ApiError (SessionEnded when
    // the failure ended the session).
    QCoro::Task<QJsonValue> send(ApiRequest request);
    // The same, for operations whose answer carries nothing to read.
    QCoro::Task<> sendWithoutResult(ApiRequest request);

    QCoro::Task<std::optional<QString>> getValidAccessToken(bool forceRefresh = false,
                                                            int minValiditySeconds = 60,
                                                            bool restartRealtime = false);
    QCoro::Task<std::optional<AuthResponse>> refreshSession(bool restartRealtime = false);

    // The background path: no sign-out, no platform-wide rule. None when no
    // token could be had; otherwise the response as it came.
    QCoro::Task<std::optional<HttpResponse>> fetchWithAuth(ApiRequest request,
                                                           int minValiditySeconds = 60,
                                                           bool retryUnauthorized = true,
                                                           bool restartRealtimeOnRefresh = true);

    // Stops the hub, clears the stored session and restarts the signed-in
    // state at the login screen; then throws SessionEnded, never returning.
    QCoro::Task<> signOutAndReload();

    // Parses a successful body: JSON when it is JSON, the text otherwise,
    // null when empty.
    static QJsonValue parseBody(const QByteArray& body);

private:
    struct PendingReply;
    // What the requests in flight share with the client; they keep it, so
    // they can tell that the client is gone without touching it.
    struct Lifetime {
        bool closed = false;
        std::vector<std::shared_ptr<PendingReply>> inFlight;
    };

    QCoro::Task<HttpResponse> transmit(ApiRequest request, std::optional<QString> token);
    QCoro::Task<std::optional<AuthResponse>> performRefresh();
    QCoro::Task<> endSession();

    QNetworkAccessManager& m_network;
    SessionStorage& m_storage;
    SessionStore& m_session;
    LogoutSequence& m_logoutSequence;
    RealtimeControl* m_realtime = nullptr;
    QUrl m_restBase;
    QUrl m_hubUrl;
    SingleFlight<std::optional<AuthResponse>> m_refresh;
    SingleFlight<void> m_signOut;
    bool m_restartRealtimeAfterRefresh = false;
    std::shared_ptr<Lifetime> m_lifetime = std::make_shared<Lifetime>();
};

// The service's Turkish or English wording for an account restricted across
// the whole platform.
bool isPlatformWideRestriction(int status, const QByteArray& body);

} // namespace parlevo::core
