#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace parlevo::core {

// The one persisted preferences record ("parlevo-settings"): JSON with
// `state` and `version` 0, written atomically so that a crash mid-write
// leaves the previous record intact.
class SettingsFile {
public:
    static constexpr int kVersion = 0;

    explicit SettingsFile(QString filePath);
    // parlevo-settings.json in the user's config folder.
    static QString defaultPath();

    QString filePath() const { return m_filePath; }
    QString backupPath() const { return m_filePath + QStringLiteral(".unreadable"); }

    // The stored `state`, or none when there is nothing usable: absent,
    // unparsable (a copy is kept beside it first) or of another version.
    std::optional<QJsonObject> load() const;
    bool save(const QJsonObject& state) const;

private:
    QString m_filePath;
};

} // namespace parlevo::core
