#pragma once

#include "client/core/records/ReadStateRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::chat {

using core::ReadStateSnapshot;

// The signed-in user's unread count and read markers per text channel, and
// which channel's message list is on screen. The service's snapshots are the
// truth; new messages raise counts in between.
class ReadStateStore : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    int count(const QString& channelId) const;
    // Of every channel, negative counts taken as none.
    int totalCount() const;
    std::optional<QString> firstUnreadAt(const QString& channelId) const;
    std::optional<QString> firstUnreadMessageId(const QString& channelId) const;
    std::optional<QString> lastReadAt(const QString& channelId) const;
    std::optional<QString> lastReadMessageId(const QString& channelId) const;

    const std::optional<QString>& viewportChannelId() const { return m_viewportChannelId; }
    bool viewportAtBottom() const { return m_viewportAtBottom; }

    // One server's text channels: each takes its snapshot, and a channel
    // without one is read with no markers. Snapshots of channels not listed
    // and the channels of other servers are left alone.
    void setServerSnapshots(const QStringList& textChannelIds,
                            const QList<ReadStateSnapshot>& snapshots);
    void applySnapshot(const ReadStateSnapshot& snapshot);
    // One more unread message; the first-unread markers are kept when the
    // channel has them already.
    void incrementFromMessage(const QString& channelId, const QString& messageId,
                              const QString& createdAt);
    // The markers stay until the next snapshot.
    void clearCount(const QString& channelId);
    // None when no channel's messages are on screen.
    void setViewportState(const std::optional<QString>& channelId, bool atBottom);
    // Whether a new message raises its channel's count: never the user's own,
    // and not one the user sees arrive at the bottom of the open channel.
    bool countsAsUnread(const QString& channelId, const QString& authorId,
                        const QString& signedInUserId) const;
    void reset();

signals:
    void countChanged(const QString& channelId);
    // Any of the channel's four markers.
    void markersChanged(const QString& channelId);
    void viewportChanged();

private:
    struct ChannelState {
        int count = 0;
        std::optional<QString> firstUnreadAt;
        std::optional<QString> firstUnreadMessageId;
        std::optional<QString> lastReadAt;
        std::optional<QString> lastReadMessageId;

        bool sameMarkers(const ChannelState& other) const;
    };

    ChannelState state(const QString& channelId) const;
    // Stores the state and announces what of it changed.
    void store(const QString& channelId, const ChannelState& next);

    QHash<QString, ChannelState> m_channels;
    std::optional<QString> m_viewportChannelId;
    bool m_viewportAtBottom = false;
};

} // namespace parlevo::chat
