/*
 * Applies the social rules between users to records the caller has already loaded; nothing here
 * reads or writes storage. A refusal leaves through the error helpers, which throw, so the code
 * after such a call may rely on the refused case being gone. That makes the order of the checks
 * part of the behaviour: it decides which error a caller sees when several apply. Where a block
 * and a friendship both matter, the block is tested first.
 */
#include "devservice/domain/Social.h"

#include "devservice/http/ServiceError.h"

#include <algorithm>

namespace devservice::social {

QString relationshipState(const QString& viewerId,
                          const std::optional<FriendshipRecord>& friendship,
                          bool blockedEitherWay) {
    // Two users with an accepted friendship and a block between them show as blocked, not as
    // friends.
    if (blockedEitherWay)
        return QStringLiteral("blocked");
    if (!friendship)
        return QStringLiteral("none");
    if (friendship->status == QLatin1String("accepted"))
        return QStringLiteral("friends");
    if (friendship->status == QLatin1String("rejected"))
        return QStringLiteral("rejected");
    // Any status other than the two above counts as pending. If A asked B, A sees outgoing and B
    // sees incoming.
    return friendship->requesterId == viewerId ? QStringLiteral("outgoing")
                                               : QStringLiteral("incoming");
}

RequestOutcome decideFriendRequest(const QString& senderId, const std::optional<UserRecord>& target,
                                   bool blockedEitherWay,
                                   const std::optional<FriendshipRecord>& existing) {
    if (target && target->id == senderId)
        badRequest(QStringLiteral("friends.self_request"),
                   QStringLiteral("You cannot send a friend request to yourself."));
    // Bots answer commands, not friend requests.
    if (!target || target->isBot)
        notFound(QStringLiteral("friends.user_not_found"), QStringLiteral("User not found."));
    if (blockedEitherWay)
        forbidden(QStringLiteral("friends.user_blocked"),
                  QStringLiteral("A friend request cannot be sent to this user."));
    // A rejected record does not bar a new try, whichever side sent the earlier request.
    if (!existing || existing->status == QLatin1String("rejected"))
        return RequestOutcome::Create;
    if (existing->status == QLatin1String("accepted"))
        conflict(QStringLiteral("friends.already_friends"),
                 QStringLiteral("You are already friends."));
    if (existing->requesterId == senderId)
        conflict(QStringLiteral("friends.request_already_pending"),
                 QStringLiteral("Your friend request is already waiting for an answer."));
    // Only a pending request from the target is left here, so asking back counts as saying yes.
    return RequestOutcome::AcceptTheirs;
}

void requireDirectMessageAllowed(bool blockedEitherWay, bool friends, const UserRecord& recipient) {
    // Friendship lifts only the setting for non-friends; a block or a bot recipient refuses
    // friends too.
    if (blockedEitherWay || recipient.isBot ||
        (!friends && !recipient.allowDirectMessagesFromNonFriends))
        forbidden(QStringLiteral("messages.direct_message_blocked"),
                  QStringLiteral("This user is not accepting messages from you."));
}

QString nextOwner(const QList<ConversationMemberRecord>& remaining) {
    // Members come in the order they joined.
    return remaining.isEmpty() ? QString() : remaining.first().userId;
}

QString groupName(const QString& requested) {
    const QString name = requested.trimmed();
    const bool control = std::any_of(name.cbegin(), name.cend(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    // The size counts UTF-16 units, so 33 emoji outside the basic plane make 66 and are refused.
    // An empty name passes.
    if (name.size() > maxConversationName || control)
        badRequest(
            QStringLiteral("conversations.name_invalid"),
            QStringLiteral("A group name has at most %1 characters.").arg(maxConversationName),
            QJsonObject{{"maxLength", maxConversationName}});
    return name;
}

} // namespace devservice::social
