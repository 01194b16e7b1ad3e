/*
 * Decides what the channel sidebar accepts from typing and dragging, with functions that depend on
 * their arguments alone. Text is normalised before it is sent, and a blank result comes back as
 * nullopt, so callers can tell nothing to send from a value.
 */
#include "client/chat/servers/SidebarRules.h"

#include "client/ui/DisplayText.h"

#include <cmath>

namespace parlevo::chat {

QString limitTopicInput(const QString& input) {
    return ui::leftWhole(input, kTopicLimit);
}

int topicLength(const QString& input) {
    // QString::size counts UTF-16 units, so an emoji outside the basic plane counts as two.
    return static_cast<int>(input.trimmed().size());
}

std::optional<QString> topicToSend(const QString& input) {
    // Cutting comes before trimming, so leading spaces use up the limit: 10 spaces and 120 letters
    // send 110 letters.
    const QString topic = limitTopicInput(input).trimmed();
    if (topic.isEmpty())
        return std::nullopt;
    return topic;
}

std::optional<QString> nameToSend(const QString& input) {
    const QString name = input.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

bool deleteConfirmationMatches(const QString& serverName, const QString& typed) {
    const QString trimmed = typed.trimmed();
    // The empty test keeps a blank field from confirming when the server's name is empty.
    return !trimmed.isEmpty() && trimmed == serverName;
}

bool startsDrag(QPointF press, QPointF current) {
    // Moving by (3, 4) is 5 px and stays a click; (6, 0) meets the threshold and starts the drag.
    return std::hypot(current.x() - press.x(), current.y() - press.y()) >= kDragThreshold;
}

bool canDragItems(const Server* server, const QString& userId, bool saving) {
    return !saving &&
           core::hasServerPermission(server, core::Permission::ManageChannelOrder, userId);
}

bool offersSlot(LayoutItem::Kind dragged, DropTarget::Scope slot) {
    return dragged == LayoutItem::Kind::Channel || slot == DropTarget::Scope::TopLevel;
}

bool canDragMember(const core::PermissionContext& me, const ServerMember& member) {
    return !member.isBot &&
           core::hasServerPermission(me.server, core::Permission::MoveMembers, me.myUserId) &&
           core::canMoveMember(me, member);
}

QString dragPreviewKey(LayoutItem::Kind dragged, ChannelType type) {
    if (dragged == LayoutItem::Kind::Category)
        return QStringLiteral("channelSidebar.preview.moveCategory");
    return type == ChannelType::Voice ? QStringLiteral("channelSidebar.preview.moveVoiceChannel")
                                      : QStringLiteral("channelSidebar.preview.moveTextChannel");
}

} // namespace parlevo::chat
