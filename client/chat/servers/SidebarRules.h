#pragma once

#include "client/chat/ChatRecords.h"
#include "client/chat/servers/ChannelLayout.h"
#include "client/core/permissions/PermissionChecks.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace parlevo::chat {

// The channel sidebar's rules for what the user types and drags.

// A topic holds at most this many characters.
inline constexpr int kTopicLimit = 120;
// How far the pointer moves from the press before a drag starts.
inline constexpr qreal kDragThreshold = 6;

// The topic field's text: a longer paste is cut to the limit (never inside a
// surrogate pair).
QString limitTopicInput(const QString& input);
// The counter beside the field: the length of the trimmed text.
int topicLength(const QString& input);
// What is sent: the trimmed text within the limit, none when blank.
std::optional<QString> topicToSend(const QString& input);
// A channel or category name as sent: trimmed, none when blank.
std::optional<QString> nameToSend(const QString& input);

// Deleting a server asks for its name: the typed text, trimmed, must equal
// the name exactly (the name itself is not trimmed).
bool deleteConfirmationMatches(const QString& serverName, const QString& typed);

// A press becomes a drag once the pointer is this far from it in a straight
// line; anything shorter is a click.
bool startsDrag(QPointF press, QPointF current);
// Reordering needs ManageChannelOrder and no layout save in flight.
bool canDragItems(const Server* server, const QString& userId, bool saving);
// Slots offered to a dragged item: categories do not nest, so a category is
// never offered a slot inside a category.
bool offersSlot(LayoutItem::Kind dragged, DropTarget::Scope slot);
// Moving a person between voice channels: MoveMembers, not a bot, and the
// role hierarchy allows it.
bool canDragMember(const core::PermissionContext& me, const ServerMember& member);

// The catalogue key of the drag preview's text.
QString dragPreviewKey(LayoutItem::Kind dragged, ChannelType type);

} // namespace parlevo::chat
