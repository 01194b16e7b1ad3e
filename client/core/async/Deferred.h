#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace parlevo::core {

// A result that an event handler delivers later to whoever awaits it. Waiters
// resume on a later turn of the event loop, never inside the handler that
// settled it, so they may tear down the object whose signal settled it.
template <typename T>
class Deferred {
public:
    Deferred()
        : m_state(std::make_shared<State>()) {}

    bool settled() const { return m_state->done; }

    template <typename... Value>
    void resolve(Value&&... value) {
        if (m_state->done)
            return;
        if constexpr (std::is_void_v<T>)
            m_state->value.emplace();
        else
            m_state->value.emplace(std::forward<Value>(value)...);
        finish();
    }

    template <typename Error>
    void reject(Error error) {
        if (m_state->done)
            return;
        m_state->error = std::make_exception_ptr(std::move(error));
        finish();
    }

    // The task holds the state, so it outlives whoever settles it.
    QCoro::Task<T> wait() const { return waitOn(m_state); }

private:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct State {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };
    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    void finish() {
        m_state->done = true;
        for (const std::coroutine_handle<> waiter : std::exchange(m_state->waiters, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    static QCoro::Task<T> waitOn(std::shared_ptr<State> state) {
        if (!state->done) {
            Awaiter awaiter{state.get()};
            co_await awaiter;
        }
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) {
            T result = *state->value;
            co_return result;
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace parlevo::core
