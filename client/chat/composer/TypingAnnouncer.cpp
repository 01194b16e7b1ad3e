/*
 * Throttles typing announcements: a non-empty change while connected calls the announce callback
 * unless the last one went out less than 2000 ms ago, and reset() lets the next change announce at
 * once.
 */
#include "client/chat/composer/TypingAnnouncer.h"

#include <chrono>

namespace parlevo::chat {

TypingAnnouncer::TypingAnnouncer(std::function<void()> announce, std::function<bool()> isConnected,
                                 Clock clock)
    : m_announce(std::move(announce))
    , m_isConnected(std::move(isConnected))
    , m_clock(std::move(clock)) {}

void TypingAnnouncer::textChanged(const QString& text) {
    if (text.isEmpty() || !m_isConnected())
        return;
    const qint64 now = m_clock();
    if (m_lastAt && now - *m_lastAt < kIntervalMs)
        return;
    // Set before the callback, so a change made inside it is already throttled.
    m_lastAt = now;
    m_announce();
}

void TypingAnnouncer::reset() {
    m_lastAt.reset();
}

qint64 TypingAnnouncer::steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace parlevo::chat
