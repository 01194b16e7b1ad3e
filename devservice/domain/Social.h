#pragma once

#include "devservice/domain/Records.h"

#include <QList>

#include <optional>

namespace devservice::social {

// Search asks for at least this many characters and answers at most this
// many people.
constexpr int minSearchLength = 2;
constexpr int maxSearchResults = 20;
// A group holds its owner and at most this many people in all.
constexpr int maxGroupMembers = 10;
constexpr int maxConversationName = 64;

// How the viewer stands with another user: `blocked` (either way), else
// `friends`, `incoming` or `outgoing` (a pending request), `rejected` (the
// last request was turned down) or `none`.
QString relationshipState(const QString& viewerId,
                          const std::optional<FriendshipRecord>& friendship, bool blockedEitherWay);

enum class RequestOutcome { Create, AcceptTheirs };
// A friend request from the sender to the target: a new request, or the
// acceptance of the one the target already sent. Refusals (self, unknown
// user or bot, a block either way, already friends, already asked) throw.
RequestOutcome decideFriendRequest(const QString& senderId, const std::optional<UserRecord>& target,
                                   bool blockedEitherWay,
                                   const std::optional<FriendshipRecord>& existing);

// Whether the sender may open or write in a direct conversation with the
// recipient: never across a block, and between non-friends only when the
// recipient takes messages from non-friends. Throws the refusal.
void requireDirectMessageAllowed(bool blockedEitherWay, bool friends, const UserRecord& recipient);

// Who owns a group after its owner left: the member there longest, or
// nobody when it is empty.
QString nextOwner(const QList<ConversationMemberRecord>& remaining);

// A group name from a request: trimmed, empty for none, refused above the
// length limit.
QString groupName(const QString& requested);

} // namespace devservice::social
