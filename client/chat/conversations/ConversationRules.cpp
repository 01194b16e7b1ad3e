#include "client/chat/conversations/ConversationRules.h"

#include "client/chat/ConversationSelection.h"
#include "client/chat/ServerStore.h"

#include <algorithm>

namespace parlevo::chat {

namespace {

const QString kInvitePrefix = QStringLiteral("parlevo-invite:");

} // namespace

DirectContact contactOf(const core::FriendEntry& entry) {
    DirectContact contact;
    contact.userId = entry.userId;
    contact.username = entry.username;
    contact.displayName = entry.displayName;
    contact.avatarUrl = entry.avatarUrl;
    contact.status = entry.status;
    contact.directConversationId = entry.directConversationId;
    contact.friendsSince = entry.friendsSince;
    contact.isFriend = true;
    contact.sharedServerLabel = sharedServerLabel({});
    return contact;
}

void addSharedServers(DirectContact& contact, const ServerStore& servers,
                      const TextCompare& compare) {
    QStringList names;
    for (const core::Server& server : servers.servers()) {
        if (servers.member(server.id, contact.userId))
            names.append(server.name);
    }
    std::stable_sort(names.begin(), names.end(),
                     [&compare](const QString& a, const QString& b) { return compare(a, b) < 0; });
    contact.sharedServerLabel = sharedServerLabel(names);
    contact.sharedServers = std::move(names);
}

QDateTime conversationActivity(const ConversationSummary& conversation) {
    for (const QString& text :
         {conversation.lastMessageAt.value_or(QString()), conversation.updatedAt}) {
        const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (at.isValid())
            return at;
    }
    return {};
}

void sortInbox(QList<ConversationSummary>& conversations) {
    std::stable_sort(conversations.begin(), conversations.end(),
                     [](const ConversationSummary& a, const ConversationSummary& b) {
                         const QDateTime atA = conversationActivity(a);
                         const QDateTime atB = conversationActivity(b);
                         if (!atB.isValid())
                             return atA.isValid();
                         return atA.isValid() && atA > atB;
                     });
}

QString homeSelection(const QList<ConversationSummary>& conversations, const QString& selectedId,
                      const std::optional<DirectContact>& draft) {
    if (draft)
        return draft->directConversationId.value_or(selectedId);
    return defaultConversationId(conversations, selectedId);
}

const ConversationMember* otherMember(const ConversationSummary& conversation,
                                      const QString& userId) {
    for (const ConversationMember& member : conversation.members) {
        if (member.userId != userId)
            return &member;
    }
    return conversation.members.isEmpty() ? nullptr : &conversation.members.first();
}

bool isGroup(const ConversationSummary& conversation) {
    return conversation.type == core::ConversationType::Group;
}

bool isOwner(const ConversationSummary& conversation, const QString& userId) {
    return std::any_of(conversation.members.cbegin(), conversation.members.cend(),
                       [&userId](const ConversationMember& member) {
                           return member.isOwner && member.userId == userId;
                       });
}

ConversationTitle conversationTitle(const ConversationSummary* conversation,
                                    const DirectContact* draft, const QString& userId,
                                    TitlePlace place) {
    const bool inbox = place == TitlePlace::Inbox;
    if (!conversation) {
        if (draft)
            return {personName(draft->displayName, draft->username), {}};
        return {{}, QStringLiteral("social.conversationCenter.newConversation")};
    }
    if (const QString name = conversation->name.value_or(QString()).trimmed(); !name.isEmpty())
        return {name, {}};
    if (!isGroup(*conversation)) {
        const ConversationMember* other = otherMember(*conversation, userId);
        if (other && !other->displayName.trimmed().isEmpty())
            return {other->displayName.trimmed(), {}};
        return {{},
                inbox ? QStringLiteral("social.inbox.directFallback")
                      : QStringLiteral("social.conversationCenter.directConversation")};
    }
    QStringList names;
    for (const ConversationMember& member : conversation->members.mid(0, 3)) {
        if (!member.displayName.trimmed().isEmpty())
            names.append(member.displayName.trimmed());
    }
    if (!names.isEmpty())
        return {names.join(QStringLiteral(", ")), {}};
    return {{},
            inbox ? QStringLiteral("social.inbox.groupFallback")
                  : QStringLiteral("social.conversationCenter.groupConversation")};
}

QString lastMessagePreview(const core::Message& message) {
    QString content = message.content.simplified();
    if (content.size() > kPreviewLength) {
        // Never half of a character made of two units.
        qsizetype cut = kPreviewLength - 1;
        if (content.at(cut - 1).isHighSurrogate())
            --cut;
        content = content.left(cut).trimmed() + QStringLiteral("…");
    }
    return personName(message.authorDisplayName, message.authorUsername) + QStringLiteral(": ") +
           content;
}

std::optional<QString> inviteCodeOf(const QString& content) {
    const QString text = content.trimmed();
    if (!text.startsWith(kInvitePrefix))
        return std::nullopt;
    const QString code = text.mid(kInvitePrefix.size()).trimmed();
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

InviteValidity inviteValidity(const core::InvitePreview& invite, const QDateTime& now) {
    const QDateTime expiresAt = invite.expiresAt
                                    ? QDateTime::fromString(*invite.expiresAt, Qt::ISODateWithMs)
                                    : QDateTime();
    if (expiresAt.isValid() && expiresAt <= now)
        return InviteValidity::Expired;
    if (invite.maxUses && invite.useCount >= *invite.maxUses)
        return InviteValidity::UsedUp;
    return invite.expiresAt ? InviteValidity::Temporary : InviteValidity::Permanent;
}

bool canRename(const ConversationSummary& conversation, const QString& userId) {
    return isGroup(conversation) && isOwner(conversation, userId);
}

bool canAddPeople(const ConversationSummary& conversation, const QString& userId,
                  const QList<core::FriendEntry>& friends) {
    if (isGroup(conversation) && !isOwner(conversation, userId))
        return false;
    return std::any_of(friends.cbegin(), friends.cend(), [&conversation](const auto& entry) {
        return std::none_of(
            conversation.members.cbegin(), conversation.members.cend(),
            [&entry](const ConversationMember& member) { return member.userId == entry.userId; });
    });
}

bool canRemoveMember(const ConversationSummary& conversation, const QString& userId,
                     const QString& memberId) {
    if (memberId == userId || !canRename(conversation, userId))
        return false;
    return std::any_of(
        conversation.members.cbegin(), conversation.members.cend(),
        [&memberId](const ConversationMember& member) { return member.userId == memberId; });
}

bool canLeave(const ConversationSummary& conversation) {
    return isGroup(conversation);
}

QList<core::FriendEntry> pickableFriends(const ConversationSummary* conversation,
                                         QList<core::FriendEntry> friends,
                                         const TextCompare& compare) {
    if (conversation) {
        friends.removeIf([conversation](const core::FriendEntry& entry) {
            return std::any_of(conversation->members.cbegin(), conversation->members.cend(),
                               [&entry](const ConversationMember& member) {
                                   return member.userId == entry.userId;
                               });
        });
    }
    std::stable_sort(friends.begin(), friends.end(),
                     [&compare](const core::FriendEntry& a, const core::FriendEntry& b) {
                         return compare(personName(a.displayName, a.username),
                                        personName(b.displayName, b.username)) < 0;
                     });
    return friends;
}

} // namespace parlevo::chat
