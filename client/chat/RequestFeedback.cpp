/*
 * Gives requests one way to fail: the error is logged and shown as a toast, and the caller only
 * sees false.
 */
#include "client/chat/RequestFeedback.h"

#include "client/chat/ChatLogging.h"

namespace parlevo::chat {

void RequestFeedback::showFailure(const core::ApiError& error) const {
    qCWarning(lcChat).noquote() << "[app]" << what << "failed:" << error.code;
    toasts.error(serviceText ? localizer.getErrorMessage(error, failureKey)
                             : localizer.translate(failureKey));
}

QCoro::Task<bool> awaitWrite(QCoro::Task<> request, RequestFeedback feedback) {
    try {
        co_await request;
        co_return true;
    } catch (const core::ApiError& error) {
        feedback.showFailure(error);
    } catch (const core::SessionEnded&) {
    }
    // Both catch branches end here; a session end adds no log line or toast.
    co_return false;
}

} // namespace parlevo::chat
