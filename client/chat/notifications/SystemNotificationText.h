#pragma once

#include "client/core/records/NotificationRecords.h"
#include "client/desktop/DesktopHost.h"

#include <QString>

namespace parlevo::chat {

// White space runs become one space and the ends are trimmed; nothing left
// reads "Yeni bildirim"; past 180 characters the text is cut to 179 (whole
// characters, trimmed at the end) and "…" follows.
QString clipSystemNotificationText(const QString& text);

// The operating-system notification for an entry: "actor · place" over
// "#channel: text", with the entry's target as its data.
desktop::SystemNotification systemNotificationFor(const core::NotificationEntry& entry);

} // namespace parlevo::chat
