#pragma once

#include "client/core/records/MessageRecords.h"
#include "client/core/records/UserRecords.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

namespace parlevo::chat {

using core::Message;
using core::MessageReaction;

// The parts of a message a change touched, so that a list shows only what
// changed.
enum class MessageField {
    // Who wrote it (the author id).
    Author = 0x1,
    // How the author shows: user name, display name, picture.
    Profile = 0x2,
    Content = 0x4,
    Created = 0x8,
    Edited = 0x10,
    Deleted = 0x20,
    Pinned = 0x40,
    Reply = 0x80,
    Attachments = 0x100,
    Reactions = 0x200,
    LinkPreview = 0x400,
};
Q_DECLARE_FLAGS(MessageFields, MessageField)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageFields)

// What differs between two versions of one message.
MessageFields changedFields(const Message& before, const Message& after);
// A person's new display name, picture and (when given) user name on the
// message when they wrote it, and the name and picture on its reply excerpt
// when it quotes them. What it changed.
MessageFields applyProfile(Message& message, const core::ProfileChange& change);

// Message timelines keyed by the channel or the conversation they belong to,
// each the part the client has loaded: messages oldest first without two of
// one id, whether older ones exist, the cursor for them, and whether a page
// is on its way.
//
// Every change is announced per timeline and per row, before and after it is
// made, so that a list model mirrors it with row operations; only
// setMessages and reset replace what a list shows.
class TimelineStore : public QObject {
    Q_OBJECT

public:
    // Which field of a message names its timeline.
    enum class Keying { Channel, Conversation };

    explicit TimelineStore(Keying keying, QObject* parent = nullptr);
    ~TimelineStore() override;

    Keying keying() const { return m_keying; }
    // The timeline a message belongs to; empty when it names none.
    QString timelineOf(const Message& message) const;

    // Whether the timeline was loaded or received a message.
    bool contains(const QString& timelineId) const { return m_timelines.count(timelineId) > 0; }
    // The number of loaded messages; 0 for an unknown timeline.
    int count(const QString& timelineId) const;
    // Row 0 is the oldest; the row must exist.
    const Message& at(const QString& timelineId, int row) const;
    // The row of the message in its timeline; -1 when it is not loaded.
    int rowOf(const QString& timelineId, const QString& messageId) const;
    // Null when not loaded; valid until the timeline changes.
    const Message* message(const QString& timelineId, const QString& messageId) const;
    bool hasMore(const QString& timelineId) const;
    std::optional<QString> oldestId(const QString& timelineId) const;
    bool isLoading(const QString& timelineId) const;

    // Replaces the timeline (later repeats of an id are dropped).
    void setMessages(const QString& timelineId, QList<Message> messages, bool hasMore,
                     std::optional<QString> oldestId);
    // Older messages in front, without those already loaded; the paging
    // state is replaced.
    void prependMessages(const QString& timelineId, QList<Message> older, bool hasMore,
                         std::optional<QString> oldestId);
    // At the end of the message's own timeline, unless it is there already;
    // a timeline never loaded starts with it.
    void appendMessage(Message message);
    // Replaces the loaded message with the same id; nothing when it is not
    // loaded.
    void updateMessage(Message message);
    void setReactions(const QString& timelineId, const QString& messageId,
                      QList<MessageReaction> reactions);
    void deleteMessage(const QString& timelineId, const QString& messageId);
    void setLoading(const QString& timelineId, bool loading);
    // The person's new name and picture on every message they wrote and on
    // every reply excerpt quoting them.
    virtual void updateAuthorProfile(const core::ProfileChange& change);
    virtual void reset();

signals:
    // setMessages.
    void aboutToReplace(const QString& timelineId);
    void replaced(const QString& timelineId);
    void aboutToPrepend(const QString& timelineId, int count);
    void prepended(const QString& timelineId, int count);
    void aboutToAppend(const QString& timelineId);
    void appended(const QString& timelineId);
    void aboutToRemove(const QString& timelineId, int row);
    void removed(const QString& timelineId, int row);
    // Rows first to last (some in between may be unchanged) changed in
    // `fields`.
    void messagesChanged(const QString& timelineId, int first, int last, MessageFields fields);
    void loadingChanged(const QString& timelineId);
    // hasMore or oldestId.
    void pagingChanged(const QString& timelineId);
    // reset: every timeline is gone.
    void aboutToClear();
    void cleared();

private:
    struct Row {
        // Ascending down the timeline, so that a row is found from an id by
        // one hash lookup and a binary search however many rows were added
        // in front or removed.
        qint64 ordinal = 0;
        // Held apart: a message record is large, and a deletion shifts the
        // rows after it.
        std::unique_ptr<Message> message;
    };

    // Message id to ordinal. Past a thousand or so ids a full table does not
    // rehash in one go: its entries move into a table twice the size a few
    // per insert, so the page that crosses a doubling of a long timeline
    // costs about what the others cost (rehashing re-reads every id's text,
    // scattered across the heap, and took milliseconds at 8,192 ids).
    class OrdinalIndex {
    public:
        OrdinalIndex() = default;
        // The migration walks the outgrown table with an iterator into it.
        OrdinalIndex(const OrdinalIndex&) = delete;
        OrdinalIndex& operator=(const OrdinalIndex&) = delete;

        std::optional<qint64> find(const QString& id) const;
        bool contains(const QString& id) const { return find(id).has_value(); }
        // The id must not be in the index.
        void insert(const QString& id, qint64 ordinal);
        void remove(const QString& id);
        void clear();
        // For an index just cleared.
        void reserve(qsizetype size);

    private:
        using Table = QHash<QString, qint64>;
        void migrate(qsizetype count);

        Table m_table;
        // The outgrown table while its entries are on their way over; those
        // removed meanwhile are marked instead, which keeps m_next valid.
        Table m_outgrown;
        Table::iterator m_next;
    };

    struct Timeline {
        std::deque<Row> rows;
        OrdinalIndex ordinalById;
        // The ordinals the next message in front and at the end get.
        qint64 front = -1;
        qint64 back = 0;
        bool hasMore = false;
        std::optional<QString> oldestId;
        bool loading = false;
    };

    // The author texts last seen, by author id.
    struct Author {
        QString id;
        QString username;
        QString displayName;
        std::optional<QString> avatarUrl;
    };

    static int rowIn(const Timeline& timeline, const QString& messageId);
    Timeline* find(const QString& timelineId);
    const Timeline* find(const QString& timelineId) const;
    Timeline& ensure(const QString& timelineId);
    // Makes the message share the texts it repeats with the messages already
    // held: the timeline id, and its author's id, names and picture. A long
    // timeline then holds each of them once instead of once per message.
    void adopt(const QString& timelineId, Message& message);
    void setPaging(const QString& timelineId, Timeline& timeline, bool hasMore,
                   std::optional<QString> oldestId);

    Keying m_keying;
    // Node-based: a timeline stays where it is while others come and go.
    std::unordered_map<QString, Timeline> m_timelines;
    QHash<QString, Author> m_authors;
};

} // namespace parlevo::chat
