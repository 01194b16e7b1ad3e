#pragma once

#include "client/core/api/ApiError.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

// A request's answer or its failure, so that requests started together are
// all awaited whatever becomes of the first.
template <typename T>
struct Fetched {
    std::optional<T> value;
    std::optional<ApiError> error;
    bool sessionEnded = false;
};

template <typename T>
QCoro::Task<Fetched<T>> fetch(QCoro::Task<T> request) {
    Fetched<T> fetched;
    try {
        fetched.value = co_await std::move(request);
    } catch (const ApiError& error) {
        fetched.error = error;
    } catch (const SessionEnded&) {
        fetched.sessionEnded = true;
    }
    co_return fetched;
}

} // namespace parlevo::core
