#include "client/chat/notifications/SystemNotificationText.h"

#include "client/desktop/DesktopNotifications.h"
#include "client/ui/DisplayText.h"

#include <QRegularExpression>

namespace parlevo::chat {

namespace {

const QString kNewNotification = QStringLiteral("Yeni bildirim");
const QString kProductName = QStringLiteral("Parlevo");
constexpr int kLongestText = 180;

QString trimmed(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

} // namespace

QString clipSystemNotificationText(const QString& text) {
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    QString clipped = QString(text).replace(kSpaces, QStringLiteral(" ")).trimmed();
    if (clipped.isEmpty())
        return kNewNotification;
    if (clipped.size() <= kLongestText)
        return clipped;
    return ui::leftWhole(clipped, kLongestText - 1).trimmed() + QStringLiteral("…");
}

desktop::SystemNotification systemNotificationFor(const core::NotificationEntry& entry) {
    QString place = trimmed(entry.conversationName);
    if (place.isEmpty())
        place = trimmed(entry.serverName);
    if (place.isEmpty())
        place = kProductName;
    const QString actor = trimmed(entry.actorDisplayName);

    QString prefix;
    if (entry.channelName && !entry.channelName->isEmpty())
        prefix = QStringLiteral("#") + *entry.channelName + QStringLiteral(": ");
    else if (entry.conversationName && !entry.conversationName->isEmpty())
        prefix = *entry.conversationName + QStringLiteral(": ");
    QString text = entry.body;
    if (text.isEmpty())
        text = entry.title;
    if (text.isEmpty())
        text = kNewNotification;

    desktop::NotificationTarget target;
    target.notificationId = entry.id;
    target.friendshipId = entry.friendshipId;
    target.serverId = entry.serverId;
    target.channelId = entry.channelId;
    target.messageId = entry.messageId;
    target.conversationId = entry.conversationId;
    target.conversationMessageId = entry.conversationMessageId;

    desktop::SystemNotification notification;
    notification.title = actor.isEmpty() ? place : actor + QStringLiteral(" · ") + place;
    notification.body = clipSystemNotificationText(prefix + text);
    notification.data = target.toData();
    return notification;
}

} // namespace parlevo::chat
