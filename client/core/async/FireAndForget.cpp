#include "client/core/async/FireAndForget.h"

#include "client/core/api/ApiError.h"

#include <exception>

namespace parlevo::core {
namespace {

QCoro::Task<> runLogged(QCoro::Task<> task, LoggingCategory category, const char* what) {
    try {
        co_await std::move(task);
    } catch (const SessionEnded&) {
    } catch (const ApiError& error) {
        qCInfo(category).noquote() << what << "failed:" << error.code << error.status.value_or(0);
    } catch (const std::exception& error) {
        qCWarning(category).noquote() << what << "failed:" << error.what();
    }
}

} // namespace

void fireAndForget(QCoro::Task<> task, LoggingCategory category, const char* what) {
    // The wrapper coroutine starts eagerly and owns the task; its own frame
    // is freed when it finishes.
    runLogged(std::move(task), category, what);
}

} // namespace parlevo::core
