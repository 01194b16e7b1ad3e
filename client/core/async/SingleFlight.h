#pragma once

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace parlevo::core {

// At most one run in flight. A caller either shares the run in flight
// (share) or asks for a fresh result (request): a request during a run makes
// the run repeat once more when it ends, and every caller waiting on that
// flight gets the result of the last run, so the last request wins.
//
// The owner may go away while a flight runs; the flight then finishes on its
// own, so a factory of a short-lived owner must not reach the owner without
// checking that it still exists (hold a QPointer).
template <typename T>
class SingleFlight {
public:
    using Factory = std::function<QCoro::Task<T>()>;

    SingleFlight() = default;
    SingleFlight(const SingleFlight&) = delete;
    SingleFlight& operator=(const SingleFlight&) = delete;

    bool inFlight() const { return m_slot->flight != nullptr; }

    QCoro::Task<T> share(Factory factory) {
        if (m_slot->flight)
            return wait(m_slot->flight);
        return wait(start(std::move(factory)));
    }

    QCoro::Task<T> request(Factory factory) {
        if (m_slot->flight) {
            m_slot->flight->again = std::move(factory);
            return wait(m_slot->flight);
        }
        return wait(start(std::move(factory)));
    }

private:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct Flight {
        std::vector<std::coroutine_handle<>> waiters;
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
        Factory again;
    };

    // Where the flight in progress is kept; shared with the running flight
    // so that it never reaches into an owner that is gone.
    struct Slot {
        std::shared_ptr<Flight> flight;
    };

    // The flight may be over already when this returns (a factory that
    // completes at once), hence the returned handle.
    std::shared_ptr<Flight> start(Factory factory) {
        auto flight = std::make_shared<Flight>();
        m_slot->flight = flight;
        drive(m_slot, flight, std::move(factory));
        return flight;
    }

    static QCoro::Task<> drive(std::shared_ptr<Slot> slot, std::shared_ptr<Flight> flight,
                               Factory factory) {
        while (factory) {
            flight->value.reset();
            flight->error = nullptr;
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await factory();
                    flight->value.emplace();
                } else {
                    // Awaited on its own line: GCC 12 destroys temporaries
                    // twice when co_await sits inside an argument list.
                    T result = co_await factory();
                    flight->value.emplace(std::move(result));
                }
            } catch (...) {
                flight->error = std::current_exception();
            }
            factory = std::exchange(flight->again, Factory{});
        }
        // Clear the slot before anyone resumes, so a waiter that starts a new
        // call from its continuation gets a new flight.
        if (slot->flight == flight)
            slot->flight.reset();
        flight->done = true;
        // Resumed here, while this frame still holds the flight alive.
        const auto waiters = std::exchange(flight->waiters, {});
        for (const std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    static QCoro::Task<T> wait(std::shared_ptr<Flight> flight) {
        if (!flight->done) {
            // A named awaiter holding a plain pointer: GCC 12 mishandles
            // temporaries with owning members inside co_await.
            Awaiter awaiter{flight.get()};
            co_await awaiter;
        }
        if (flight->error)
            std::rethrow_exception(flight->error);
        if constexpr (!std::is_void_v<T>) {
            // A copy per waiter: QCoro moves from whatever lvalue is returned.
            T result = *flight->value;
            co_return result;
        }
    }

    struct Awaiter {
        Flight* flight;
        bool await_ready() const noexcept { return flight->done; }
        void await_suspend(std::coroutine_handle<> waiter) { flight->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};

} // namespace parlevo::core
