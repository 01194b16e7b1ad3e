#pragma once

#include <QLoggingCategory>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

// The logging category functions that Q_DECLARE_LOGGING_CATEGORY declares.
using LoggingCategory = const QLoggingCategory& (*)();

// Runs an operation that nobody waits for. Its failure is written to the
// given category with `what` (tag first, as every line) as the subject; an operation that must
// show its failure reports it itself before it ends. A session that ended
// mid-flight is not a failure and stays quiet.
void fireAndForget(QCoro::Task<> task, LoggingCategory category, const char* what);

template <typename T>
QCoro::Task<> discardAnswer(QCoro::Task<T> task) {
    co_await std::move(task);
}

// The same for an operation whose answer nobody needs: the caller learns
// the outcome from the signals it emits.
template <typename T>
void fireAndForget(QCoro::Task<T> task, LoggingCategory category, const char* what) {
    fireAndForget(discardAnswer(std::move(task)), category, what);
}

} // namespace parlevo::core
