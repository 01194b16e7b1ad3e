/*
 * Collects sign-out steps by stage and runs them one after another. Both public runs pass a fixed
 * list of stages to the same runner, which awaits each step before it starts the next. Within a
 * stage, steps run in the order they were registered.
 */
#include "client/core/session/LogoutSequence.h"

#include "client/core/Logging.h"

namespace parlevo::core {

void LogoutSequence::add(Stage stage, Step step) {
    m_steps[static_cast<int>(stage)].append(std::move(step));
}

namespace {

// Takes the action by value, so the coroutine owns its copy. An exception thrown by the action is
// held in the task and surfaces at the co_await in runStages.
QCoro::Task<> runAction(std::function<void()> action) {
    action();
    co_return;
}

} // namespace

void LogoutSequence::addAction(Stage stage, std::function<void()> action) {
    add(stage, [action = std::move(action)] { return runAction(action); });
}

QCoro::Task<> LogoutSequence::logout() {
    return m_logout.share([this] {
        return runStages({Stage::LeaveVoice, Stage::StopHub, Stage::ClearStoredSession,
                          Stage::ResetPresence, Stage::ResetStores, Stage::SignOut});
    });
}

QCoro::Task<> LogoutSequence::restart() {
    return m_restart.share([this] {
        return runStages({Stage::LeaveVoice, Stage::ResetStores, Stage::SignOut});
    });
}

QCoro::Task<> LogoutSequence::runStages(QList<Stage> stages) {
    for (const Stage stage : stages) {
        // Copied: a step may register further steps while it runs.
        const QList<Step> steps = m_steps[static_cast<int>(stage)];
        for (const Step& step : steps) {
            try {
                co_await step();
            } catch (const std::exception& error) {
                qCWarning(lcSession) << "[app] A sign-out step failed:" << error.what();
            }
        }
    }
}

} // namespace parlevo::core
