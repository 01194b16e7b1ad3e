#pragma once

#include "devservice/domain/Records.h"

#include <QHash>
#include <QList>

#include <optional>

namespace devservice {

class Database;

// Direct and group conversations and who is in them. Their messages live
// in a MessageStore of the conversation kind.
class ConversationStore {
public:
    explicit ConversationStore(Database& db);

    // `directKey` (see directKey()) for a direct conversation, else empty.
    void create(const ConversationRecord& conversation, const QString& directKey = {});
    std::optional<ConversationRecord> byId(const QString& id);
    // The user's conversations, most recently active first.
    QList<ConversationRecord> forUser(const QString& userId);
    std::optional<QString> directBetween(const QString& a, const QString& b);
    // The direct conversation the user has with each partner, by partner id.
    QHash<QString, QString> directPartners(const QString& userId);
    void rename(const QString& id, const QString& name);
    void setOwner(const QString& id, const QString& ownerId);
    void touch(const QString& id, const QString& at);
    void remove(const QString& id);

    void addMember(const QString& id, const QString& userId, const QString& joinedAt);
    void removeMember(const QString& id, const QString& userId);
    bool isMember(const QString& id, const QString& userId);
    // Members in the order they joined.
    QList<ConversationMemberRecord> members(const QString& id);
    QStringList memberIds(const QString& id);
    // Everyone who shares a conversation with the user.
    QStringList partnerIds(const QString& userId);

    static QString directKey(const QString& a, const QString& b);

private:
    Database& m_db;
};

} // namespace devservice
