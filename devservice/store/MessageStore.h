#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice {

class Database;

// Messages of one kind of timeline, newest by insertion sequence: channel
// messages (with mentions, attachments, pins and search) or conversation
// messages. Both kinds have reactions, reports and link previews. Every
// method takes the timeline's id (a channel's or a conversation's); reads
// that take a reader fill in the reactions as that reader sees them.
class MessageStore {
public:
    enum class Kind { Channel, Conversation };

    MessageStore(Database& db, Kind kind);

    Kind kind() const { return m_kind; }
    // Where stored objects are addressed, e.g. "http://127.0.0.1:5080/storage/objects/".
    void setObjectUrlBase(const QString& base) { m_objectUrlBase = base; }
    // Where custom emoji pictures are read, e.g. "http://127.0.0.1:5080/storage/media/".
    void setMediaUrlBase(const QString& base) { m_mediaUrlBase = base; }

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
    void setLinkPreview(const QString& id, const std::optional<QJsonObject>& preview);
    // Drops the text and everything hanging on the message: mentions,
    // reactions, attachments, the pin and the preview.
    void softDelete(const QString& id);
    void clearMentions(const QString& messageId);
    void addMention(const QString& messageId, const QString& kind, const QString& targetId);

    // Reactions. Adding one twice, or removing one that is not there,
    // changes nothing; adding answers whether the reaction is new.
    bool addReaction(const QString& messageId, const QString& userId, const ReactionEmoji& emoji);
    void removeReaction(const QString& messageId, const QString& userId,
                        const ReactionEmoji& emoji);
    void clearReactions(const QString& messageId);
    QList<ReactionRecord> reactions(const QString& messageId, const QString& readerId);
    // Who reacted with each emoji (every emoji without `only`), in the order
    // the reactions came; `group.byReader` is not set.
    struct Reactors {
        ReactionRecord group;
        QStringList userIds;
    };
    QList<Reactors> reactors(const QString& messageId,
                             const std::optional<ReactionEmoji>& only = std::nullopt);
    int distinctReactions(const QString& messageId);
    // The messages (timeline id, message id) that carry a custom emoji.
    QList<QPair<QString, QString>> reactedWith(const QString& customEmojiId);

    void report(const QString& messageId, const QString& reporterId, const QString& reason);
    bool reported(const QString& messageId, const QString& reporterId);

    // Pins (channel timelines): `pinnedAt` empty unpins.
    void setPinned(const QString& id, const QString& pinnedAt);
    // The pinned live messages, the latest pin first.
    QList<MessageRecord> pinned(const QString& timelineId, int limit, const QString& readerId);
    int pinnedCount(const QString& timelineId);

    // Live messages whose text holds every one of the folded `words`,
    // newest first, before `beforeSeq` (0: from the newest), by one author
    // when `authorId` is set.
    QList<MessageRecord> search(const QString& timelineId, const QStringList& words,
                                const QString& authorId, qint64 beforeSeq, int limit,
                                const QString& readerId);

    // Attachments (channel timelines), in their order on the message.
    void addAttachment(const QString& messageId, const AttachmentRecord& attachment, int position);
    std::optional<AttachmentRecord> attachment(const QString& messageId,
                                               const QString& attachmentId);
    // The attachment that holds a stored object, while its message lives.
    std::optional<AttachmentRecord> attachmentByKey(const QString& objectKey);

private:
    QList<MessageRecord> load(const QString& where, const QVariantList& binds,
                              const QString& readerId);
    void attachReactions(QList<MessageRecord>& messages, const QString& readerId);
    void attachFiles(QList<MessageRecord>& messages);
    AttachmentRecord attachmentFrom(const QVariantList& row) const;
    ReactionRecord reactionFrom(const QVariantList& row) const;
    ReactionRecord groupFrom(const QVariantList& row) const;

    Database& m_db;
    Kind m_kind;
    QString m_table, m_key, m_reactions, m_reports, m_select, m_objectUrlBase, m_mediaUrlBase;
};

} // namespace devservice
