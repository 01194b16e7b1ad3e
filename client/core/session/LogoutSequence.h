#pragma once

#include "client/core/async/SingleFlight.h"

#include <QList>

#include <array>
#include <functional>

namespace parlevo::core {

// The ordered steps of ending the signed-in state. Features register their
// step in its stage, so the order lives here once and later stores plug in
// without touching it.
class LogoutSequence {
public:
    enum class Stage {
        LeaveVoice,
        StopHub,
        ClearStoredSession,
        ResetPresence,
        ResetStores,
        SignOut,
    };
    using Step = std::function<QCoro::Task<>()>;

    void add(Stage stage, Step step);
    // A step that completes at once, such as a store's reset().
    void addAction(Stage stage, std::function<void()> action);

    // The orderly logout: every stage in order, each step awaited; a failing
    // step does not stop the ones after it.
    QCoro::Task<> logout();

    // What a reload does to memory after a forced sign-out (the caller has
    // already stopped the hub and cleared the stored session): the voice room
    // is dropped and every store returns to its initial state, while stored
    // preferences stay.
    QCoro::Task<> restart();

private:
    QCoro::Task<> runStages(QList<Stage> stages);

    static constexpr int kStageCount = static_cast<int>(Stage::SignOut) + 1;
    std::array<QList<Step>, kStageCount> m_steps;
    SingleFlight<void> m_logout;
    SingleFlight<void> m_restart;
};

} // namespace parlevo::core
