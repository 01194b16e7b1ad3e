#pragma once

#include "client/core/api/ApiError.h"
#include "client/core/api/ApiRequest.h"
#include "client/core/api/AuthResponse.h"
#include "client/core/async/SingleFlight.h"
#include "client/core/records/RecordFields.h"

#include <QJsonValue>
#include <QList>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QNetworkAccessManager;

namespace parlevo::core {

class LogoutSequence;
class HubControl;
class StoredSession;
class SessionStore;

// The REST client: the request path `api` with its request stage (bearer
// token, refreshed ahead of expiry) and response stage (one refresh and retry
// on 401, forced sign-out, the platform-wide restriction), the single-flight
// token refresh and the background path that never signs out.
class ApiClient {
public:
    ApiClient(QUrl serviceOrigin, QNetworkAccessManager& network, StoredSession& storage,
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
    void setRealtime(HubControl* realtime) { m_realtime = realtime; }

    QUrl restBase() const { return m_restBase; }
    QUrl hubUrl() const { return m_hubUrl; }

    // The `api` path: the parsed body, or throws ApiError (SessionEnded when
    // the failure ended the session).
    QCoro::Task<QJsonValue> send(ApiRequest request);
    // The same, for operations whose answer carries nothing to read.
    QCoro::Task<> sendWithoutResult(ApiRequest request);

    // The `api` path with the answer read by `read`, a function from the body
    // to an optional value: the value, or ApiError::invalidResponse() when
    // the answer does not read.
    template <typename Read>
    auto sendAndRead(ApiRequest request, Read read)
        -> QCoro::Task<typename std::invoke_result_t<Read, const QJsonValue&>::value_type>;
    // The answer read as one record by its fromJson.
    template <typename Record>
    QCoro::Task<Record> sendForRecord(ApiRequest request);
    // The answer read as a list of records: an answer that is not a list
    // fails, malformed elements are skipped (recordsFromJson).
    template <typename Record>
    QCoro::Task<QList<Record>> sendForList(ApiRequest request);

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
    StoredSession& m_storage;
    SessionStore& m_session;
    LogoutSequence& m_logoutSequence;
    HubControl* m_realtime = nullptr;
    QUrl m_restBase;
    QUrl m_hubUrl;
    SingleFlight<std::optional<AuthResponse>> m_refresh;
    SingleFlight<void> m_signOut;
    bool m_restartRealtimeAfterRefresh = false;
    std::shared_ptr<Lifetime> m_lifetime = std::make_shared<Lifetime>();
};

template <typename Read>
auto ApiClient::sendAndRead(ApiRequest request, Read read)
    -> QCoro::Task<typename std::invoke_result_t<Read, const QJsonValue&>::value_type> {
    const QJsonValue body = co_await send(std::move(request));
    auto value = read(body);
    if (!value)
        throw ApiError::invalidResponse();
    co_return std::move(*value);
}

template <typename Record>
QCoro::Task<Record> ApiClient::sendForRecord(ApiRequest request) {
    return sendAndRead(std::move(request),
                       [](const QJsonValue& body) { return Record::fromJson(body); });
}

template <typename Record>
QCoro::Task<QList<Record>> ApiClient::sendForList(ApiRequest request) {
    return sendAndRead(std::move(request),
                       [](const QJsonValue& body) -> std::optional<QList<Record>> {
                           if (!body.isArray())
                               return std::nullopt;
                           return recordsFromJson<Record>(body);
                       });
}

// The service's Turkish or English wording for an account restricted across
// the whole platform.
bool isPlatformWideRestriction(int status, const QByteArray& body);

} // namespace parlevo::core
