#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// Channels and categories of servers, with their shared position space.
class ChannelStore {
public:
    explicit ChannelStore(Database& db);

    void createChannel(const ChannelRecord& channel);
    void updateChannel(const QString& id, const QString& name, const QString& topic);
    void removeChannel(const QString& id);
    std::optional<ChannelRecord> channel(const QString& id);
    QList<ChannelRecord> channels(const QString& serverId);
    void placeChannel(const QString& id, const QString& categoryId, int position);

    void createCategory(const CategoryRecord& category);
    void renameCategory(const QString& id, const QString& name);
    // Its channels move to the top level, after everything already there.
    void removeCategory(const QString& serverId, const QString& id);
    std::optional<CategoryRecord> category(const QString& serverId, const QString& id);
    QList<CategoryRecord> categories(const QString& serverId);
    void placeCategory(const QString& id, int position);

    // The next free slot of the top level, or of a category.
    int nextPosition(const QString& serverId, const QString& categoryId);

private:
    Database& m_db;
};

} // namespace devservice
