#include "client/chat/notifications/NotificationStore.h"

#include "client/core/i18n/Localizer.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace parlevo::chat {
namespace {

// Below every time that parses, so such entries land at the end of a newest-first list and still
// compare equal to each other.
constexpr qint64 kUnreadableTime = std::numeric_limits<qint64>::min();

qint64 createdMsOf(const core::NotificationEntry& entry) {
    const QDateTime parsed = QDateTime::fromString(entry.createdAt, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.toMSecsSinceEpoch() : kUnreadableTime;
}

} // namespace

// An empty clock is replaced by the system's UTC time, so markRead can call m_clock without a
// check.
NotificationStore::NotificationStore(Clock clock, QObject* parent)
    : QAbstractListModel(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })) {}

int NotificationStore::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant NotificationStore::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const core::NotificationEntry& entry = m_entries.at(index.row());
    switch (role) {
    case IdRole:
        return entry.id;
    case KindRole:
        return static_cast<int>(entry.kind);
    case IsReactionRole:
        return entry.kind == core::NotificationKind::Reaction;
    case IsReadRole:
        return entry.isRead;
    case CreatedAtRole:
        return entry.createdAt;
    case AvatarUrlRole:
        return entry.actorAvatarUrl.value_or(QString());
    case ContextRole:
        return notificationContext(entry, m_places);
    default:
        break;
    }
    if (role < KindLabelRole || role > ContextRole)
        return {};
    if (m_localizer == nullptr)
        return QString();
    switch (role) {
    case KindLabelRole:
        return m_localizer->translate(notificationKindKey(entry.kind));
    case HeadlineRole:
        return notificationHeadline(entry, *m_localizer);
    case PreviewRole:
        return notificationPreview(entry, *m_localizer);
    case AvatarLetterRole:
        return notificationAvatarLetter(entry,
                                        QLocale(core::localeTag(m_localizer->currentLocale())));
    case TimeRole:
        return m_localizer->formatRelativeTime(entry.createdAt);
    default:
        return {};
    }
}

void NotificationStore::setTexts(core::Localizer* localizer, NotificationPlaces places) {
    // The pointer is kept, not owned: the localizer must stay alive until it is replaced here.
    // Passing null makes the localized texts empty again.
    m_localizer = localizer;
    m_places = std::move(places);
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(rowCount() - 1));
}

void NotificationStore::refreshTimes() {
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(rowCount() - 1), {TimeRole});
}

QHash<int, QByteArray> NotificationStore::roleNames() const {
    return {{IdRole, "notificationId"},
            {KindRole, "kind"},
            {IsReactionRole, "isReaction"},
            {IsReadRole, "isRead"},
            {CreatedAtRole, "createdAt"},
            {KindLabelRole, "kindLabel"},
            {HeadlineRole, "headline"},
            {PreviewRole, "preview"},
            {AvatarUrlRole, "avatarUrl"},
            {AvatarLetterRole, "avatarLetter"},
            {TimeRole, "time"},
            {ContextRole, "context"}};
}

const core::NotificationEntry* NotificationStore::find(const QString& id) const {
    const qsizetype at = indexOf(id);
    // Points into the list itself, so it must not be held across a change of the store.
    return at < 0 ? nullptr : &m_entries.at(at);
}

qsizetype NotificationStore::indexOf(const QString& id) const {
    for (qsizetype at = 0; at < m_entries.size(); ++at)
        if (m_entries.at(at).id == id)
            return at;
    return -1;
}

// The list descends, so the comparison is reversed for the binary search. With times 30, 20, 20,
// 10 a new 20 gets index 3, behind its equals, and a 40 gets index 0.
qsizetype NotificationStore::placeFor(qint64 createdMs) const {
    // Newest first: the first entry strictly older than the new one.
    return std::upper_bound(m_createdMs.cbegin(), m_createdMs.cend(), createdMs,
                            [](qint64 value, qint64 element) { return value > element; }) -
           m_createdMs.cbegin();
}

void NotificationStore::applyCenterSnapshot(core::NotificationCenterSnapshot snapshot) {
    QList<qint64> times;
    times.reserve(snapshot.notifications.size());
    for (const core::NotificationEntry& entry : snapshot.notifications)
        times.append(createdMsOf(entry));
    QList<qsizetype> order(snapshot.notifications.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return times.at(a) > times.at(b); });

    const qsizetype before = m_entries.size();
    const core::ChannelTagCounts tagsBefore = m_tagCounts;
    const QHash<QString, int> conversationsBefore = m_conversationUnread;
    beginResetModel();
    m_entries.clear();
    m_createdMs.clear();
    m_entries.reserve(order.size());
    m_createdMs.reserve(order.size());
    for (const qsizetype at : order) {
        m_entries.append(std::move(snapshot.notifications[at]));
        m_createdMs.append(times.at(at));
    }
    endResetModel();
    m_tagCounts.clear();
    for (auto it = snapshot.channelTagCounts.cbegin(); it != snapshot.channelTagCounts.cend(); ++it)
        if (it.value() > 0)
            m_tagCounts.insert(it.key(), it.value());
    m_unreadCount = std::max(0, snapshot.unreadCount);
    recountConversations();
    if (before != m_entries.size())
        emit countChanged();
    announceCounts(tagsBefore, conversationsBefore);
    setHydrated();
}

void NotificationStore::applyCountsSnapshot(const core::NotificationCounts& counts) {
    core::ChannelTagCounts tags;
    for (auto it = counts.channelTagCounts.cbegin(); it != counts.channelTagCounts.cend(); ++it)
        if (it.value() > 0)
            tags.insert(it.key(), it.value());
    const int unread = std::max(0, counts.unreadCount);
    if (tags == m_tagCounts && unread == m_unreadCount)
        return;
    const core::ChannelTagCounts tagsBefore = std::exchange(m_tagCounts, std::move(tags));
    m_unreadCount = unread;
    announceCounts(tagsBefore, m_conversationUnread);
}

void NotificationStore::upsertNotification(core::NotificationEntry entry) {
    const qint64 createdMs = createdMsOf(entry);
    const qsizetype found = indexOf(entry.id);
    const bool unread = !entry.isRead;
    const QHash<QString, int> conversationsBefore = m_conversationUnread;
    if (found < 0) {
        const qsizetype at = placeFor(createdMs);
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
        m_entries.insert(at, std::move(entry));
        m_createdMs.insert(at, createdMs);
        endInsertRows();
        emit countChanged();
        if (unread)
            ++m_unreadCount;
    } else {
        const bool wasUnread = !m_entries.at(found).isRead;
        // Its place among the others, as if it were taken out first.
        const qint64 oldMs = m_createdMs.takeAt(found);
        const qsizetype at = placeFor(createdMs);
        m_createdMs.insert(found, oldMs);
        if (at == found) {
            m_entries[found] = std::move(entry);
            m_createdMs[found] = createdMs;
            const QModelIndex changed = index(static_cast<int>(found));
            emit dataChanged(changed, changed);
        } else {
            // beginMoveRows names the destination in the list before the
            // move: one further down when moving down.
            const int destination = static_cast<int>(at > found ? at + 1 : at);
            beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, destination);
            m_entries.move(found, at);
            m_createdMs.move(found, at);
            endMoveRows();
            m_entries[at] = std::move(entry);
            m_createdMs[at] = createdMs;
            const QModelIndex changed = index(static_cast<int>(at));
            emit dataChanged(changed, changed);
        }
        if (!wasUnread && unread)
            ++m_unreadCount;
        else if (wasUnread && !unread)
            m_unreadCount = std::max(0, m_unreadCount - 1);
    }
    recountConversations();
    announceCounts(m_tagCounts, conversationsBefore);
    setHydrated();
}

bool NotificationStore::markNotificationAsRead(const QString& id) {
    const qsizetype found = indexOf(id);
    if (found < 0 || m_entries.at(found).isRead)
        return false;
    const std::optional<QString> channelId = m_entries.at(found).channelId;
    const core::ChannelTagCounts tagsBefore = m_tagCounts;
    const QHash<QString, int> conversationsBefore = m_conversationUnread;
    markRead([&id](const core::NotificationEntry& entry) { return entry.id == id; });
    if (channelId) {
        const auto tag = m_tagCounts.find(*channelId);
        if (tag != m_tagCounts.end() && --tag.value() <= 0)
            m_tagCounts.erase(tag);
    }
    m_unreadCount = std::max(0, m_unreadCount - 1);
    announceCounts(tagsBefore, conversationsBefore);
    return true;
}

bool NotificationStore::markChannelNotificationsAsRead(const QString& channelId) {
    const core::ChannelTagCounts tagsBefore = m_tagCounts;
    const QHash<QString, int> conversationsBefore = m_conversationUnread;
    const int marked = markRead([&channelId](const core::NotificationEntry& entry) {
        return entry.channelId == channelId;
    });
    const bool hadTags = m_tagCounts.remove(channelId) > 0;
    if (marked == 0 && !hadTags)
        return false;
    m_unreadCount = std::max(0, m_unreadCount - marked);
    announceCounts(tagsBefore, conversationsBefore);
    return true;
}

bool NotificationStore::markConversationNotificationsAsRead(const QString& conversationId) {
    const QHash<QString, int> conversationsBefore = m_conversationUnread;
    const int marked = markRead([&conversationId](const core::NotificationEntry& entry) {
        return entry.conversationId == conversationId;
    });
    if (marked == 0)
        return false;
    m_unreadCount = std::max(0, m_unreadCount - marked);
    announceCounts(m_tagCounts, conversationsBefore);
    return true;
}

void NotificationStore::markAllNotificationsAsRead() {
    const QHash<QString, int> conversationsBefore = m_conversationUnread;
    const int marked = markRead([](const core::NotificationEntry&) { return true; });
    const bool changed = marked > 0 || m_unreadCount != 0 || !m_tagCounts.isEmpty();
    m_unreadCount = 0;
    const core::ChannelTagCounts tagsBefore = std::exchange(m_tagCounts, {});
    if (changed)
        announceCounts(tagsBefore, conversationsBefore);
}

void NotificationStore::reset() {
    const bool hadRows = !m_entries.isEmpty();
    beginResetModel();
    m_entries.clear();
    m_createdMs.clear();
    endResetModel();
    const core::ChannelTagCounts tagsBefore = std::exchange(m_tagCounts, {});
    const QHash<QString, int> conversationsBefore = std::exchange(m_conversationUnread, {});
    m_unreadCount = 0;
    if (hadRows)
        emit countChanged();
    announceCounts(tagsBefore, conversationsBefore);
    if (std::exchange(m_hydrated, false))
        emit hydratedChanged();
}

int NotificationStore::markRead(
    const std::function<bool(const core::NotificationEntry&)>& matches) {
    // One read time for all: the entries share its text.
    const QString now = m_clock().toUTC().toString(Qt::ISODateWithMs);
    int marked = 0;
    qsizetype first = -1;
    // Closes the open run of marked rows, if there is one. When rows 0, 1 and 3 of four are
    // marked, row 2 reports 0 to 1 and the call after the loop reports 3 to 3. The signals go out
    // before any counter is adjusted, so a directly connected slot still reads the old counts.
    const auto report = [&](qsizetype last) {
        if (first >= 0)
            emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)),
                             {IsReadRole});
        first = -1;
    };
    for (qsizetype at = 0; at < m_entries.size(); ++at) {
        core::NotificationEntry& entry = m_entries[at];
        if (entry.isRead || !matches(entry)) {
            report(at - 1);
            continue;
        }
        entry.isRead = true;
        if (!entry.readAt)
            entry.readAt = now;
        ++marked;
        if (first < 0)
            first = at;
    }
    report(m_entries.size() - 1);
    if (marked > 0)
        recountConversations();
    return marked;
}

// Built from scratch, which spares each change its own bookkeeping. Conversations without unread
// rows have no key, and conversationUnread reads them as 0.
void NotificationStore::recountConversations() {
    QHash<QString, int> counts;
    for (const core::NotificationEntry& entry : std::as_const(m_entries))
        if (!entry.isRead && entry.conversationId)
            ++counts[*entry.conversationId];
    m_conversationUnread = std::move(counts);
}

void NotificationStore::announceCounts(const core::ChannelTagCounts& tagsBefore,
                                       const QHash<QString, int>& conversationsBefore) {
    for (auto it = tagsBefore.cbegin(); it != tagsBefore.cend(); ++it)
        if (m_tagCounts.value(it.key()) != it.value())
            emit channelTagCountChanged(it.key());
    for (auto it = m_tagCounts.cbegin(); it != m_tagCounts.cend(); ++it)
        if (!tagsBefore.contains(it.key()))
            emit channelTagCountChanged(it.key());
    for (auto it = conversationsBefore.cbegin(); it != conversationsBefore.cend(); ++it)
        if (m_conversationUnread.value(it.key()) != it.value())
            emit conversationUnreadChanged(it.key());
    for (auto it = m_conversationUnread.cbegin(); it != m_conversationUnread.cend(); ++it)
        if (!conversationsBefore.contains(it.key()))
            emit conversationUnreadChanged(it.key());
    emit countsChanged();
}

void NotificationStore::setHydrated() {
    // The exchange returns the former value, so the signal is sent on the first call and again
    // only after a reset.
    if (!std::exchange(m_hydrated, true))
        emit hydratedChanged();
}

} // namespace parlevo::chat
