#pragma once

#include "client/core/hub/RealtimeStore.h"
#include "client/core/records/UserRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace parlevo::chat {

using core::PresenceStatus;

// Names compared in the interface language: below, equal or above zero.
using TextCompare = std::function<int(const QString&, const QString&)>;

// Where a presence sorts among friends: online first, then away, busy and
// offline.
int presenceRank(PresenceStatus status);
// The catalogue key of its label and its colour.
QString presenceLabelKey(PresenceStatus status);
QString presenceColour(PresenceStatus status);
// The presence menu's own labels, which are fixed texts.
QString presenceChoiceLabel(PresenceStatus status);

// What others are told of the user: offline while the live connection is
// down or failed (nobody could reach the user), else the user's choice.
PresenceStatus effectiveOwnStatus(PresenceStatus preference,
                                  core::RealtimeStore::HubConnectionStatus hub);

// A person as lists name them: the display name, else the user name.
QString personName(const QString& displayName, const QString& username);

// Friends by presence, then by name in the interface language.
void sortFriends(QList<core::FriendEntry>& friends, const TextCompare& compare);
// The same order for two people: below, equal or above zero.
int compareFriends(PresenceStatus a, const QString& aName, PresenceStatus b, const QString& bName,
                   const TextCompare& compare);

// The user search box: the text trimmed, when it is long enough to be sent.
inline constexpr int kSearchMinLength = 2;
inline constexpr int kSearchDelayMs = 240;
std::optional<QString> searchQueryOf(const QString& text);

// Where the user stands with a search result's person now: the overview
// is newer than the search when it lists the person as a friend, a request
// or a block, and a friendship or request it no longer lists is over.
core::UserSearchResult withOverview(core::UserSearchResult result,
                                    const core::FriendsOverview& overview);

// What a search result offers, by where the user stands with the person.
enum class SearchOffer {
    // A friend: the direct conversation opens, or starts with the first
    // message when there is none yet.
    OpenConversation,
    StartConversation,
    Blocked,
    SendRequest,
    AnswerRequest,
    CancelRequest,
};
// `friendEntry` is the person's entry in the friends list, if any.
SearchOffer searchOfferFor(const core::UserSearchResult& result,
                           const core::FriendEntry* friendEntry);

// The servers a person shares with the user, in one line (fixed texts).
QString sharedServerLabel(const QStringList& names);

// Where the user stands with a person, by the overview: a block either way
// comes first, then a friendship, then a request either way.
enum class Relation { None, Friend, Incoming, Outgoing, Blocked, BlockedBy };
struct PersonRelation {
    Relation relation = Relation::None;
    // The request's id (Incoming and Outgoing).
    QString friendshipId;
    bool operator==(const PersonRelation&) const = default;
};
PersonRelation relationTo(const core::FriendsOverview& overview, const QString& userId);

// The private note about another person.
inline constexpr int kNoteMaxLength = 512;

} // namespace parlevo::chat
