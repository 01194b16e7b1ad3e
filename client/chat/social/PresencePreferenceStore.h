#pragma once

#include "client/core/records/UserRecords.h"

#include <QObject>
#include <QString>

#include <optional>

namespace parlevo::chat {

// The presence the user chose, kept on this machine under
// `presencePreference` so that the next start publishes it again. A missing
// or unknown value is online. Sign-out forgets it.
class PresencePreferenceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString preference READ preferenceName NOTIFY preferenceChanged)

public:
    // The record lives in `filePath`; none keeps it in memory only.
    explicit PresencePreferenceStore(std::optional<QString> filePath, QObject* parent = nullptr);
    // presence.json in the user's config folder.
    static QString defaultPath();

    core::PresenceStatus preference() const { return m_preference; }
    QString preferenceName() const { return core::presenceName(m_preference); }

    void setPreference(core::PresenceStatus preference);
    // Removes the stored value and returns to online.
    void reset();

signals:
    void preferenceChanged();

private:
    void set(core::PresenceStatus preference);

    std::optional<QString> m_filePath;
    core::PresenceStatus m_preference = core::PresenceStatus::Online;
};

} // namespace parlevo::chat
