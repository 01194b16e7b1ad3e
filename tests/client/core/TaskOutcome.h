#pragma once

#include "client/core/api/ApiError.h"

#include <qcoro/qcorotask.h>

#include <any>
#include <optional>
#include <type_traits>

namespace parlevo::test {

// How an operation ended, captured so that tests can compare it.
struct TaskOutcome {
    enum Kind { Value, Failed, Ended };
    Kind kind = Value;
    // What the operation gave; empty for one that gives nothing.
    std::any value;
    std::optional<core::ApiError> error;

    // The value as the operation's result type; null when it is not one.
    template <typename T>
    const T* valueAs() const {
        return std::any_cast<T>(&value);
    }
};

template <typename T>
QCoro::Task<TaskOutcome> capture(QCoro::Task<T> task) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            co_return TaskOutcome{TaskOutcome::Value, {}, std::nullopt};
        } else {
            T value = co_await task;
            co_return TaskOutcome{TaskOutcome::Value, std::move(value), std::nullopt};
        }
    } catch (const core::ApiError& error) {
        co_return TaskOutcome{TaskOutcome::Failed, {}, error};
    } catch (const core::SessionEnded&) {
        co_return TaskOutcome{TaskOutcome::Ended, {}, std::nullopt};
    }
}

// Runs the operation to its end on a nested event loop.
template <typename T>
TaskOutcome outcomeOf(QCoro::Task<T> task) {
    return QCoro::waitFor(capture(std::move(task)));
}

} // namespace parlevo::test
