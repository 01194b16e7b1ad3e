#include "client/chat/notifications/NotificationCenter.h"

#include "client/chat/ChatLogging.h"
#include "client/chat/notifications/NotificationNavigator.h"
#include "client/chat/notifications/NotificationStore.h"
#include "client/core/api/NotificationApi.h"
#include "client/core/async/FireAndForget.h"
#include "client/core/i18n/Localizer.h"
#include "client/ui/DisplayText.h"

#include <algorithm>

namespace parlevo::chat {

NotificationCenter::NotificationCenter(NotificationStore& store, NotificationNavigator& navigator,
                                       core::NotificationApi& api, core::Localizer& localizer,
                                       QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_navigator(navigator)
    , m_api(api)
    , m_localizer(localizer) {
    connect(&store, &NotificationStore::countsChanged, this, &NotificationCenter::countsChanged);
    connect(&store, &NotificationStore::countsChanged, this, &NotificationCenter::textsChanged);
    connect(&store, &NotificationStore::countChanged, this, &NotificationCenter::textsChanged);
    // A read entry changes whether anything is left to mark.
    connect(&store, &QAbstractItemModel::dataChanged, this, &NotificationCenter::textsChanged);
    connect(&localizer, &core::Localizer::localeChanged, this, &NotificationCenter::textsChanged);
    m_clock.setInterval(std::chrono::minutes(1));
    connect(&m_clock, &QTimer::timeout, &store, &NotificationStore::refreshTimes);
}

bool NotificationCenter::hasUnread() const {
    return m_store.unreadCount() > 0;
}

QString NotificationCenter::launcherBadge() const {
    return ui::badgeText(m_store.unreadCount());
}

QString NotificationCenter::unreadChip() const {
    const int count = m_store.unreadCount();
    if (count <= 0)
        return QString();
    return m_localizer.translate(QStringLiteral("notifications.center.unreadCount"),
                                 {{QStringLiteral("count"), m_localizer.formatNumber(count)}});
}

QString NotificationCenter::subtitle() const {
    return m_localizer.translate(m_store.unreadCount() > 0
                                     ? QStringLiteral("notifications.center.subtitleUnread")
                                     : QStringLiteral("notifications.center.subtitleEmpty"));
}

bool NotificationCenter::canMarkAllRead() const {
    const QList<core::NotificationEntry>& entries = m_store.entries();
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const core::NotificationEntry& entry) { return !entry.isRead; });
}

bool NotificationCenter::isEmpty() const {
    return m_store.entries().isEmpty();
}

void NotificationCenter::toggle() {
    setOpen(!m_open);
}

void NotificationCenter::close() {
    setOpen(false);
}

void NotificationCenter::openEntry(const QString& notificationId) {
    const core::NotificationEntry* entry = m_store.find(notificationId);
    if (entry == nullptr)
        return;
    NotificationPlace place{entry->id,
                            entry->friendshipId,
                            entry->kind == core::NotificationKind::FriendRequest,
                            entry->conversationId,
                            entry->serverId,
                            entry->channelId,
                            entry->messageId};
    close();
    m_navigator.openFromCenter(std::move(place));
}

void NotificationCenter::openEntryAt(int row) {
    if (row >= 0 && row < m_store.entries().size())
        openEntry(m_store.entries().at(row).id);
}

void NotificationCenter::markAllRead() {
    m_store.markAllNotificationsAsRead();
    core::fireAndForget(m_api.markAllAsRead(), lcChat, "[app] marking every notification read");
}

void NotificationCenter::setOpen(bool open) {
    if (m_open == open)
        return;
    m_open = open;
    if (open) {
        m_store.refreshTimes();
        m_clock.start();
    } else {
        m_clock.stop();
    }
    emit openChanged();
}

} // namespace parlevo::chat
