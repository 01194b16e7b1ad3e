#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// Server invites and how often each has been used.
class InviteStore {
public:
    explicit InviteStore(Database& db);

    void create(const InviteRecord& invite);
    std::optional<InviteRecord> byCode(const QString& code);
    std::optional<InviteRecord> byId(const QString& serverId, const QString& inviteId);
    bool codeTaken(const QString& code);
    // Newest first.
    QList<InviteRecord> forServer(const QString& serverId);
    void remove(const QString& inviteId);
    // Counts one join, unless the invite has meanwhile been used up: then
    // it answers false and counts nothing.
    bool countUse(const QString& inviteId);

private:
    QList<InviteRecord> load(const QString& where, const QVariantList& binds);

    Database& m_db;
};

} // namespace devservice
