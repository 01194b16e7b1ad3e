/*
 * Holds the live connection state, latency and typing users, and signals when one of them changes.
 * Each setter compares first and stores before it emits, so handlers read the new value and
 * repeated reports cause no extra updates. A typing key with no entries left is removed from the
 * map.
 */
#include "client/core/RealtimeStore.h"

namespace parlevo::core {

RealtimeStore::RealtimeStore(QObject* parent)
    : QObject(parent) {}

// An invalid QVariant stands for "not known", which keeps it distinct from a measured latency of
// 0.
QVariant RealtimeStore::latencyValue() const {
    return m_latencyMs ? QVariant(*m_latencyMs) : QVariant();
}

QVariantMap RealtimeStore::typingMap() const {
    QVariantMap map;
    for (auto it = m_typing.cbegin(); it != m_typing.cend(); ++it) {
        QVariantList entries;
        for (const TypingEntry& entry : it.value())
            entries.append(entry.toVariantMap());
        map.insert(it.key(), entries);
    }
    return map;
}

void RealtimeStore::setStatus(HubConnectionStatus status) {
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void RealtimeStore::setLatency(std::optional<int> latencyMs) {
    if (m_latencyMs == latencyMs)
        return;
    m_latencyMs = latencyMs;
    emit latencyMsChanged();
}

// Keeps one entry per user under a key, newest last. With [a, b], a new entry for a gives [b, a];
// sending that same entry again changes nothing and emits nothing.
void RealtimeStore::setTyping(const QString& key, const TypingEntry& entry) {
    QList<TypingEntry>& entries = m_typing[key];
    if (!entries.isEmpty() && entries.constLast() == entry)
        return;
    entries.removeIf([&entry](const TypingEntry& e) { return e.userId == entry.userId; });
    entries.append(entry);
    emit typingChanged();
}

void RealtimeStore::clearTyping(const QString& key, const QString& userId) {
    const auto it = m_typing.find(key);
    if (it == m_typing.end())
        return;
    if (it->removeIf([&userId](const TypingEntry& e) { return e.userId == userId; }) == 0)
        return;
    // Dropping the empty list keeps the key out of typingMap and lets reset rely on isEmpty.
    if (it->isEmpty())
        m_typing.erase(it);
    emit typingChanged();
}

// Goes through the setters, so a store already in its initial state emits nothing.
void RealtimeStore::reset() {
    setStatus(HubConnectionStatus::Disconnected);
    setLatency(std::nullopt);
    if (!m_typing.isEmpty()) {
        m_typing.clear();
        emit typingChanged();
    }
}

} // namespace parlevo::core
