#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// Messages of one kind of timeline, newest by insertion sequence: channel
// messages (with their mentions) or conversation messages (with their
// reactions). Every method takes the timeline's id (a channel's or a
// conversation's); reads that take a reader fill in the reactions as that
// reader sees them.
class MessageStore {
public:
    enum class Kind { Channel, Conversation };

    MessageStore(Database& db, Kind kind);

    Kind kind() const { return m_kind; }
    void insert(MessageRecord& message);
    std::optional<MessageRecord> byId(const QString& timelineId, const QString& id,
                                      const QString& readerId = {});
    // Up to `limit` messages before `beforeSeq` (0: the newest), oldest first.
    QList<MessageRecord> page(const QString& timelineId, qint64 beforeSeq, int limit,
                              const QString& readerId = {});
    QList<MessageRecord> after(const QString& timelineId, qint64 afterSeq, int limit,
                               const QString& readerId = {});
    bool hasBefore(const QString& timelineId, qint64 seq);
    bool isNewest(const QString& timelineId, qint64 seq);
    void edit(const QString& id, const QString& content, const QString& editedAt);
    void softDelete(const QString& id);
    void clearMentions(const QString& messageId);
    void addMention(const QString& messageId, const QString& kind, const QString& targetId);

    // Reactions (conversation timelines). Adding one twice, or removing one
    // that is not there, changes nothing.
    void addReaction(const QString& messageId, const QString& userId, const QString& emoji);
    void removeReaction(const QString& messageId, const QString& userId, const QString& emoji);
    QList<ReactionRecord> reactions(const QString& messageId, const QString& readerId);
    // Who reacted with each emoji (every emoji when `emoji` is empty), in the
    // order the reactions came; user ids by emoji.
    QList<QPair<QString, QStringList>> reactors(const QString& messageId, const QString& emoji);
    int distinctReactions(const QString& messageId);

    void report(const QString& messageId, const QString& reporterId, const QString& reason);
    bool reported(const QString& messageId, const QString& reporterId);

private:
    QList<MessageRecord> load(const QString& where, const QVariantList& binds,
                              const QString& readerId);
    void attachReactions(QList<MessageRecord>& messages, const QString& timelineId,
                         const QString& readerId);

    Database& m_db;
    Kind m_kind;
    QString m_table, m_key, m_select;
};

} // namespace devservice
