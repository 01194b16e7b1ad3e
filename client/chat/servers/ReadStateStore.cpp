#include "client/chat/servers/ReadStateStore.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace parlevo::chat {

namespace {

// An empty marker is no marker.
std::optional<QString> marker(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? value : std::nullopt;
}

} // namespace

bool ReadStateStore::ChannelState::sameMarkers(const ChannelState& other) const {
    return firstUnreadAt == other.firstUnreadAt &&
           firstUnreadMessageId == other.firstUnreadMessageId && lastReadAt == other.lastReadAt &&
           lastReadMessageId == other.lastReadMessageId;
}

ReadStateStore::ChannelState ReadStateStore::state(const QString& channelId) const {
    return m_channels.value(channelId);
}

int ReadStateStore::count(const QString& channelId) const {
    return state(channelId).count;
}

int ReadStateStore::totalCount() const {
    int total = 0;
    for (const ChannelState& channel : m_channels)
        total += std::max(0, channel.count);
    return total;
}

std::optional<QString> ReadStateStore::firstUnreadAt(const QString& channelId) const {
    return state(channelId).firstUnreadAt;
}

std::optional<QString> ReadStateStore::firstUnreadMessageId(const QString& channelId) const {
    return state(channelId).firstUnreadMessageId;
}

std::optional<QString> ReadStateStore::lastReadAt(const QString& channelId) const {
    return state(channelId).lastReadAt;
}

std::optional<QString> ReadStateStore::lastReadMessageId(const QString& channelId) const {
    return state(channelId).lastReadMessageId;
}

void ReadStateStore::store(const QString& channelId, const ChannelState& next) {
    const ChannelState previous = state(channelId);
    // A channel with nothing to remember reads the same as an unknown one.
    if (next.count == 0 && next.sameMarkers(ChannelState{}))
        m_channels.remove(channelId);
    else
        m_channels.insert(channelId, next);
    if (previous.count != next.count)
        emit countChanged(channelId);
    if (!previous.sameMarkers(next))
        emit markersChanged(channelId);
}

void ReadStateStore::setServerSnapshots(const QStringList& textChannelIds,
                                        const QList<ReadStateSnapshot>& snapshots) {
    const QSet<QString> listed(textChannelIds.cbegin(), textChannelIds.cend());
    QHash<QString, ReadStateSnapshot> byChannel;
    for (const ReadStateSnapshot& snapshot : snapshots) {
        if (listed.contains(snapshot.channelId))
            byChannel.insert(snapshot.channelId, snapshot);
    }
    for (const QString& channelId : listed)
        applySnapshot(byChannel.value(channelId, ReadStateSnapshot{channelId}));
}

void ReadStateStore::applySnapshot(const ReadStateSnapshot& snapshot) {
    if (snapshot.channelId.isEmpty())
        return;
    store(snapshot.channelId, {std::max(0, snapshot.unreadCount), marker(snapshot.firstUnreadAt),
                               marker(snapshot.firstUnreadMessageId), marker(snapshot.lastReadAt),
                               marker(snapshot.lastReadMessageId)});
}

void ReadStateStore::incrementFromMessage(const QString& channelId, const QString& messageId,
                                          const QString& createdAt) {
    if (channelId.isEmpty())
        return;
    ChannelState next = state(channelId);
    if (next.count < std::numeric_limits<int>::max())
        ++next.count;
    if (!next.firstUnreadAt)
        next.firstUnreadAt = marker(createdAt);
    if (!next.firstUnreadMessageId)
        next.firstUnreadMessageId = marker(messageId);
    store(channelId, next);
}

void ReadStateStore::clearCount(const QString& channelId) {
    ChannelState next = state(channelId);
    next.count = 0;
    store(channelId, next);
}

void ReadStateStore::setViewportState(const std::optional<QString>& channelId, bool atBottom) {
    const std::optional<QString> shown = marker(channelId);
    if (shown == m_viewportChannelId && atBottom == m_viewportAtBottom)
        return;
    m_viewportChannelId = shown;
    m_viewportAtBottom = atBottom;
    emit viewportChanged();
}

bool ReadStateStore::countsAsUnread(const QString& channelId, const QString& authorId,
                                    const QString& signedInUserId) const {
    if (!signedInUserId.isEmpty() && authorId == signedInUserId)
        return false;
    return channelId != m_viewportChannelId || !m_viewportAtBottom;
}

void ReadStateStore::reset() {
    const QList<QString> known = m_channels.keys();
    for (const QString& channelId : known)
        store(channelId, {});
    setViewportState(std::nullopt, false);
}

} // namespace parlevo::chat
