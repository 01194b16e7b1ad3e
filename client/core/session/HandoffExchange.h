#pragma once

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace parlevo::core {

class ApiError;
class AuthApi;
class SessionStore;

// The desktop hand-off: a one-time code from a deep link exchanged for a
// session. Each code is taken up once per run; a failed one may be retried.
class HandoffExchange {
public:
    using InviteOpener = std::function<void(const QString& inviteCode)>;
    using FailureReporter = std::function<void(const ApiError& error)>;

    HandoffExchange(AuthApi& authApi, SessionStore& session, InviteOpener openInvite,
                    FailureReporter reportFailure);

    // Returns once the exchange (if any) has ended, and never throws: a
    // failure is reported. An empty or already taken code does nothing.
    QCoro::Task<> take(QString code, std::optional<QString> inviteCode);

private:
    AuthApi& m_authApi;
    SessionStore& m_session;
    InviteOpener m_openInvite;
    FailureReporter m_reportFailure;
    QSet<QString> m_takenCodes;
};

} // namespace parlevo::core
