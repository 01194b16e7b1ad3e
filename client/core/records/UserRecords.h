#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace parlevo::core {
inline namespace records {

// A person's presence. Any value the client does not know reads as Offline:
// showing someone as reachable on a guess would be worse than hiding them.
enum class PresenceStatus { Online, Idle, Dnd, Offline };

PresenceStatus presenceFromJson(const QJsonValue& value);
QString presenceName(PresenceStatus status);

// The signed-in user's own record, as the service returns it and as it is
// kept in local storage under `user`.
struct SessionUser {
    QString id;
    QString username;
    QString displayName;
    QString email;
    std::optional<QString> avatarUrl;
    PresenceStatus status = PresenceStatus::Offline;
    bool isPlatformAdmin = false;
    // Absent means allowed: the service's default.
    bool allowDirectMessagesFromNonFriends = true;

    // None without an id.
    static std::optional<SessionUser> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const SessionUser&) const = default;
};

// Another person as lists name them: the user of a friend request, a mutual
// friend, a blocked user.
struct UserSummary {
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    PresenceStatus status = PresenceStatus::Offline;

    // None without a user id.
    static std::optional<UserSummary> fromJson(const QJsonValue& value);
    bool operator==(const UserSummary&) const = default;
};

// Blocked entries carry no presence; theirs stays Offline.
using BlockedUserEntry = UserSummary;

// An accepted friend.
struct FriendEntry {
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    PresenceStatus status = PresenceStatus::Offline;
    std::optional<QString> directConversationId;
    std::optional<QString> friendsSince;

    // None without a user id.
    static std::optional<FriendEntry> fromJson(const QJsonValue& value);
    bool operator==(const FriendEntry&) const = default;
};

// A pending friend request; which way it goes is the list that holds it.
struct FriendRequest {
    QString friendshipId;
    QString createdAt;
    UserSummary user;

    // None without a friendship id or a well-formed user: neither accepting
    // nor showing the request works without them.
    static std::optional<FriendRequest> fromJson(const QJsonValue& value);
    bool operator==(const FriendRequest&) const = default;
};

// GET /friends.
struct FriendsOverview {
    QList<FriendEntry> friends;
    QList<FriendRequest> incomingRequests;
    QList<FriendRequest> outgoingRequests;
    QList<BlockedUserEntry> blockedUsers;
    QList<BlockedUserEntry> blockedByUsers;

    // None unless `friends` is a list: applying an overview replaces every
    // list, so a body that is not one must not wipe them.
    static std::optional<FriendsOverview> fromJson(const QJsonValue& value);
    bool operator==(const FriendsOverview&) const = default;
};

// Where the signed-in user stands with a search result. Unknown values read as
// None, which offers a request the service is free to refuse.
enum class RelationshipState { None, Rejected, Friends, Blocked, Incoming, Outgoing };

// One answer of GET /friends/search.
struct UserSearchResult {
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    PresenceStatus status = PresenceStatus::Offline;
    RelationshipState relationshipState = RelationshipState::None;
    // Set for Incoming and Outgoing.
    std::optional<QString> friendshipId;

    // None without a user id.
    static std::optional<UserSearchResult> fromJson(const QJsonValue& value);
    bool operator==(const UserSearchResult&) const = default;
};

// A server the viewed user shares with the signed-in user (all of the user's
// servers on their own profile).
struct MutualServer {
    QString serverId;
    QString name;
    std::optional<QString> iconUrl;
    int memberCount = 0;

    // None without a server id.
    static std::optional<MutualServer> fromJson(const QJsonValue& value);
    bool operator==(const MutualServer&) const = default;
};

// GET /users/{userId}/profile.
struct ProfileSummary {
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    PresenceStatus status = PresenceStatus::Offline;
    bool isCurrentUser = false;
    bool isBot = false;
    bool isFriend = false;
    std::optional<QString> friendsSince;
    std::optional<QString> directConversationId;
    QList<MutualServer> mutualServers;
    QList<UserSummary> mutualFriends;

    // None without a user id.
    static std::optional<ProfileSummary> fromJson(const QJsonValue& value);
    bool operator==(const ProfileSummary&) const = default;
};

// The private note about another user (GET and PUT /users/{userId}/note).
struct UserNote {
    // A null note is an empty one.
    QString content;

    // None unless the body is an object.
    static std::optional<UserNote> fromJson(const QJsonValue& value);
    bool operator==(const UserNote&) const = default;
};

// The body of PATCH /users/me: only the fields that are set are sent.
struct ProfileUpdate {
    std::optional<PresenceStatus> status;
    std::optional<QString> displayName;
    std::optional<bool> allowDirectMessagesFromNonFriends;

    QJsonObject toJson() const;
    bool operator==(const ProfileUpdate&) const = default;
};

// PresenceChanged and FriendPresenceChanged.
struct PresenceChange {
    QString userId;
    PresenceStatus status = PresenceStatus::Offline;

    // None without a user id.
    static std::optional<PresenceChange> fromJson(const QJsonValue& value);
    bool operator==(const PresenceChange&) const = default;
};

// UserProfileUpdated.
struct ProfileChange {
    QString userId;
    QString displayName;
    // None when the picture was removed.
    std::optional<QString> avatarUrl;
    // Only when the event names a non-empty one.
    std::optional<QString> username;

    // None without a user id or a display name: every store copies the name,
    // and an empty one would blank the person out everywhere.
    static std::optional<ProfileChange> fromJson(const QJsonValue& value);
    bool operator==(const ProfileChange&) const = default;
};

// One legal document accepted at registration: its slug and the version the
// user ticked.
struct LegalAcceptance {
    QString slug;
    QString version;
    bool operator==(const LegalAcceptance&) const = default;
};

// The body of POST /auth/register.
struct RegistrationDraft {
    // Sent lower-cased.
    QString username;
    // Sent trimmed, and left out when nothing remains.
    QString displayName;
    QString email;
    QString password;
    QList<LegalAcceptance> acceptedLegalDocuments;

    QJsonObject toJson() const;
    bool operator==(const RegistrationDraft&) const = default;
};

// The body of POST /auth/login: a username or an email, and the password.
struct LoginCredentials {
    QString identifier;
    QString password;

    QJsonObject toJson() const;
    bool operator==(const LoginCredentials&) const = default;
};

} // namespace records
} // namespace parlevo::core
