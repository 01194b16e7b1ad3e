/*
 * Serves one timeline of a store to a QML list, computing what a row shows when the view asks for
 * it. The store's paired signals drive the structure: the "about to" half opens a row change or
 * reset before the rows move, and the other half closes it, so both must reach the model in order.
 * Reads go from data() into the store's message in place, with the grouping and unread flags
 * worked out from that row and the one above. Setters for user, markers, labels, language and
 * highlight compare first, then announce the roles that depend on the value.
 */
#include "client/chat/timeline/TimelineModel.h"

#include "client/chat/timeline/ContentMarkup.h"
#include "client/core/i18n/LocaleFormatter.h"
#include "client/ui/DisplayText.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace parlevo::chat {

namespace {

// A new group starts when the author pauses longer than this.
constexpr qint64 kGroupGapMs = 300 * 1000;
constexpr qsizetype kReplyExcerptLength = 72;
// What a row shows because of the row above it.
const QList<int> kNeighbourRoles{TimelineModel::ContinuedRole, TimelineModel::UnreadStartRole};

// Milliseconds since the epoch let two times be compared and subtracted as plain integers. Text
// that does not parse gives no value, and callers treat that as an unknown time.
std::optional<qint64> timeOf(const QString& value) {
    const std::optional<QDateTime> parsed = core::parseDateValue(value);
    return parsed ? std::optional<qint64>(parsed->toMSecsSinceEpoch()) : std::nullopt;
}

// A missing value and an unreadable one both end as no value, so the markers have a single
// "unknown" case.
std::optional<qint64> timeOf(const std::optional<QString>& value) {
    return value ? timeOf(*value) : std::nullopt;
}

QVariantList attachmentsOf(const Message& message) {
    QVariantList list;
    list.reserve(message.attachments.size());
    for (const core::MessageAttachment& file : message.attachments)
        list.append(QVariantMap{{QStringLiteral("id"), file.id},
                                {QStringLiteral("fileName"), file.fileName},
                                {QStringLiteral("url"), file.url},
                                {QStringLiteral("sizeBytes"), file.sizeBytes},
                                {QStringLiteral("contentType"), file.contentType},
                                {QStringLiteral("isImage"), file.isImage}});
    return list;
}

// Each map carries the same keys whatever the reaction's kind. Parts that do not apply become
// empty strings, so a reaction without a custom emoji has an empty emojiId, emojiName and
// imageUrl, and a delegate can read them without a check.
QVariantList reactionsOf(const Message& message) {
    QVariantList list;
    list.reserve(message.reactions.size());
    for (const MessageReaction& reaction : message.reactions) {
        const std::optional<core::CustomEmoji>& custom = reaction.customEmoji;
        list.append(
            QVariantMap{{QStringLiteral("key"), reaction.key},
                        {QStringLiteral("custom"), reaction.kind == core::ReactionKind::Custom},
                        {QStringLiteral("emoji"), reaction.unicodeEmoji.value_or(QString())},
                        {QStringLiteral("emojiId"), custom ? custom->id : QString()},
                        {QStringLiteral("emojiName"), custom ? custom->name : QString()},
                        {QStringLiteral("imageUrl"), custom ? custom->imageUrl : QString()},
                        {QStringLiteral("count"), reaction.count},
                        {QStringLiteral("reactedByCurrentUser"), reaction.reactedByCurrentUser}});
    }
    return list;
}

// Trimming serves the test and not the result: a display name of two spaces falls back to the user
// name, while " Ann " is returned with its spaces.
QString authorName(const Message& message) {
    return message.authorDisplayName.trimmed().isEmpty() ? message.authorUsername
                                                         : message.authorDisplayName;
}

// A message without a preview gives an invalid QVariant, so the view can tell it from a preview
// whose parts are merely empty.
QVariant linkPreviewOf(const Message& message) {
    if (!message.linkPreview)
        return {};
    const core::LinkPreview& preview = *message.linkPreview;
    return QVariantMap{{QStringLiteral("url"), preview.url},
                       {QStringLiteral("siteName"), preview.siteName.value_or(QString())},
                       {QStringLiteral("title"), preview.title.value_or(QString())},
                       {QStringLiteral("description"), preview.description.value_or(QString())},
                       {QStringLiteral("imageUrl"), preview.imageUrl.value_or(QString())}};
}

// Translates changed message fields into the roles computed from them, and must stay in step with
// data(): a role that starts to use another field has to be added here, or the view keeps showing
// the old value. The result must not be empty, because dataChanged reads an empty role list as
// "everything changed"; the store sends non-empty field sets and each field adds at least one
// role.
QList<int> rolesOf(MessageFields fields) {
    using R = TimelineModel::Role;
    QList<int> roles;
    // The unread roles depend on the author too, because the signed-in user's own messages do not
    // count as unread.
    if (fields & MessageField::Author)
        roles << R::AuthorIdRole << R::OwnRole << R::UnreadRole << R::UnreadStartRole
              << R::ContinuedRole;
    if (fields & (MessageField::Author | MessageField::Profile))
        roles << R::AuthorNameRole << R::AuthorAvatarUrlRole << R::AuthorInitialRole;
    if (fields & MessageField::Content)
        roles << R::ContentRole << R::ContentMarkupRole << R::RichContentRole << R::ContentTextRole
              << R::LinksRole;
    if (fields & MessageField::Created)
        roles << R::CreatedAtRole << R::UnreadRole << R::UnreadStartRole << R::ContinuedRole;
    // The edited mark is part of the markup and makes the row rich text, so both change along with
    // the flag.
    if (fields & MessageField::Edited)
        roles << R::EditedRole << R::ContentMarkupRole << R::RichContentRole;
    if (fields & MessageField::Deleted)
        roles << R::DeletedRole;
    if (fields & MessageField::Pinned)
        roles << R::PinnedRole;
    if (fields & MessageField::Reply)
        roles << R::HasReplyRole << R::ReplyAuthorNameRole << R::ReplyContentRole
              << R::ReplyDeletedRole << R::ReplyExcerptRole;
    if (fields & MessageField::Attachments)
        roles << R::AttachmentsRole;
    if (fields & MessageField::Reactions)
        roles << R::ReactionsRole;
    if (fields & MessageField::LinkPreview)
        roles << R::LinkPreviewRole;
    // Fields overlap: Author and Created together list UnreadRole, UnreadStartRole and
    // ContinuedRole twice. std::unique drops only adjacent repeats, hence the sort before it.
    std::sort(roles.begin(), roles.end());
    roles.erase(std::unique(roles.begin(), roles.end()), roles.end());
    return roles;
}

} // namespace

TimelineModel::TimelineModel(QObject* parent)
    : QAbstractListModel(parent) {}

TimelineModel::~TimelineModel() = default;

// A list has no children, so a valid parent has zero rows. Zero is also the answer without a
// store, and the row checks elsewhere rely on that: a row that passes them implies that m_store is
// set.
int TimelineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_store ? 0 : m_store->count(m_timelineId);
}

bool TimelineModel::hasMore() const {
    return m_store && m_store->hasMore(m_timelineId);
}

bool TimelineModel::isLoading() const {
    return m_store && m_store->isLoading(m_timelineId);
}

int TimelineModel::rowOf(const QString& messageId) const {
    return m_store ? m_store->rowOf(m_timelineId, messageId) : -1;
}

QString TimelineModel::messageIdAt(int row) const {
    return row >= 0 && row < rowCount() ? m_store->at(m_timelineId, row).id : QString();
}

// Finds the oldest unread row, passing over read ones in between. With times 10, 20, 30 (own
// message) and 40 and an unread time of 15, row 3 counts, row 2 does not but is no older than 15,
// row 1 counts, and row 0 ends the walk: the result is 1. If a marked message is not among the
// rows, the walk goes on to row 0.
int TimelineModel::firstUnreadRow() const {
    int first = -1;
    // Without a marked message there is nothing to wait for, so the time alone may end the search.
    bool markedSeen = !m_markers.firstUnreadMessageId;
    // From the newest back: rows are in time order, so the search ends at the
    // first row older than the unread time once the marked message is seen.
    for (int row = rowCount() - 1; row >= 0; --row) {
        const Message& message = m_store->at(m_timelineId, row);
        if (m_markers.firstUnreadMessageId && message.id == *m_markers.firstUnreadMessageId)
            markedSeen = true;
        if (unread(message)) {
            first = row;
            continue;
        }
        if (!markedSeen)
            continue;
        const std::optional<qint64> createdAt = timeOf(message.createdAt);
        // With no unread time, only the marked message can count, so the walk may stop once it has
        // been passed. A row whose own time is unreadable proves nothing about its age and does
        // not stop it.
        if (!m_firstUnreadAt || (createdAt && *createdAt < *m_firstUnreadAt))
            break;
    }
    return first;
}

// QML delegates look these names up as text at run time, so a renamed entry breaks the view and
// not the C++ build.
QHash<int, QByteArray> TimelineModel::roleNames() const {
    return {
        {MessageIdRole, "messageId"},
        {AuthorIdRole, "authorId"},
        {AuthorNameRole, "authorName"},
        {AuthorAvatarUrlRole, "authorAvatarUrl"},
        {AuthorInitialRole, "authorInitial"},
        {ContentRole, "content"},
        {ContentMarkupRole, "contentMarkup"},
        {RichContentRole, "richContent"},
        {ContentTextRole, "contentText"},
        {LinksRole, "links"},
        {CreatedAtRole, "createdAt"},
        {EditedRole, "edited"},
        {DeletedRole, "deleted"},
        {PinnedRole, "pinned"},
        {HasReplyRole, "hasReply"},
        {ReplyAuthorNameRole, "replyAuthorName"},
        {ReplyContentRole, "replyContent"},
        {ReplyDeletedRole, "replyDeleted"},
        {ReplyExcerptRole, "replyExcerpt"},
        {AttachmentsRole, "attachments"},
        {ReactionsRole, "reactions"},
        {LinkPreviewRole, "linkPreview"},
        {ContinuedRole, "continued"},
        {OwnRole, "own"},
        {UnreadRole, "unread"},
        {UnreadStartRole, "unreadStart"},
        {HighlightedRole, "highlighted"},
    };
}

// The limit is inclusive: messages at 12:00:00 and 12:05:00 are 300000 ms apart and stay in one
// group, while one millisecond more starts a new one. Row 0 has nothing above it, and an
// unreadable time on either side also starts a group.
bool TimelineModel::continuedAt(int row) const {
    if (row <= 0 || row >= rowCount())
        return false;
    const Message& previous = m_store->at(m_timelineId, row - 1);
    const Message& message = m_store->at(m_timelineId, row);
    if (previous.authorId != message.authorId)
        return false;
    const std::optional<qint64> before = timeOf(previous.createdAt);
    const std::optional<qint64> at = timeOf(message.createdAt);
    return before && at && *at - *before <= kGroupGapMs;
}

// Looks at just one row above, so a read row splits a run: with unread, own and unread messages in
// rows 0 to 2, both row 0 and row 2 are starts. firstUnreadRow() returns 0 for the same rows.
bool TimelineModel::unreadStartAt(int row) const {
    if (row < 0 || row >= rowCount() || !unread(m_store->at(m_timelineId, row)))
        return false;
    return row == 0 || !unread(m_store->at(m_timelineId, row - 1));
}

// Outside the rows both flags are false, so a caller may ask for the row below the last one.
TimelineModel::NeighbourLook TimelineModel::neighbourAt(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return {continuedAt(row), unreadStartAt(row)};
}

// Must run after the row change is closed, with the look taken before it was opened. It sends just
// the flags that differ and nothing when neither does, since an empty role list would mean a full
// redraw.
void TimelineModel::announceNeighbour(int row, NeighbourLook before) {
    if (row < 0 || row >= rowCount())
        return;
    const NeighbourLook now = neighbourAt(row);
    QList<int> roles;
    if (now.continued != before.continued)
        roles << ContinuedRole;
    if (now.unreadStart != before.unreadStart)
        roles << UnreadStartRole;
    if (!roles.isEmpty())
        announce(row, row, roles);
}

// While nobody is signed in the id is empty, and the first test keeps it from matching a message
// whose author id is empty as well.
bool TimelineModel::ownMessage(const Message& message) const {
    return !m_signedInUserId.isEmpty() && message.authorId == m_signedInUserId;
}

// The order of the tests decides. Own messages drop out first, then those from before the join, so
// even the marked message does not count if it is as old as the join or older. After that the
// marked message counts by its id, whatever its time, and others must be strictly newer than the
// unread time.
bool TimelineModel::unread(const Message& message) const {
    if (ownMessage(message) || (!m_markers.firstUnreadMessageId && !m_firstUnreadAt))
        return false;
    const std::optional<qint64> createdAt = timeOf(message.createdAt);
    // Messages from before the user joined never count.
    if (m_joinedAt && (!createdAt || *createdAt <= *m_joinedAt))
        return false;
    if (m_markers.firstUnreadMessageId && message.id == *m_markers.firstUnreadMessageId)
        return true;
    return m_firstUnreadAt && createdAt && *createdAt > *m_firstUnreadAt;
}

// The message is a reference into the store and is good for this call only, so what leaves here is
// a value. A role that gains a new dependency also needs an entry in rolesOf() or in the setter of
// the value it uses.
QVariant TimelineModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        index.row() >= rowCount())
        return {};
    const Message& message = m_store->at(m_timelineId, index.row());
    switch (role) {
    case MessageIdRole:
        return message.id;
    case AuthorIdRole:
        return message.authorId;
    case AuthorNameRole:
        return authorName(message);
    case AuthorInitialRole:
        return ui::initialOf(authorName(message), m_language);
    case AuthorAvatarUrlRole:
        return message.authorAvatarUrl.value_or(QString());
    case ContentRole:
        return message.content;
    // m_editedMarkup is already escaped HTML with a leading space, so it is appended after the
    // content has been converted and not before.
    case ContentMarkupRole:
        return contentMarkup(message.content, m_mentionLabels ? &*m_mentionLabels : nullptr) +
               (message.editedAt ? m_editedMarkup : QString());
    case RichContentRole:
        // Without mention labels, tokens stay text and need no markup.
        return message.editedAt.has_value() || message.content.contains(QStringLiteral("://")) ||
               (m_mentionLabels && message.content.contains(QStringLiteral("<@")));
    case ContentTextRole:
        return m_mentionLabels ? plainContent(message.content, *m_mentionLabels) : message.content;
    case LinksRole:
        return contentLinks(message.content);
    case CreatedAtRole:
        return message.createdAt;
    case EditedRole:
        return message.editedAt.has_value();
    case DeletedRole:
        return message.isDeleted;
    case PinnedRole:
        return message.pinnedAt.has_value();
    case HasReplyRole:
        return message.replyTo.has_value();
    case ReplyAuthorNameRole:
        return message.replyTo ? message.replyTo->authorDisplayName : QString();
    case ReplyContentRole:
        return message.replyTo ? message.replyTo->content : QString();
    case ReplyDeletedRole:
        return message.replyTo && message.replyTo->isDeleted;
    case ReplyExcerptRole:
        return message.replyTo ? contentExcerpt(message.replyTo->content,
                                                m_mentionLabels ? &*m_mentionLabels : nullptr,
                                                kReplyExcerptLength)
                               : QString();
    case AttachmentsRole:
        return attachmentsOf(message);
    case ReactionsRole:
        return reactionsOf(message);
    case LinkPreviewRole:
        return linkPreviewOf(message);
    case ContinuedRole:
        return continuedAt(index.row());
    case OwnRole:
        return ownMessage(message);
    case UnreadRole:
        return unread(message);
    case UnreadStartRole:
        return unreadStartAt(index.row());
    case HighlightedRole:
        return !m_highlightedMessageId.isEmpty() && message.id == m_highlightedMessageId;
    default:
        return {};
    }
}

// Ignores a range that does not lie fully inside the rows, and callers lean on this: rowOf() may
// hand in -1, the row after the last changed one may not exist, and announceAll() on an empty
// model asks for 0 to -1.
void TimelineModel::announce(int first, int last, const QList<int>& roles) {
    if (first < 0 || last < first || last >= rowCount())
        return;
    emit dataChanged(index(first), index(last), roles);
}

void TimelineModel::announceAll(const QList<int>& roles) {
    announce(0, rowCount() - 1, roles);
}

// The old count and paging state are read first, because they come from the store and timeline
// about to be swapped. Within the same store the connections stay, as the slots compare the
// timeline id when a signal arrives. The count, paging and loading signals go out after the reset
// has ended, and only for values that differ.
void TimelineModel::setTimeline(TimelineStore* store, const QString& timelineId) {
    if (store == m_store && timelineId == m_timelineId)
        return;
    const bool hadMore = hasMore();
    const bool wasLoading = isLoading();
    const int before = rowCount();
    beginResetModel();
    if (store != m_store) {
        // A store left connected would still reach this model: aboutToClear and cleared carry no
        // timeline id, so the old store's reset would also reset the rows of the new one.
        for (const QMetaObject::Connection& connection : std::as_const(m_connections))
            disconnect(connection);
        m_connections.clear();
        m_store = store;
        if (m_store)
            connectStore();
    }
    m_timelineId = timelineId;
    endResetModel();
    emit timelineChanged();
    if (rowCount() != before)
        emit countChanged();
    if (hasMore() != hadMore)
        emit hasMoreChanged();
    if (isLoading() != wasLoading)
        emit loadingChanged();
}

// Store and model must live in the same thread, so that the slots run inside the emit and the
// begin calls happen while the old rows are still there. Both halves of a pair check shows(), so
// the timeline must not be switched between them, or a begin would lack its end.
void TimelineModel::connectStore() {
    using S = TimelineStore;
    TimelineStore* store = m_store;
    const auto on = [this, store](auto signal, auto slot) {
        m_connections.append(connect(store, signal, this, slot));
    };
    on(&S::aboutToReplace, [this](const QString& id) {
        if (shows(id))
            beginResetModel();
    });
    on(&S::replaced, [this](const QString& id) {
        if (!shows(id))
            return;
        endResetModel();
        emit countChanged();
    });
    on(&S::aboutToPrepend, [this](const QString& id, int count) {
        if (!shows(id))
            return;
        // Taken while the old first row is still row 0. After 20 rows are prepended it is row 20,
        // and if the new row 19 has the same author and is two minutes older, its continued flag
        // turns from false to true.
        m_nextRow = neighbourAt(0);
        // The last row is inclusive, so count must be at least 1; the store sends no signal for an
        // empty page.
        beginInsertRows({}, 0, count - 1);
    });
    on(&S::prepended, [this](const QString& id, int count) {
        if (!shows(id))
            return;
        endInsertRows();
        // The old first row now has one above it.
        announceNeighbour(count, m_nextRow);
        emit countChanged();
    });
    // The new row's index is the count before the append. No other row needs announcing, since a
    // row's look depends on the one above it and not on the one below.
    on(&S::aboutToAppend, [this](const QString& id) {
        if (shows(id))
            beginInsertRows({}, rowCount(), rowCount());
    });
    on(&S::appended, [this](const QString& id) {
        if (!shows(id))
            return;
        endInsertRows();
        emit countChanged();
    });
    on(&S::aboutToRemove, [this](const QString& id, int row) {
        if (!shows(id))
            return;
        // When the last row goes, this is the default look, and announceNeighbour() later finds no
        // such row and does nothing.
        m_nextRow = neighbourAt(row + 1);
        beginRemoveRows({}, row, row);
    });
    on(&S::removed, [this](const QString& id, int row) {
        if (!shows(id))
            return;
        endRemoveRows();
        // The row below the removed one now follows the row above it.
        announceNeighbour(row, m_nextRow);
        emit countChanged();
    });
    on(&S::messagesChanged, [this](const QString& id, int first, int last, MessageFields fields) {
        if (!shows(id))
            return;
        announce(first, last, rolesOf(fields));
        // The row below compares itself with the changed one. Its earlier look is not known at
        // this point because the store has already changed, so both flags are announced without
        // comparing.
        if (fields & (MessageField::Author | MessageField::Created))
            announce(last + 1, last + 1, kNeighbourRoles);
    });
    on(&S::loadingChanged, [this](const QString& id) {
        if (shows(id))
            emit loadingChanged();
    });
    on(&S::pagingChanged, [this](const QString& id) {
        if (shows(id))
            emit hasMoreChanged();
    });
    // Clearing drops all timelines at once, so the reset applies whichever one is shown.
    on(&S::aboutToClear, [this] { beginResetModel(); });
    on(&S::cleared, [this] {
        endResetModel();
        emit countChanged();
        emit hasMoreChanged();
        emit loadingChanged();
    });
    // The store's rows are gone by now: nothing may read them again.
    on(&QObject::destroyed, [this] {
        // Comes before the reset, so that a view asking for the row count during it gets 0. The
        // connection handles are merely dropped, as Qt itself ends the connections of a destroyed
        // sender.
        m_store = nullptr;
        m_connections.clear();
        beginResetModel();
        endResetModel();
        emit countChanged();
    });
}

// Grouping is left out because it compares two authors with each other and not with the user.
void TimelineModel::setSignedInUserId(const QString& userId) {
    if (m_signedInUserId == userId)
        return;
    m_signedInUserId = userId;
    announceAll({OwnRole, UnreadRole, UnreadStartRole});
}

// The times are parsed once here because unread() runs for each row the view reads. A marker that
// does not parse then counts as unknown.
void TimelineModel::setUnreadMarkers(const UnreadMarkers& markers) {
    if (m_markers == markers)
        return;
    m_markers = markers;
    m_firstUnreadAt = timeOf(markers.firstUnreadAt);
    m_joinedAt = timeOf(markers.joinedAt);
    announceAll({UnreadRole, UnreadStartRole});
}

// The old row has to be looked up before the id is replaced but announced after it, so that a view
// reading the role during the signal already gets false. Either message may be absent, which gives
// row -1 and no signal.
void TimelineModel::setHighlightedMessageId(const QString& messageId) {
    if (m_highlightedMessageId == messageId)
        return;
    const int before = rowOf(m_highlightedMessageId);
    m_highlightedMessageId = messageId;
    announce(before, before, {HighlightedRole});
    const int after = rowOf(messageId);
    announce(after, after, {HighlightedRole});
}

// The mark is escaped because it ends up inside rich text. Passing both values to one arg() call
// fills them in a single pass, so a "%1" within the mark stays as it is.
void TimelineModel::setEditedMark(const QString& mark) {
    const QString markup = QStringLiteral(" <span style=\"color:%1\">%2</span>")
                               .arg(ContentMarkupStyle{}.secondary, mark.toHtmlEscaped());
    if (markup == m_editedMarkup)
        return;
    m_editedMarkup = markup;
    announceAll({ContentMarkupRole});
}

void TimelineModel::setLanguage(const QLocale& language) {
    if (m_language == language)
        return;
    m_language = language;
    announceAll({AuthorInitialRole});
}

// RichContentRole is among these because a message whose only markup is a mention token needs rich
// text just while labels are set.
void TimelineModel::setMentionLabels(std::optional<MentionLabels> labels) {
    if (m_mentionLabels == labels)
        return;
    m_mentionLabels = std::move(labels);
    announceAll({ContentMarkupRole, RichContentRole, ContentTextRole, ReplyExcerptRole});
}

} // namespace parlevo::chat
