#pragma once

#include "client/core/ToastStore.h"
#include "client/core/api/ApiError.h"
#include "client/core/i18n/Localizer.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::chat {

// How a failed request is told: logged as `what`, then shown as an error
// toast with the service's text for its error code (when `serviceText`) or
// else the fixed text of `failureKey`. The toasts and the localizer live as
// long as the application, so a request may end after its screen closed.
struct RequestFeedback {
    core::ToastStore& toasts;
    const core::Localizer& localizer;
    const char* what;
    QString failureKey;
    bool serviceText = true;

    void showFailure(const core::ApiError& error) const;
};

// Runs a request whose answer nothing reads: false when it failed (and was
// shown) or the session ended.
QCoro::Task<bool> awaitWrite(QCoro::Task<> request, RequestFeedback feedback);

// The request's answer; none when it failed (and was shown) or the session
// ended.
template <typename T>
QCoro::Task<std::optional<T>> awaitAnswer(QCoro::Task<T> request, RequestFeedback feedback) {
    try {
        T answer = co_await request;
        co_return answer;
    } catch (const core::ApiError& error) {
        feedback.showFailure(error);
    } catch (const core::SessionEnded&) {
    }
    co_return std::nullopt;
}

} // namespace parlevo::chat
