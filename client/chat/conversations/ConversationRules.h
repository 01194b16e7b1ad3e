#pragma once

#include "client/chat/social/SocialRules.h"
#include "client/core/records/ConversationRecords.h"
#include "client/core/records/NotificationRecords.h"
#include "client/core/records/ServerRecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::chat {

class ServerStore;

using core::ConversationMember;
using core::ConversationSummary;

// A person the friends workspace shows before any conversation with them is
// open: the first message makes the conversation.
struct DirectContact {
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    PresenceStatus status = PresenceStatus::Offline;
    std::optional<QString> directConversationId;
    std::optional<QString> friendsSince;
    bool isFriend = false;
    // The user's servers whose member list holds the person, by name.
    QStringList sharedServers;
    QString sharedServerLabel;

    bool operator==(const DirectContact&) const = default;
};

DirectContact contactOf(const core::FriendEntry& entry);
// The servers of the store whose cached member list holds the person,
// ordered by name in the interface language, with their label.
void addSharedServers(DirectContact& contact, const ServerStore& servers,
                      const TextCompare& compare);

// When the conversation last moved: its last message, else its last update.
QDateTime conversationActivity(const ConversationSummary& conversation);
// The inbox order: most recent activity first; undated ones last, in the
// order they came.
void sortInbox(QList<ConversationSummary>& conversations);

// The conversation the friends workspace selects, re-decided whenever the
// list, the selection or the draft contact changes: a draft contact's known
// conversation; without a draft the selection while it is listed, else the
// most recent one, else none (empty). A draft without a conversation keeps
// what is selected.
QString homeSelection(const QList<ConversationSummary>& conversations, const QString& selectedId,
                      const std::optional<DirectContact>& draft);

// The one other person of a direct conversation (the first member when the
// user is alone in it); null without members.
const ConversationMember* otherMember(const ConversationSummary& conversation,
                                      const QString& userId);
bool isGroup(const ConversationSummary& conversation);
bool isOwner(const ConversationSummary& conversation, const QString& userId);

// How a conversation is titled: its own text, or a catalogue key when it
// falls back to a generic name.
struct ConversationTitle {
    QString text;
    QString fallbackKey;
    bool operator==(const ConversationTitle&) const = default;
};
enum class TitlePlace { Inbox, View };
// Without a summary the draft contact names it.
ConversationTitle conversationTitle(const ConversationSummary* conversation,
                                    const DirectContact* draft, const QString& userId,
                                    TitlePlace place);

// The inbox line of a last message: the author, ": " and the content with
// runs of whitespace collapsed; a content longer than 56 characters is cut
// to 55 and "…".
inline constexpr qsizetype kPreviewLength = 56;
QString lastMessagePreview(const core::Message& message);

// A server invite sent as a message: the code after "parlevo-invite:".
std::optional<QString> inviteCodeOf(const QString& content);

// What an invite card says about the invite's validity.
enum class InviteValidity { Expired, UsedUp, Temporary, Permanent };
InviteValidity inviteValidity(const core::InvitePreview& invite, const QDateTime& now);

// Who may change a conversation: the owner of a group renames it and adds or
// removes people; anyone may turn a direct conversation into a group by
// adding friends who are not in it, and leave a group.
bool canRename(const ConversationSummary& conversation, const QString& userId);
bool canAddPeople(const ConversationSummary& conversation, const QString& userId,
                  const QList<core::FriendEntry>& friends);
bool canRemoveMember(const ConversationSummary& conversation, const QString& userId,
                     const QString& memberId);
bool canLeave(const ConversationSummary& conversation);
// The friends a picker offers, by name: all of them for a new group, those
// not yet in it for an existing conversation.
QList<core::FriendEntry> pickableFriends(const ConversationSummary* conversation,
                                         QList<core::FriendEntry> friends,
                                         const TextCompare& compare);

} // namespace parlevo::chat
