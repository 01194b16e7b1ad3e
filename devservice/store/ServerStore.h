#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// Servers and their memberships.
class ServerStore {
public:
    explicit ServerStore(Database& db);
    // Where stored server pictures are read, known once the service listens.
    void setMediaUrlBase(const QString& base) { m_mediaUrlBase = base; }

    void create(const ServerRecord& server);
    std::optional<ServerRecord> byId(const QString& id);
    QList<ServerRecord> forUser(const QString& userId);
    void rename(const QString& id, const QString& name);
    enum class Media { Icon, Background };
    // Shows the stored object as the server's icon or background; an empty
    // key shows none.
    void setMedia(const QString& id, Media media, const QString& objectKey);
    void remove(const QString& id);

    void addMember(const QString& serverId, const QString& userId);
    void removeMember(const QString& serverId, const QString& userId);
    bool isMember(const QString& serverId, const QString& userId);
    std::optional<MemberRecord> member(const QString& serverId, const QString& userId);
    QList<MemberRecord> members(const QString& serverId);
    // Members ordered by user id after the cursor (exclusive).
    QList<MemberRecord> memberPage(const QString& serverId, const QString& afterUserId, int limit);
    QStringList memberIds(const QString& serverId);
    // Whether a member may not write now (text mute or a running timeout).
    bool sendBlocked(const QString& serverId, const QString& userId, const QString& now);
    void setMentionsEnabled(const QString& serverId, const QString& userId, bool enabled);
    void setMuted(const QString& serverId, const QString& userId, bool muted);
    // An empty time ends the timeout.
    void setTimedOutUntil(const QString& serverId, const QString& userId, const QString& until);
    // Every user who shares at least one server with the given one.
    QStringList coMemberIds(const QString& userId);

private:
    QList<MemberRecord> loadMembers(const QString& sql, const QVariantList& binds);

    Database& m_db;
    QString m_mediaUrlBase;
};

} // namespace devservice
