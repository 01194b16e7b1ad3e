/*
 * Holds the connection status, the latency and who is typing, and signals only when a value really
 * changes. Typing lists are kept per key and dropped once empty, so a key in the hash means that
 * someone is typing there.
 */
#include "client/core/hub/RealtimeStore.h"

#include <QVariantMap>

#include <utility>

namespace parlevo::core {

RealtimeStore::RealtimeStore(QObject* parent)
    : QObject(parent) {}

QVariant RealtimeStore::latencyValue() const {
    return m_latencyMs ? QVariant(*m_latencyMs) : QVariant();
}

QVariantList RealtimeStore::typingIn(const QString& key) const {
    QVariantList entries;
    for (const TypingEntry& entry : m_typing.value(key))
        entries.append(QVariantMap{{QStringLiteral("userId"), entry.userId},
                                   {QStringLiteral("username"), entry.username},
                                   {QStringLiteral("displayName"), entry.displayName}});
    return entries;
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

void RealtimeStore::setTyping(const QString& key, const TypingEntry& entry) {
    // Creates the list for a new key. It cannot stay empty, because the early return below needs a
    // last entry.
    QList<TypingEntry>& entries = m_typing[key];
    if (!entries.isEmpty() && entries.constLast() == entry)
        return;
    // Removing before appending keeps one entry per user and the newest last: A, B followed by A
    // gives B, A.
    entries.removeIf([&entry](const TypingEntry& e) { return e.userId == entry.userId; });
    entries.append(entry);
    emit typingChanged(key);
}

void RealtimeStore::clearTyping(const QString& key, const QString& userId) {
    const auto it = m_typing.find(key);
    if (it == m_typing.end())
        return;
    if (it->removeIf([&userId](const TypingEntry& e) { return e.userId == userId; }) == 0)
        return;
    if (it->isEmpty())
        m_typing.erase(it);
    // The iterator may be gone after the erase, so the signal uses the key.
    emit typingChanged(key);
}

void RealtimeStore::reset() {
    setStatus(HubConnectionStatus::Disconnected);
    setLatency(std::nullopt);
    // The hash is emptied before any signal goes out: a slot that reads typing() finds nobody, and
    // one that sets typing again cannot disturb this loop.
    const QHash<QString, QList<TypingEntry>> cleared = std::exchange(m_typing, {});
    for (auto it = cleared.cbegin(); it != cleared.cend(); ++it)
        emit typingChanged(it.key());
}

} // namespace parlevo::core
