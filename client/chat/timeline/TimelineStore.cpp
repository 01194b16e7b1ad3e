/*
 * Keeps the messages of many timelines in memory and reports each change, so that views can follow
 * row by row. Every row has an ordinal that grows from oldest to newest; an id leads to its
 * ordinal through a hash, and the ordinal to its row through a binary search, so adding at either
 * end renumbers nothing. Changes follow one pattern: look up the row, leave if nothing would
 * change, then alter the data and emit. Where rows come or go, a signal before and one after
 * enclose the change, and listeners depend on getting both.
 */
#include "client/chat/timeline/TimelineStore.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>

namespace parlevo::chat {

// Author means another author id, while Profile means the same person's name or picture, and
// listeners react differently to the two. A property not compared here does not count as a change,
// so updateMessage() would drop an update that differs in nothing else.
MessageFields changedFields(const Message& before, const Message& after) {
    MessageFields fields;
    if (before.authorId != after.authorId)
        fields |= MessageField::Author;
    if (before.authorUsername != after.authorUsername ||
        before.authorDisplayName != after.authorDisplayName ||
        before.authorAvatarUrl != after.authorAvatarUrl)
        fields |= MessageField::Profile;
    if (before.content != after.content)
        fields |= MessageField::Content;
    if (before.createdAt != after.createdAt)
        fields |= MessageField::Created;
    if (before.editedAt != after.editedAt)
        fields |= MessageField::Edited;
    if (before.isDeleted != after.isDeleted)
        fields |= MessageField::Deleted;
    if (before.pinnedAt != after.pinnedAt)
        fields |= MessageField::Pinned;
    if (before.replyTo != after.replyTo)
        fields |= MessageField::Reply;
    if (before.attachments != after.attachments)
        fields |= MessageField::Attachments;
    if (before.reactions != after.reactions)
        fields |= MessageField::Reactions;
    if (before.linkPreview != after.linkPreview)
        fields |= MessageField::LinkPreview;
    return fields;
}

// One message can match twice: when a user replies to their own message, both the author and the
// quoted author change and the result holds Profile and Reply. Values already in place give an
// empty result, so a repeated event causes no signal.
MessageFields applyProfile(Message& message, const core::ProfileChange& change) {
    MessageFields fields;
    if (message.authorId == change.userId) {
        const bool changed = message.authorDisplayName != change.displayName ||
                             message.authorAvatarUrl != change.avatarUrl ||
                             (change.username && message.authorUsername != *change.username);
        if (changed) {
            message.authorDisplayName = change.displayName;
            message.authorAvatarUrl = change.avatarUrl;
            // A change without a user name says nothing about it, so the known one stays.
            if (change.username)
                message.authorUsername = *change.username;
            fields |= MessageField::Profile;
        }
    }
    if (message.replyTo && message.replyTo->authorId == change.userId &&
        (message.replyTo->authorDisplayName != change.displayName ||
         message.replyTo->authorAvatarUrl != change.avatarUrl)) {
        message.replyTo->authorDisplayName = change.displayName;
        message.replyTo->authorAvatarUrl = change.avatarUrl;
        fields |= MessageField::Reply;
    }
    return fields;
}

namespace {

// Below this many ids a table grows in one go: it is quick enough.
constexpr qsizetype kGradualGrowthFrom = 1024;
// Entries moved per insert. The new table holds twice the outgrown one, so
// with more than one per insert it is done before it fills up itself.
constexpr qsizetype kMovedPerInsert = 4;
// Marks an id removed from the outgrown table. No ordinal comes near it.
constexpr qint64 kRemoved = std::numeric_limits<qint64>::min();

} // namespace

// The current table is asked first. During a move an id may be in both tables, and in the outgrown
// one it may be marked as removed, which counts as not found.
std::optional<qint64> TimelineStore::OrdinalIndex::find(const QString& id) const {
    if (const auto found = m_table.constFind(id); found != m_table.cend())
        return found.value();
    if (const auto found = m_outgrown.constFind(id);
        found != m_outgrown.cend() && found.value() != kRemoved)
        return found.value();
    return std::nullopt;
}

// Spreads the cost of growing over many inserts instead of rehashing a large table at once. If
// 2048 entries are outgrown, the new table has room for at least 4096; at four moved per insert
// the move ends after 512 inserts, with about 2560 entries in it.
void TimelineStore::OrdinalIndex::insert(const QString& id, qint64 ordinal) {
    if (m_table.size() >= kGradualGrowthFrom && m_table.size() >= m_table.capacity()) {
        // Not expected: each insert moves more than one entry over.
        if (!m_outgrown.isEmpty())
            migrate(m_outgrown.size());
        m_outgrown = std::exchange(m_table, Table());
        m_table.reserve(2 * m_outgrown.size());
        // Points into m_outgrown and stays valid only while that table is neither rehashed nor
        // given entries, which is why removal there just overwrites a value.
        m_next = m_outgrown.begin();
    }
    m_table.insert(id, ordinal);
    if (!m_outgrown.isEmpty())
        migrate(kMovedPerInsert);
}

// An id can still stand in the outgrown table even after it was moved. Without the mark, find()
// would fall back to that old entry and bring the removed id back, and migrate() could write its
// old ordinal over a newer one.
void TimelineStore::OrdinalIndex::remove(const QString& id) {
    m_table.remove(id);
    if (m_outgrown.isEmpty())
        return;
    // Assigning in place moves no entry, unlike removing.
    if (const auto found = m_outgrown.find(id); found != m_outgrown.end())
        found.value() = kRemoved;
}

void TimelineStore::OrdinalIndex::clear() {
    m_table.clear();
    m_outgrown = Table();
    m_next = Table::iterator();
}

void TimelineStore::OrdinalIndex::reserve(qsizetype size) {
    m_table.reserve(size);
}

// Marked entries use up the count without being inserted, which bounds the work per call. At the
// end the old table is released and the iterator reset along with it, as it would otherwise point
// into freed memory.
void TimelineStore::OrdinalIndex::migrate(qsizetype count) {
    for (; count > 0 && m_next != m_outgrown.end(); ++m_next, --count) {
        if (m_next.value() != kRemoved)
            m_table.insert(m_next.key(), m_next.value());
    }
    if (m_next == m_outgrown.end()) {
        m_outgrown = Table();
        m_next = Table::iterator();
    }
}

TimelineStore::TimelineStore(Keying keying, QObject* parent)
    : QObject(parent)
    , m_keying(keying) {}

TimelineStore::~TimelineStore() = default;

QString TimelineStore::timelineOf(const Message& message) const {
    return m_keying == Keying::Channel ? message.channelId : message.conversationId;
}

TimelineStore::Timeline* TimelineStore::find(const QString& timelineId) {
    const auto it = m_timelines.find(timelineId);
    return it == m_timelines.end() ? nullptr : &it->second;
}

const TimelineStore::Timeline* TimelineStore::find(const QString& timelineId) const {
    const auto it = m_timelines.find(timelineId);
    return it == m_timelines.cend() ? nullptr : &it->second;
}

// Creates an empty timeline for an unknown id. Readers use find() instead, so asking about a
// timeline does not create it.
TimelineStore::Timeline& TimelineStore::ensure(const QString& timelineId) {
    return m_timelines[timelineId];
}

// Rows are sorted by ordinal, and removals leave gaps, so an ordinal is not a row number. With
// ordinals -2, -1, 0 and 2, the message with ordinal 2 is in row 3. The index and the rows must
// hold the same messages, since the search result is not compared again.
int TimelineStore::rowIn(const Timeline& timeline, const QString& messageId) {
    const std::optional<qint64> ordinal = timeline.ordinalById.find(messageId);
    if (!ordinal)
        return -1;
    const auto at =
        std::lower_bound(timeline.rows.cbegin(), timeline.rows.cend(), *ordinal,
                         [](const Row& row, qint64 wanted) { return row.ordinal < wanted; });
    return static_cast<int>(at - timeline.rows.cbegin());
}

int TimelineStore::count(const QString& timelineId) const {
    const Timeline* timeline = find(timelineId);
    return timeline ? static_cast<int>(timeline->rows.size()) : 0;
}

// The timeline must exist and the row must be below count(), as the lookup is used without a null
// check. The reference ends with the message's removal or the timeline's replacement.
const Message& TimelineStore::at(const QString& timelineId, int row) const {
    return *find(timelineId)->rows.at(row).message;
}

int TimelineStore::rowOf(const QString& timelineId, const QString& messageId) const {
    const Timeline* timeline = find(timelineId);
    return timeline ? rowIn(*timeline, messageId) : -1;
}

// Each message has its own allocation, so the pointer survives rows being added or removed around
// it, and an update writes into the same object.
const Message* TimelineStore::message(const QString& timelineId, const QString& messageId) const {
    const Timeline* timeline = find(timelineId);
    const int row = timeline ? rowIn(*timeline, messageId) : -1;
    return row < 0 ? nullptr : timeline->rows.at(row).message.get();
}

bool TimelineStore::hasMore(const QString& timelineId) const {
    const Timeline* timeline = find(timelineId);
    return timeline && timeline->hasMore;
}

std::optional<QString> TimelineStore::oldestId(const QString& timelineId) const {
    const Timeline* timeline = find(timelineId);
    return timeline ? timeline->oldestId : std::nullopt;
}

bool TimelineStore::isLoading(const QString& timelineId) const {
    const Timeline* timeline = find(timelineId);
    return timeline && timeline->loading;
}

// Makes equal strings share one buffer, which saves memory when an author has many messages. A
// text equal to the author's last known one is replaced by that copy; a different one becomes the
// known copy for messages to come.
void TimelineStore::adopt(const QString& timelineId, Message& message) {
    (m_keying == Keying::Channel ? message.channelId : message.conversationId) = timelineId;
    const auto share = [](auto& text, auto& known) {
        if (text == known)
            text = known;
        else
            known = text;
    };
    Author& author = m_authors[message.authorId];
    share(message.authorId, author.id);
    share(message.authorUsername, author.username);
    share(message.authorDisplayName, author.displayName);
    share(message.authorAvatarUrl, author.avatarUrl);
}

void TimelineStore::setPaging(const QString& timelineId, Timeline& timeline, bool hasMore,
                              std::optional<QString> oldestId) {
    if (timeline.hasMore == hasMore && timeline.oldestId == oldestId)
        return;
    timeline.hasMore = hasMore;
    timeline.oldestId = std::move(oldestId);
    emit pagingChanged(timelineId);
}

// Expects the messages oldest first and keeps the first of any repeated id. Ordinals start over:
// three messages get 0, 1 and 2, the next append takes 3 and the next prepend takes -1.
void TimelineStore::setMessages(const QString& timelineId, QList<Message> messages, bool hasMore,
                                std::optional<QString> oldestId) {
    emit aboutToReplace(timelineId);
    Timeline& timeline = ensure(timelineId);
    timeline.rows.clear();
    timeline.ordinalById.clear();
    timeline.ordinalById.reserve(messages.size());
    timeline.front = -1;
    timeline.back = 0;
    for (Message& message : messages) {
        if (timeline.ordinalById.contains(message.id))
            continue;
        adopt(timelineId, message);
        timeline.ordinalById.insert(message.id, timeline.back);
        timeline.rows.push_back({timeline.back++, std::make_unique<Message>(std::move(message))});
    }
    // Compared before the values are overwritten but announced after replaced(), when listeners
    // have finished their reset.
    const bool pagingChanged = timeline.hasMore != hasMore || timeline.oldestId != oldestId;
    timeline.hasMore = hasMore;
    timeline.oldestId = std::move(oldestId);
    emit replaced(timelineId);
    if (pagingChanged)
        emit this->pagingChanged(timelineId);
}

// Repeats are filtered out before the first signal, because listeners need the exact number of new
// rows in advance. A page with nothing new still updates the paging state, so that loading can
// move on past it.
void TimelineStore::prependMessages(const QString& timelineId, QList<Message> older, bool hasMore,
                                    std::optional<QString> oldestId) {
    Timeline& timeline = ensure(timelineId);
    QSet<QString> incoming;
    QList<Message> fresh;
    fresh.reserve(older.size());
    for (Message& message : older) {
        if (timeline.ordinalById.contains(message.id) || incoming.contains(message.id))
            continue;
        incoming.insert(message.id);
        adopt(timelineId, message);
        fresh.append(std::move(message));
    }
    if (const int added = static_cast<int>(fresh.size()); added > 0) {
        emit aboutToPrepend(timelineId, added);
        // Runs from the newest to the oldest, as each message goes in front of the one before.
        // With front at -1 and a page of a and b, b gets -1 and a gets -2, which keeps both the
        // page's order and the rising ordinals.
        for (qsizetype at = fresh.size() - 1; at >= 0; --at) {
            timeline.ordinalById.insert(fresh.at(at).id, timeline.front);
            timeline.rows.push_front(
                {timeline.front--, std::make_unique<Message>(std::move(fresh[at]))});
        }
        emit prepended(timelineId, added);
    }
    setPaging(timelineId, timeline, hasMore, std::move(oldestId));
}

// The message is taken to be the newest, since it goes last without a look at its time. One
// without a timeline id or with a known id is dropped before the first signal, so no listener sees
// a begin without its end.
void TimelineStore::appendMessage(Message message) {
    const QString timelineId = timelineOf(message);
    if (timelineId.isEmpty())
        return;
    Timeline& timeline = ensure(timelineId);
    if (timeline.ordinalById.contains(message.id))
        return;
    emit aboutToAppend(timelineId);
    adopt(timelineId, message);
    timeline.ordinalById.insert(message.id, timeline.back);
    timeline.rows.push_back({timeline.back++, std::make_unique<Message>(std::move(message))});
    emit appended(timelineId);
}

// An update for a message that is not held is ignored and not added, as its place among the rows
// is unknown. The comparison has to come first, because the assignment overwrites the old values.
void TimelineStore::updateMessage(Message message) {
    const QString timelineId = timelineOf(message);
    Timeline* timeline = find(timelineId);
    const int row = timeline ? rowIn(*timeline, message.id) : -1;
    if (row < 0)
        return;
    Message& stored = *timeline->rows[row].message;
    const MessageFields fields = changedFields(stored, message);
    if (!fields)
        return;
    adopt(timelineId, message);
    stored = std::move(message);
    emit messagesChanged(timelineId, row, row, fields);
}

void TimelineStore::setReactions(const QString& timelineId, const QString& messageId,
                                 QList<MessageReaction> reactions) {
    Timeline* timeline = find(timelineId);
    const int row = timeline ? rowIn(*timeline, messageId) : -1;
    if (row < 0)
        return;
    Message& stored = *timeline->rows[row].message;
    if (stored.reactions == reactions)
        return;
    stored.reactions = std::move(reactions);
    emit messagesChanged(timelineId, row, row, MessageField::Reactions);
}

void TimelineStore::deleteMessage(const QString& timelineId, const QString& messageId) {
    Timeline* timeline = find(timelineId);
    const int row = timeline ? rowIn(*timeline, messageId) : -1;
    if (row < 0)
        return;
    emit aboutToRemove(timelineId, row);
    // The later rows move up by one but keep their ordinals; the gap does no harm, as the search
    // needs only their order.
    timeline->rows.erase(timeline->rows.begin() + row);
    timeline->ordinalById.remove(messageId);
    emit removed(timelineId, row);
}

// An unknown timeline reads as not loading, so setting false on it does nothing and creates no
// entry, while setting true creates an empty one to hold the flag.
void TimelineStore::setLoading(const QString& timelineId, bool loading) {
    if (isLoading(timelineId) == loading)
        return;
    ensure(timelineId).loading = loading;
    emit loadingChanged(timelineId);
}

// Emits at most one signal per timeline, covering the span from the first to the last changed row
// with all changed fields joined. If rows 3, 7 and 9 change, listeners hear of 3 to 9 and also
// refresh the untouched rows between. The signal goes out during the walk, so a slot must not call
// reset() from it.
void TimelineStore::updateAuthorProfile(const core::ProfileChange& change) {
    for (const auto& [timelineId, timeline] : m_timelines) {
        const std::deque<Row>& rows = timeline.rows;
        int first = -1;
        int last = -1;
        MessageFields fields;
        for (size_t row = 0; row < rows.size(); ++row) {
            const MessageFields changed = applyProfile(*rows[row].message, change);
            if (!changed)
                continue;
            fields |= changed;
            if (first < 0)
                first = static_cast<int>(row);
            last = static_cast<int>(row);
        }
        if (first >= 0)
            emit messagesChanged(timelineId, first, last, fields);
    }
}

// With no timelines there is nothing to announce. Otherwise the first signal goes out while the
// rows can still be read, and the known author strings go together with the messages that shared
// them.
void TimelineStore::reset() {
    if (m_timelines.empty())
        return;
    emit aboutToClear();
    m_timelines.clear();
    m_authors.clear();
    emit cleared();
}

} // namespace parlevo::chat
