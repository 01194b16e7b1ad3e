#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// Bot slash commands per server. A command is offered only while its bot is
// a member of the server.
class CommandStore {
public:
    explicit CommandStore(Database& db);

    void create(const CommandRecord& command);
    // By name, then by bot.
    QList<CommandRecord> forServer(const QString& serverId);
    std::optional<CommandRecord> byId(const QString& serverId, const QString& id);

private:
    QList<CommandRecord> load(const QString& where, const QVariantList& binds);

    Database& m_db;
};

} // namespace devservice
