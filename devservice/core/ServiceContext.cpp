#include "devservice/core/ServiceContext.h"

namespace devservice {

ServiceContext::ServiceContext(const QString& databasePath, const QString& objectsPath,
                               QByteArray secret, int accessTokenSeconds,
                               PasswordHasher::Strength strength)
    : db(databasePath)
    , users(db)
    , tokens(db)
    , servers(db)
    , roles(db)
    , channels(db)
    , overrides(db)
    , messages(db, MessageStore::Kind::Channel)
    , friends(db)
    , conversations(db)
    , conversationMessages(db, MessageStore::Kind::Conversation)
    , notifications(db)
    , commands(db)
    , readStates(db)
    , voice(db)
    , uploads(db)
    , invites(db)
    , emojis(db)
    , moderation(db)
    , storage(objectsPath, secret)
    , access(db, servers, roles, channels, overrides)
    , jwt(std::move(secret), accessTokenSeconds)
    , hasher(strength) {}

} // namespace devservice
