#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// Friend requests and friendships (one row per pair of users) and blocks.
class FriendStore {
public:
    explicit FriendStore(Database& db);

    std::optional<FriendshipRecord> between(const QString& a, const QString& b);
    std::optional<FriendshipRecord> byId(const QString& id);
    // Replaces whatever the pair had with a new pending request.
    void request(const FriendshipRecord& friendship);
    void respond(const QString& id, const QString& status, const QString& at);
    void remove(const QString& id);
    // Every row of the pair, whatever its state.
    void removeBetween(const QString& a, const QString& b);

    bool areFriends(const QString& a, const QString& b);
    // The user's accepted friendships and pending requests in either direction.
    QList<FriendshipRecord> friendships(const QString& userId);
    QList<FriendshipRecord> pending(const QString& userId);
    QStringList friendIds(const QString& userId);

    void block(const QString& blockerId, const QString& blockedId, const QString& at);
    void unblock(const QString& blockerId, const QString& blockedId);
    bool blocks(const QString& blockerId, const QString& blockedId);
    bool blockedEitherWay(const QString& a, const QString& b);
    // Whom the user blocked, and who blocked the user, oldest first.
    QStringList blockedBy(const QString& blockerId);
    QStringList blockersOf(const QString& blockedId);

private:
    Database& m_db;
};

} // namespace devservice
