#pragma once

#include "devservice/domain/Records.h"

#include <QHash>
#include <QList>

namespace devservice {

class Database;

// Permission overrides of categories and channels ("surfaces").
class OverrideStore {
public:
    explicit OverrideStore(Database& db);

    QList<OverrideRecord> forSurface(const QString& surfaceId);
    // Every override of a server, keyed by surface, for computing many
    // channels at once.
    QHash<QString, QList<OverrideRecord>> forServer(const QString& serverId);
    void replace(const QString& serverId, const QString& surfaceId,
                 const QList<OverrideRecord>& overrides);

private:
    Database& m_db;
};

} // namespace devservice
