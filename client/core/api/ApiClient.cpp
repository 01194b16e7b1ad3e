#include "client/core/api/ApiClient.h"

#include "client/core/Logging.h"
#include "client/core/api/ApiError.h"
#include "client/core/async/CancelSignal.h"
#include "client/core/hub/HubControl.h"
#include "client/core/session/LogoutSequence.h"
#include "client/core/session/SessionStore.h"
#include "client/core/session/StoredSession.h"
#include "client/core/session/TokenExpiry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <coroutine>

namespace parlevo::core {
namespace {

constexpr int kApiMinValiditySeconds = 45;
const QByteArray kAccept = QByteArrayLiteral("application/json, text/plain, */*");

bool isRefreshPath(const QString& path) {
    return path.contains(u"/auth/refresh");
}

const QString kClosed = QStringLiteral("client.closed");

// Deletes the reply on a later turn, unless its manager has deleted it already.
class ReplyHolder {
public:
    explicit ReplyHolder(QNetworkReply* reply)
        : m_reply(reply) {}
    ReplyHolder(const ReplyHolder&) = delete;
    ReplyHolder& operator=(const ReplyHolder&) = delete;
    ~ReplyHolder() {
        if (m_reply)
            m_reply->deleteLater();
    }
    QNetworkReply* get() const { return m_reply.data(); }
    QNetworkReply* operator->() const { return m_reply.data(); }

private:
    QPointer<QNetworkReply> m_reply;
};

// The session in storage as a refresh answer: what a refresh that was
// overtaken hands its callers instead of its own tokens.
std::optional<AuthResponse> storedSession(const StoredSession& storage) {
    return AuthResponse::fromJson(QJsonObject{
        {QStringLiteral("user"), QJsonDocument::fromJson(storage.userText().toUtf8()).object()},
        {QStringLiteral("accessToken"), storage.accessToken()},
        {QStringLiteral("refreshToken"), storage.refreshToken()},
    });
}

QByteArray serialiseBody(const QJsonValue& body) {
    if (body.isObject())
        return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    // A bare value: written inside an array, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

// A reply that a request waits on. The reply's signal resumes the waiter on a
// later turn of the event loop, never inside the reply's own signal; a client
// that goes away resumes it at once. Whichever comes first wins.
struct ApiClient::PendingReply {
    std::coroutine_handle<> waiter;
    bool resumed = false;

    void resume() {
        if (resumed || !waiter)
            return;
        resumed = true;
        waiter.resume();
    }

    // Holds a plain pointer: GCC 12 may await a copy of the awaiter.
    struct Awaiter {
        PendingReply* pending;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const noexcept {
            pending->waiter = handle;
        }
        void await_resume() const noexcept {}
    };
};

bool isPlatformWideRestriction(int status, const QByteArray& body) {
    if (status != 403)
        return false;
    const QJsonValue message = QJsonDocument::fromJson(body).object().value(u"message");
    if (!message.isString())
        return false;
    const QString text = message.toString();
    return text.contains(u"platform genelinde") || text.contains(u"platform-wide");
}

ApiClient::ApiClient(QUrl serviceOrigin, QNetworkAccessManager& network, StoredSession& storage,
                     SessionStore& session, LogoutSequence& logoutSequence)
    : m_network(network)
    , m_storage(storage)
    , m_session(session)
    , m_logoutSequence(logoutSequence) {
    QString origin = serviceOrigin.toString(QUrl::FullyEncoded);
    while (origin.endsWith(u'/'))
        origin.chop(1);
    m_restBase = QUrl(origin + QStringLiteral("/api"));
    m_hubUrl = QUrl(origin + QStringLiteral("/hubs/chat"));
}

ApiClient::~ApiClient() {
    close();
}

void ApiClient::close() {
    // The waiters resume inside this loop and see the client closed: they
    // fail their request without reaching back into it, and whatever their
    // callers start from there is refused the same way.
    m_lifetime->closed = true;
    const std::vector<std::shared_ptr<PendingReply>> waiting =
        std::exchange(m_lifetime->inFlight, {});
    for (const std::shared_ptr<PendingReply>& pending : waiting)
        pending->resume();
}

QJsonValue ApiClient::parseBody(const QByteArray& body) {
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QString::fromUtf8(body));
    if (document.isArray())
        return document.array();
    return document.object();
}

QCoro::Task<HttpResponse> ApiClient::transmit(ApiRequest request, std::optional<QString> token) {
    const std::shared_ptr<Lifetime> lifetime = m_lifetime;
    if (lifetime->closed)
        throw ApiError::local(kClosed);
    QNetworkRequest networkRequest(buildUrl(m_restBase, request));
    networkRequest.setRawHeader("Accept", kAccept);
    if (token)
        networkRequest.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    QByteArray payload;
    if (request.body) {
        networkRequest.setRawHeader("Content-Type", "application/json");
        payload = serialiseBody(*request.body);
    }
    // No cookies, no time-out: a request waits as long as the platform lets it.
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                QNetworkRequest::Manual);
    networkRequest.setTransferTimeout(0);
    // The bearer token must never follow a redirect to another origin.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::SameOriginRedirectPolicy);

    const ReplyHolder reply(m_network.sendCustomRequest(networkRequest, request.method, payload));
    if (request.cancel) {
        if (request.cancel->isCancelled())
            reply->abort();
        else
            QObject::connect(request.cancel, &CancelSignal::cancelled, reply.get(),
                             &QNetworkReply::abort);
    }
    if (!reply->isFinished()) {
        const auto pending = std::make_shared<PendingReply>();
        QObject::connect(
            reply.get(), &QNetworkReply::finished, reply.get(), [pending] { pending->resume(); },
            Qt::QueuedConnection);
        lifetime->inFlight.push_back(pending);
        const PendingReply::Awaiter awaiter{pending.get()};
        co_await awaiter;
        std::erase(lifetime->inFlight, pending);
        if (lifetime->closed) {
            if (reply.get())
                reply->abort();
            throw ApiError::local(kClosed);
        }
    }
    // Gone with its manager: no answer will come.
    if (!reply.get())
        throw ApiError::network();
    if (request.cancel && request.cancel->isCancelled())
        throw ApiError::local(QStringLiteral("client.cancelled"));

    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        response.status = status.toInt();
    response.body = reply->readAll();
    co_return response;
}

QCoro::Task<QJsonValue> ApiClient::send(ApiRequest request) {
    if (request.path.isNull())
        throw ApiError::local(QStringLiteral("client.identifier_invalid"));
    const std::optional<QString> token =
        co_await getValidAccessToken(false, kApiMinValiditySeconds);
    HttpResponse response = co_await transmit(request, token);

    if (response.status == 401 && !isRefreshPath(request.path)) {
        const std::optional<AuthResponse> refreshed = co_await refreshSession(true);
        if (!refreshed)
            co_await signOutAndReload();
        response = co_await transmit(request, refreshed->accessToken);
    }
    if (response.isSuccess())
        co_return parseBody(response.body);
    if (response.isNetworkError())
        throw ApiError::network();
    if (isPlatformWideRestriction(*response.status, response.body))
        co_await signOutAndReload();
    throw ApiError::fromResponse(*response.status, response.body);
}

QCoro::Task<> ApiClient::sendWithoutResult(ApiRequest request) {
    co_await send(std::move(request));
}

QCoro::Task<std::optional<QString>>
ApiClient::getValidAccessToken(bool forceRefresh, int minValiditySeconds, bool restartRealtime) {
    const QString token = m_storage.accessToken();
    if (token.isEmpty())
        co_return std::nullopt;
    if (!forceRefresh &&
        !isExpiringWithin(token, minValiditySeconds, QDateTime::currentSecsSinceEpoch()))
        co_return token;
    const std::optional<AuthResponse> refreshed = co_await refreshSession(restartRealtime);
    if (!refreshed)
        co_return std::nullopt;
    co_return refreshed->accessToken;
}

QCoro::Task<std::optional<AuthResponse>> ApiClient::refreshSession(bool restartRealtime) {
    if (m_storage.refreshToken().isEmpty())
        co_return std::nullopt;
    if (restartRealtime)
        m_restartRealtimeAfterRefresh = true;
    co_return co_await m_refresh.share([this] { return performRefresh(); });
}

QCoro::Task<std::optional<AuthResponse>> ApiClient::performRefresh() {
    const std::shared_ptr<Lifetime> lifetime = m_lifetime;
    ApiRequest request{"POST", QStringLiteral("/auth/refresh")};
    request.withBody(QJsonObject{{QStringLiteral("token"), m_storage.refreshToken()}});
    const quint64 generation = m_storage.generation();

    std::optional<AuthResponse> auth;
    try {
        const HttpResponse response = co_await transmit(request, std::nullopt);
        if (response.isSuccess())
            auth = AuthResponse::fromJson(parseBody(response.body));
    } catch (const ApiError&) {
        // The client closed underneath: nothing of it may be touched now.
        if (lifetime->closed)
            throw;
    }
    if (m_storage.generation() != generation) {
        // Signed out, or another session stored (a hand-off), while the
        // refresh ran: its tokens belong to the session before and must not
        // overwrite what came since. Its callers go on with the session as it
        // is now; signed out, they have none.
        m_restartRealtimeAfterRefresh = false;
        co_return storedSession(m_storage);
    }
    if (!auth) {
        m_restartRealtimeAfterRefresh = false;
        qCInfo(lcApi) << "[app] The session could not be refreshed";
        co_return std::nullopt;
    }
    m_session.persistSession(*auth);
    const bool restart = std::exchange(m_restartRealtimeAfterRefresh, false);
    if (restart && m_realtime) {
        try {
            co_await m_realtime->restartSignalR(auth->accessToken);
        } catch (const SessionEnded&) {
        } catch (const ApiError& error) {
            // The hub shows its own state; the refresh itself succeeded.
            qCInfo(lcApi) << "[app] hub restart after a refresh failed:" << error.code;
        }
    }
    co_return auth;
}

QCoro::Task<std::optional<HttpResponse>> ApiClient::fetchWithAuth(ApiRequest request,
                                                                  int minValiditySeconds,
                                                                  bool retryUnauthorized,
                                                                  bool restartRealtimeOnRefresh) {
    const std::optional<QString> token = co_await getValidAccessToken(false, minValiditySeconds);
    if (!token)
        co_return std::nullopt;
    HttpResponse response = co_await transmit(request, token);
    if (!retryUnauthorized || response.status != 401)
        co_return response;
    const std::optional<QString> fresh =
        co_await getValidAccessToken(true, 0, restartRealtimeOnRefresh);
    if (!fresh)
        co_return response;
    co_return co_await transmit(request, fresh);
}

QCoro::Task<> ApiClient::signOutAndReload() {
    co_await m_signOut.share([this] { return endSession(); });
    throw SessionEnded{};
}

QCoro::Task<> ApiClient::endSession() {
    const std::shared_ptr<Lifetime> lifetime = m_lifetime;
    qCInfo(lcApi) << "[app] Signing out: the session can no longer be used";
    if (m_realtime) {
        try {
            co_await m_realtime->stopSignalR();
        } catch (const SessionEnded&) {
        } catch (const ApiError& error) {
            // Signing out goes on: the connection dies with the session anyway.
            qCInfo(lcApi) << "[app] hub stop failed while signing out:" << error.code;
        }
    }
    if (lifetime->closed)
        co_return;
    m_session.clearStoredSession();
    co_await m_storage.flush();
    if (lifetime->closed)
        co_return;
    co_await m_logoutSequence.restart();
}

} // namespace parlevo::core
