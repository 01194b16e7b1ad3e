#pragma once

#include "client/core/ApiError.h"

#include <QJsonValue>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::test {

// How an operation ended, captured so that tests can compare it.
struct TaskOutcome {
    enum Kind { Value, Failed, Ended };
    Kind kind = Value;
    QJsonValue value;
    std::optional<core::ApiError> error;
};

inline QCoro::Task<TaskOutcome> capture(QCoro::Task<QJsonValue> task) {
    try {
        QJsonValue value = co_await task;
        co_return TaskOutcome{TaskOutcome::Value, value, std::nullopt};
    } catch (const core::ApiError& error) {
        co_return TaskOutcome{TaskOutcome::Failed, {}, error};
    } catch (const core::SessionEnded&) {
        co_return TaskOutcome{TaskOutcome::Ended, {}, std::nullopt};
    }
}

// Runs the operation to its end on a nested event loop.
inline TaskOutcome outcomeOf(QCoro::Task<QJsonValue> task) {
    return QCoro::waitFor(capture(std::move(task)));
}

} // namespace parlevo::test
