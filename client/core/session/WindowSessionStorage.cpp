/*
 * Keeps strings by key in a hash; a missing key reads as none, which sets it apart from a stored
 * empty string.
 */
#include "client/core/session/WindowSessionStorage.h"

namespace parlevo::core {

std::optional<QString> WindowSessionStorage::value(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void WindowSessionStorage::setValue(const QString& key, QString value) {
    m_values.insert(key, std::move(value));
}

void WindowSessionStorage::remove(const QString& key) {
    m_values.remove(key);
}

} // namespace parlevo::core
