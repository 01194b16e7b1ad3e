#pragma once

#include <QObject>
#include <QSet>

#include <functional>
#include <utility>

namespace parlevo::core {

// Folds a burst into one piece of work: the keys added during one
// event-loop turn reach the flush callback once, as a set, on a later turn.
// Keys added while the callback runs wait for the turn after. Destroying
// the coalescer drops what it holds and cancels the flush, so a member of an
// object that dies with keys pending never calls back into it.
template <typename Key>
class TurnCoalescer {
public:
    using Flush = std::function<void(const QSet<Key>& keys)>;

    explicit TurnCoalescer(Flush flush)
        : m_flush(std::move(flush)) {}
    TurnCoalescer(const TurnCoalescer&) = delete;
    TurnCoalescer& operator=(const TurnCoalescer&) = delete;

    void add(const Key& key) {
        m_pending.insert(key);
        if (std::exchange(m_scheduled, true))
            return;
        // Queued calls to a context die with it, and the context dies with
        // this coalescer.
        QMetaObject::invokeMethod(
            &m_turn, [this] { flush(); }, Qt::QueuedConnection);
    }

    bool isPending() const { return m_scheduled; }

private:
    void flush() {
        m_scheduled = false;
        const QSet<Key> keys = std::exchange(m_pending, {});
        // A copy: the callback may destroy this coalescer, and with it m_flush.
        const Flush flush = m_flush;
        flush(keys);
    }

    Flush m_flush;
    QSet<Key> m_pending;
    bool m_scheduled = false;
    QObject m_turn;
};

} // namespace parlevo::core
