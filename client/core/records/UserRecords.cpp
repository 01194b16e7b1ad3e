/*
 * Turns JSON from the service into user, friend and profile records, and turns drafts and the
 * session user back into JSON. A typical reader takes the value as an object, gives up with
 * nullopt if the identifying field is missing, then fills the rest, leaving absent plain text
 * empty. Composite records reuse the smaller readers: a friend request contains a user summary,
 * and a profile contains lists of servers and summaries. Presence text passes through one pair of
 * converters in both directions. Nothing is kept between calls, so the functions can run in any
 * order.
 */
#include "client/core/records/UserRecords.h"

#include "client/core/records/RecordFields.h"

namespace parlevo::core {
// Being inline, this namespace lets callers write parlevo::core::SessionUser without naming
// records.
inline namespace records {

// Never fails: toString() gives an empty string for a missing, null or non-string value, which
// matches no name and so reads as Offline. The comparison is case-sensitive, so "Online" also
// reads as Offline.
PresenceStatus presenceFromJson(const QJsonValue& value) {
    const QString name = value.toString();
    if (name == u"online")
        return PresenceStatus::Online;
    if (name == u"idle")
        return PresenceStatus::Idle;
    if (name == u"dnd")
        return PresenceStatus::Dnd;
    return PresenceStatus::Offline;
}

// Inverse of presenceFromJson: the names here must stay identical to the ones compared there, or a
// status would come back as Offline after a round trip.
QString presenceName(PresenceStatus status) {
    switch (status) {
    case PresenceStatus::Online:
        return QStringLiteral("online");
    case PresenceStatus::Idle:
        return QStringLiteral("idle");
    case PresenceStatus::Dnd:
        return QStringLiteral("dnd");
    // Breaks to the shared return below, which also gives a value outside the enumerators a valid
    // name. Without a default label, compilers can warn when a new status is not handled.
    case PresenceStatus::Offline:
        break;
    }
    return QStringLiteral("offline");
}

std::optional<SessionUser> SessionUser::fromJson(const QJsonValue& value) {
    // A value that is not an object becomes an empty one here, so the id check below also rejects
    // null, arrays and plain text.
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    if (!id)
        return std::nullopt;
    SessionUser user;
    user.id = *id;
    user.username = object.value(u"username").toString();
    user.displayName = object.value(u"displayName").toString();
    user.email = object.value(u"email").toString();
    user.avatarUrl = optionalText(object, u"avatarUrl");
    user.status = presenceFromJson(object.value(u"status"));
    user.isPlatformAdmin = flag(object, u"isPlatformAdmin", false);
    // Passes true where isPlatformAdmin passes false: admin rights have to be stated by the
    // service, while direct messages are open unless it says otherwise.
    user.allowDirectMessagesFromNonFriends =
        flag(object, u"allowDirectMessagesFromNonFriends", true);
    return user;
}

// Uses the same keys as fromJson, so the result can be read back by it. Every key is written,
// including avatarUrl when there is none; a field added to one function needs adding to the other.
QJsonObject SessionUser::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("email"), email},
        {QStringLiteral("avatarUrl"), nullable(avatarUrl)},
        {QStringLiteral("status"), presenceName(status)},
        {QStringLiteral("isPlatformAdmin"), isPlatformAdmin},
        {QStringLiteral("allowDirectMessagesFromNonFriends"), allowDirectMessagesFromNonFriends},
    };
}

std::optional<UserSummary> UserSummary::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!userId)
        return std::nullopt;
    // The values are matched to members by position, so reordering the fields of UserSummary would
    // silently swap texts of the same type.
    return UserSummary{*userId, object.value(u"username").toString(),
                       object.value(u"displayName").toString(), optionalText(object, u"avatarUrl"),
                       presenceFromJson(object.value(u"status"))};
}

std::optional<FriendEntry> FriendEntry::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!userId)
        return std::nullopt;
    FriendEntry entry;
    entry.userId = *userId;
    entry.username = object.value(u"username").toString();
    entry.displayName = object.value(u"displayName").toString();
    entry.avatarUrl = optionalText(object, u"avatarUrl");
    entry.status = presenceFromJson(object.value(u"status"));
    // Unlike username and displayName, which fall back to empty text, these two stay unset when
    // absent, so callers can tell that there is no conversation or date.
    entry.directConversationId = nonEmptyText(object, u"directConversationId");
    entry.friendsSince = nonEmptyText(object, u"friendsSince");
    return entry;
}

std::optional<FriendRequest> FriendRequest::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> friendshipId = nonEmptyText(object, u"friendshipId");
    std::optional<UserSummary> user = UserSummary::fromJson(object.value(u"user"));
    // Both halves are required: a request without its id or without a readable user is dropped
    // whole. A missing createdAt does not reject it and leaves the text empty.
    if (!friendshipId || !user)
        return std::nullopt;
    return FriendRequest{*friendshipId, object.value(u"createdAt").toString(), std::move(*user)};
}

std::optional<FriendsOverview> FriendsOverview::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    // Only the friends list decides whether the answer is usable. An empty array passes and gives
    // an overview with no friends, while a missing or null one gives nullopt; the other four lists
    // are not checked here.
    if (!object.value(u"friends").isArray())
        return std::nullopt;
    FriendsOverview overview;
    overview.friends = recordsFromJson<FriendEntry>(object.value(u"friends"));
    overview.incomingRequests = recordsFromJson<FriendRequest>(object.value(u"incomingRequests"));
    overview.outgoingRequests = recordsFromJson<FriendRequest>(object.value(u"outgoingRequests"));
    overview.blockedUsers = recordsFromJson<BlockedUserEntry>(object.value(u"blockedUsers"));
    overview.blockedByUsers = recordsFromJson<BlockedUserEntry>(object.value(u"blockedByUsers"));
    return overview;
}

namespace {

// Unknown, missing or non-text states all become None, so a caller cannot tell a new state of the
// service from a true absence of any relationship.
RelationshipState relationshipFromJson(const QJsonValue& value) {
    const QString name = value.toString();
    if (name == u"rejected")
        return RelationshipState::Rejected;
    if (name == u"friends")
        return RelationshipState::Friends;
    if (name == u"blocked")
        return RelationshipState::Blocked;
    if (name == u"incoming")
        return RelationshipState::Incoming;
    if (name == u"outgoing")
        return RelationshipState::Outgoing;
    return RelationshipState::None;
}

} // namespace

std::optional<UserSearchResult> UserSearchResult::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!userId)
        return std::nullopt;
    UserSearchResult result;
    result.userId = *userId;
    result.username = object.value(u"username").toString();
    result.displayName = object.value(u"displayName").toString();
    result.avatarUrl = optionalText(object, u"avatarUrl");
    result.status = presenceFromJson(object.value(u"status"));
    result.relationshipState = relationshipFromJson(object.value(u"relationshipState"));
    // Read independently of relationshipState: an unrecognised state gives None but still keeps
    // the friendship id.
    result.friendshipId = nonEmptyText(object, u"friendshipId");
    return result;
}

std::optional<MutualServer> MutualServer::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> serverId = nonEmptyText(object, u"serverId");
    if (!serverId)
        return std::nullopt;
    return MutualServer{*serverId, object.value(u"name").toString(),
                        optionalText(object, u"iconUrl"), countField(object, u"memberCount")};
}

std::optional<ProfileSummary> ProfileSummary::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!userId)
        return std::nullopt;
    ProfileSummary profile;
    profile.userId = *userId;
    profile.username = object.value(u"username").toString();
    profile.displayName = object.value(u"displayName").toString();
    profile.avatarUrl = optionalText(object, u"avatarUrl");
    profile.status = presenceFromJson(object.value(u"status"));
    profile.isCurrentUser = flag(object, u"isCurrentUser", false);
    profile.isBot = flag(object, u"isBot", false);
    profile.isFriend = flag(object, u"isFriend", false);
    profile.friendsSince = nonEmptyText(object, u"friendsSince");
    profile.directConversationId = nonEmptyText(object, u"directConversationId");
    profile.mutualServers = recordsFromJson<MutualServer>(object.value(u"mutualServers"));
    profile.mutualFriends = recordsFromJson<UserSummary>(object.value(u"mutualFriends"));
    return profile;
}

std::optional<UserNote> UserNote::fromJson(const QJsonValue& value) {
    // The object check is explicit because no field is required: {} is a valid, empty note,
    // whereas null or an array gives nullopt.
    if (!value.isObject())
        return std::nullopt;
    return UserNote{value.toObject().value(u"content").toString()};
}

// Builds a partial body: a key appears only for a field that is set. The tests look at the
// optional, not at its content, so allowDirectMessagesFromNonFriends set to false is still sent,
// and an empty displayName is too. With nothing set the body is {}.
QJsonObject ProfileUpdate::toJson() const {
    QJsonObject body;
    if (status)
        body.insert(QStringLiteral("status"), presenceName(*status));
    if (displayName)
        body.insert(QStringLiteral("displayName"), *displayName);
    if (allowDirectMessagesFromNonFriends)
        body.insert(QStringLiteral("allowDirectMessagesFromNonFriends"),
                    *allowDirectMessagesFromNonFriends);
    return body;
}

std::optional<PresenceChange> PresenceChange::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!userId)
        return std::nullopt;
    // Only the user id is required, so an event with an id but no status reports that user as
    // Offline.
    return PresenceChange{*userId, presenceFromJson(object.value(u"status"))};
}

std::optional<ProfileChange> ProfileChange::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    const std::optional<QString> displayName = nonEmptyText(object, u"displayName");
    // A display name is as necessary as the id here, unlike in the other user records; username
    // and avatarUrl may be absent.
    if (!userId || !displayName)
        return std::nullopt;
    return ProfileChange{*userId, *displayName, optionalText(object, u"avatarUrl"),
                         nonEmptyText(object, u"username")};
}

QJsonObject RegistrationDraft::toJson() const {
    // Filled before the body is built, because the body takes its own copy and later additions
    // would not reach it. With no accepted documents an empty array is still sent.
    QJsonArray documents;
    for (const LegalAcceptance& document : acceptedLegalDocuments)
        documents.append(QJsonObject{{QStringLiteral("slug"), document.slug},
                                     {QStringLiteral("version"), document.version}});
    // The username is sent in lower case, so "Anna" becomes "anna". Email and password go exactly
    // as entered, since changing a password here would make later sign-ins fail.
    QJsonObject body{
        {QStringLiteral("username"), username.toLower()},
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("acceptedLegalDocuments"), documents},
    };
    // A display name of only spaces trims to nothing and its key is left out; "  Anna B " is sent
    // as "Anna B".
    const QString trimmedName = displayName.trimmed();
    if (!trimmedName.isEmpty())
        body.insert(QStringLiteral("displayName"), trimmedName);
    return body;
}

// The identifier is sent as typed, without the lower-casing that registration applies to the
// username.
QJsonObject LoginCredentials::toJson() const {
    return QJsonObject{{QStringLiteral("identifier"), identifier},
                       {QStringLiteral("password"), password}};
}

} // namespace records
} // namespace parlevo::core
