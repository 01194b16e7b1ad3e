#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace parlevo::chat {

// Tells the others that the user is typing: every change that leaves the
// composer's text non-empty asks, and at most one announcement goes out per
// interval. Nothing goes out while the hub is not connected, and such a
// change does not start the interval.
class TypingAnnouncer {
public:
    // Milliseconds on a monotonic clock.
    using Clock = std::function<qint64()>;

    static constexpr qint64 kIntervalMs = 2000;

    TypingAnnouncer(std::function<void()> announce, std::function<bool()> isConnected,
                    Clock clock = steadyMilliseconds);

    void textChanged(const QString& text);
    // A new conversation or channel starts its own interval.
    void reset();

    static qint64 steadyMilliseconds();

private:
    std::function<void()> m_announce;
    std::function<bool()> m_isConnected;
    Clock m_clock;
    std::optional<qint64> m_lastAt;
};

} // namespace parlevo::chat
