/*
 * Trades a one-time code for a session, then opens the invite that came with it. The invite waits
 * until the session store has the new session, and a failed exchange skips it and goes to the
 * failure reporter instead.
 */
#include "client/core/session/HandoffExchange.h"

#include "client/core/api/ApiError.h"
#include "client/core/api/AuthApi.h"
#include "client/core/session/SessionStore.h"

namespace parlevo::core {

HandoffExchange::HandoffExchange(AuthApi& authApi, SessionStore& session, InviteOpener openInvite,
                                 FailureReporter reportFailure)
    : m_authApi(authApi)
    , m_session(session)
    , m_openInvite(std::move(openInvite))
    , m_reportFailure(std::move(reportFailure)) {}

QCoro::Task<> HandoffExchange::take(QString code, std::optional<QString> inviteCode) {
    code = code.trimmed();
    if (code.isEmpty() || m_takenCodes.contains(code))
        co_return;
    // Claimed before the await, so a second call with the same code returns early while the first
    // is still running.
    m_takenCodes.insert(code);
    std::optional<ApiError> failure;
    try {
        const AuthResponse response = co_await m_authApi.exchangeHandoff(code);
        m_session.setAuth(response);
    } catch (const ApiError& error) {
        failure = error;
    } catch (const SessionEnded&) {
        // The exchange ended the session it ran in (a refused token, an
        // account restricted everywhere): it did not sign in either.
        failure = ApiError::local(QStringLiteral("client.session_ended"));
    }
    if (failure) {
        // Released before the reporter runs, so a retry started from there is not turned away as
        // already taken.
        m_takenCodes.remove(code);
        if (m_reportFailure)
            m_reportFailure(*failure);
        co_return;
    }
    if (inviteCode && !inviteCode->trimmed().isEmpty() && m_openInvite)
        m_openInvite(inviteCode->trimmed());
}

} // namespace parlevo::core
