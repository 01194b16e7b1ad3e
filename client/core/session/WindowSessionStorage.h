#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace parlevo::core {

// Per-window session storage: lives in memory with the application root, so
// it survives a restart of the signed-in state but not a process restart.
class WindowSessionStorage {
public:
    std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, QString value);
    void remove(const QString& key);

private:
    QHash<QString, QString> m_values;
};

} // namespace parlevo::core
