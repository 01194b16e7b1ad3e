/*
 * Pure rules over people, presences and relationships: they hold no state and work only on their
 * arguments. Sorting builds on presenceRank and personName, so a single comparison and a full sort
 * agree on the order. For search, withOverview first corrects a result by the overview, and
 * searchOfferFor then turns the corrected state into one offer. relationTo answers a similar
 * question for any person from the overview alone, and also looks at blocks made by the other
 * side.
 */
#include "client/chat/social/SocialRules.h"

#include <algorithm>

namespace parlevo::chat {

// Lower sorts first. Offline leaves the switch and shares the final return, so a value outside the
// enumerators also ranks last, with 3.
int presenceRank(PresenceStatus status) {
    switch (status) {
    case PresenceStatus::Online:
        return 0;
    case PresenceStatus::Idle:
        return 1;
    case PresenceStatus::Dnd:
        return 2;
    case PresenceStatus::Offline:
        break;
    }
    return 3;
}

QString presenceLabelKey(PresenceStatus status) {
    switch (status) {
    case PresenceStatus::Online:
        return QStringLiteral("presence.online");
    case PresenceStatus::Idle:
        return QStringLiteral("presence.idle");
    case PresenceStatus::Dnd:
        return QStringLiteral("presence.dnd");
    case PresenceStatus::Offline:
        break;
    }
    return QStringLiteral("presence.offline");
}

QString presenceColour(PresenceStatus status) {
    switch (status) {
    case PresenceStatus::Online:
        return QStringLiteral("#7bd3ff");
    case PresenceStatus::Idle:
        return QStringLiteral("#f6c760");
    case PresenceStatus::Dnd:
        return QStringLiteral("#ff8f8f");
    case PresenceStatus::Offline:
        break;
    }
    return QStringLiteral("#8e97ab");
}

QString presenceChoiceLabel(PresenceStatus status) {
    switch (status) {
    case PresenceStatus::Online:
        return QStringLiteral("Çevrim içi");
    case PresenceStatus::Idle:
        return QStringLiteral("Dışarıda");
    case PresenceStatus::Dnd:
        return QStringLiteral("Meşgul");
    case PresenceStatus::Offline:
        break;
    }
    return QStringLiteral("Çevrim dışı");
}

// Hub states other than Disconnected and Error keep the preference, so an Idle choice still reads
// Idle in them.
PresenceStatus effectiveOwnStatus(PresenceStatus preference,
                                  core::RealtimeStore::HubConnectionStatus hub) {
    using Hub = core::RealtimeStore::HubConnectionStatus;
    return hub == Hub::Disconnected || hub == Hub::Error ? PresenceStatus::Offline : preference;
}

// A name of blanks counts as missing, but a real one is returned untrimmed: "  " with "ada" gives
// "ada", while " Ada " stays " Ada ".
QString personName(const QString& displayName, const QString& username) {
    return displayName.trimmed().isEmpty() ? username : displayName;
}

// Names are compared only when the ranks tie. Idle "Ada" against Online "Zoe" is rank 1 against 0,
// so the result is 1 and Zoe comes first.
int compareFriends(PresenceStatus a, const QString& aName, PresenceStatus b, const QString& bName,
                   const TextCompare& compare) {
    const int rankA = presenceRank(a);
    const int rankB = presenceRank(b);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    return compare(aName, bName);
}

// The sort is stable, so friends equal in both rank and name keep the order they had. `compare`
// must order names consistently, as std::stable_sort needs a strict weak ordering.
void sortFriends(QList<core::FriendEntry>& friends, const TextCompare& compare) {
    std::stable_sort(friends.begin(), friends.end(),
                     [&compare](const core::FriendEntry& a, const core::FriendEntry& b) {
                         return compareFriends(a.status, personName(a.displayName, a.username),
                                               b.status, personName(b.displayName, b.username),
                                               compare) < 0;
                     });
}

// The length is checked after trimming: " a " leaves one character and gives nullopt, " ab " gives
// "ab".
std::optional<QString> searchQueryOf(const QString& text) {
    const QString query = text.trimmed();
    if (query.size() < kSearchMinLength)
        return std::nullopt;
    return query;
}

// The branches run in order of precedence, and the first list holding the person decides. `result`
// is a copy that is edited and returned; `userId` refers into it, which works because the id
// itself is not written.
core::UserSearchResult withOverview(core::UserSearchResult result,
                                    const core::FriendsOverview& overview) {
    using State = core::RelationshipState;
    const QString& userId = result.userId;
    const auto listed = [&userId](const auto& people, const auto& idOf) {
        return std::find_if(people.cbegin(), people.cend(),
                            [&](const auto& person) { return idOf(person) == userId; });
    };
    const auto requestUser = [](const core::FriendRequest& request) {
        return request.user.userId;
    };
    const auto ownId = [](const auto& person) {
        return person.userId;
    };
    // Friends and blocks carry no request, so an id left from the search is dropped with the old
    // state.
    if (listed(overview.friends, ownId) != overview.friends.cend()) {
        result.relationshipState = State::Friends;
        result.friendshipId.reset();
    } else if (listed(overview.blockedUsers, ownId) != overview.blockedUsers.cend()) {
        result.relationshipState = State::Blocked;
        result.friendshipId.reset();
    } else if (const auto incoming = listed(overview.incomingRequests, requestUser);
               incoming != overview.incomingRequests.cend()) {
        result.relationshipState = State::Incoming;
        result.friendshipId = incoming->friendshipId;
    } else if (const auto outgoing = listed(overview.outgoingRequests, requestUser);
               outgoing != overview.outgoingRequests.cend()) {
        result.relationshipState = State::Outgoing;
        // When no list has the person, Friends, Incoming and Outgoing are out of date and become
        // None. A search result still saying Outgoing for a withdrawn request thus loses its id
        // and is offered SendRequest. Blocked, Rejected and None pass through unchanged.
        result.friendshipId = outgoing->friendshipId;
    } else if (result.relationshipState == State::Friends ||
               result.relationshipState == State::Incoming ||
               result.relationshipState == State::Outgoing) {
        result.relationshipState = State::None;
        result.friendshipId.reset();
    }
    return result;
}

SearchOffer searchOfferFor(const core::UserSearchResult& result,
                           const core::FriendEntry* friendEntry) {
    using State = core::RelationshipState;
    switch (result.relationshipState) {
    case State::Friends:
        // A null entry is allowed: a friend without an entry, or without a conversation id, gets
        // StartConversation.
        return friendEntry && friendEntry->directConversationId ? SearchOffer::OpenConversation
                                                                : SearchOffer::StartConversation;
    case State::Blocked:
        return SearchOffer::Blocked;
    case State::Incoming:
        // Without the request's id there is nothing to answer; asking back
        // accepts it on the service.
        return result.friendshipId ? SearchOffer::AnswerRequest : SearchOffer::SendRequest;
    case State::Outgoing:
        // Cancelling needs the request's id, so without one the offer falls back to sending.
        return result.friendshipId ? SearchOffer::CancelRequest : SearchOffer::SendRequest;
    case State::None:
    case State::Rejected:
        break;
    }
    return SearchOffer::SendRequest;
}

QString sharedServerLabel(const QStringList& names) {
    switch (names.size()) {
    case 0:
        return QStringLiteral("Ortak sunucu yok");
    case 1:
        return names.first();
    case 2:
        return names.at(0) + QStringLiteral(" ve ") + names.at(1);
    default:
        // Reached with three or more names, so both at() calls are in range. Five names A to E
        // give "A, B +3".
        return names.at(0) + QStringLiteral(", ") + names.at(1) + QStringLiteral(" +") +
               QString::number(names.size() - 2);
    }
}

PersonRelation relationTo(const core::FriendsOverview& overview, const QString& userId) {
    const auto has = [&userId](const QList<core::BlockedUserEntry>& people) {
        return std::any_of(
            people.cbegin(), people.cend(),
            [&userId](const core::BlockedUserEntry& p) { return p.userId == userId; });
    };
    if (has(overview.blockedUsers))
        return {Relation::Blocked, {}};
    if (has(overview.blockedByUsers))
        return {Relation::BlockedBy, {}};
    for (const core::FriendEntry& entry : overview.friends) {
        if (entry.userId == userId)
            return {Relation::Friend, {}};
    }
    // Incoming is searched before outgoing, so a person in both lists counts as Incoming. Pointers
    // in the pairs avoid copying the lists.
    for (const auto& [requests, relation] :
         {std::pair(&overview.incomingRequests, Relation::Incoming),
          std::pair(&overview.outgoingRequests, Relation::Outgoing)}) {
        for (const core::FriendRequest& request : *requests) {
            if (request.user.userId == userId)
                return {relation, request.friendshipId};
        }
    }
    // The default relation is None with an empty request id.
    return {};
}

} // namespace parlevo::chat
