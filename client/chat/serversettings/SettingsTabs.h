#pragma once

#include "client/chat/ChatRecords.h"

#include <QList>
#include <QString>

namespace parlevo::chat {

// The tabs of a server's settings, in the order they are listed.
enum class SettingsTab { General, Permissions, Roles, Emojis, Logs, Bans, Invites };

// The tabs `userId` may open in the server: General with
// ManageServerSettings, Permissions with EditChannels, Roles with
// ManageRoles, Emojis with ManageCustomEmoji, Logs and Bans with any of
// ManageRoles and the four moderation permissions, Invites with
// CreateInvites or ManageInvites. The owner and Administrator see all.
QList<SettingsTab> availableSettingsTabs(const Server* server, const QString& userId);
// The settings open on the first available tab, else on General.
SettingsTab initialSettingsTab(const QList<SettingsTab>& available);

} // namespace parlevo::chat
