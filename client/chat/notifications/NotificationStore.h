#pragma once

#include "client/chat/notifications/NotificationTexts.h"
#include "client/core/records/NotificationRecords.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <qqmlintegration.h>

#include <functional>

namespace parlevo::core {
class Localizer;
}

namespace parlevo::chat {

// The user's notifications, newest first, with the service's two counters:
// unread notifications and unread mentions per text channel. Every change is
// a row change; the counters follow the local changes until the service's
// next counts, which win.
class NotificationStore : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Notifications belong to the workspace.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY countsChanged)
    Q_PROPERTY(bool hydrated READ isHydrated NOTIFY hydratedChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        // core::NotificationKind as a number.
        KindRole,
        // A reaction, which has its own icon.
        IsReactionRole,
        IsReadRole,
        CreatedAtRole,
        // How the entry reads (empty until the texts are given).
        KindLabelRole,
        HeadlineRole,
        PreviewRole,
        AvatarUrlRole,
        AvatarLetterRole,
        // Relative to now.
        TimeRole,
        ContextRole,
    };

    // Now, for the read time of entries marked read here.
    using Clock = std::function<QDateTime()>;

    explicit NotificationStore(Clock clock = {}, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<core::NotificationEntry>& entries() const { return m_entries; }
    const core::NotificationEntry* find(const QString& id) const;
    int unreadCount() const { return m_unreadCount; }
    const core::ChannelTagCounts& channelTagCounts() const { return m_tagCounts; }
    int channelTagCount(const QString& channelId) const { return m_tagCounts.value(channelId); }
    // Unread entries about the conversation.
    int conversationUnread(const QString& conversationId) const {
        return m_conversationUnread.value(conversationId);
    }
    bool isHydrated() const { return m_hydrated; }

    // Where the entries' texts come from; every row reads again.
    void setTexts(core::Localizer* localizer, NotificationPlaces places);
    // The relative times moved on.
    void refreshTimes();

    void applyCenterSnapshot(core::NotificationCenterSnapshot snapshot);
    void applyCountsSnapshot(const core::NotificationCounts& counts);
    void upsertNotification(core::NotificationEntry entry);
    // Each true when something changed.
    bool markNotificationAsRead(const QString& id);
    bool markChannelNotificationsAsRead(const QString& channelId);
    bool markConversationNotificationsAsRead(const QString& conversationId);
    void markAllNotificationsAsRead();
    void reset();

signals:
    void countChanged();
    // The unread count, a channel's tag count or a conversation's unread
    // count changed.
    void countsChanged();
    // One channel's tag count, or one conversation's unread count, changed.
    void channelTagCountChanged(const QString& channelId);
    void conversationUnreadChanged(const QString& conversationId);
    void hydratedChanged();

private:
    // Where an entry made at `createdAt` goes among the sorted ones: after
    // those as new or newer.
    qsizetype placeFor(qint64 createdMs) const;
    qsizetype indexOf(const QString& id) const;
    // Marks the rows read (with the read time when they had none), reports
    // them as changed ranges and recounts; the number marked.
    int markRead(const std::function<bool(const core::NotificationEntry&)>& matches);
    void recountConversations();
    // Tells which channels' tag counts and which conversations' unread counts
    // differ from the ones given, then that the counts changed.
    void announceCounts(const core::ChannelTagCounts& tagsBefore,
                        const QHash<QString, int>& conversationsBefore);
    void setHydrated();

    Clock m_clock;
    core::Localizer* m_localizer = nullptr;
    NotificationPlaces m_places;
    QList<core::NotificationEntry> m_entries;
    // Each entry's creation time, parsed once; unreadable times sort last.
    QList<qint64> m_createdMs;
    core::ChannelTagCounts m_tagCounts;
    QHash<QString, int> m_conversationUnread;
    int m_unreadCount = 0;
    bool m_hydrated = false;
};

} // namespace parlevo::chat
