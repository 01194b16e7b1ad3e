#pragma once

#include "client/core/records/NotificationRecords.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

namespace parlevo::core {
class Localizer;
}

namespace parlevo::chat {

// Where a notification's place is named when the entry itself does not
// name it: the servers and channels the client knows.
struct NotificationPlaces {
    std::function<std::optional<QString>(const QString& serverId)> serverName;
    std::function<std::optional<QString>(const QString& serverId, const QString& channelId)>
        channelName;
};

// How an entry of the notification centre reads.
QString notificationKindKey(core::NotificationKind kind);
QString notificationHeadline(const core::NotificationEntry& entry,
                             const core::Localizer& localizer);
QString notificationPreview(const core::NotificationEntry& entry, const core::Localizer& localizer);
// In place of the actor's picture.
QString notificationAvatarLetter(const core::NotificationEntry& entry, const QLocale& language);
// "Conversation" or "Server • #channel".
QString notificationContext(const core::NotificationEntry& entry, const NotificationPlaces& places);

} // namespace parlevo::chat
