#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace parlevo::core {
inline namespace records {

// The message a reply points at, as far as the reply shows it.
struct ReplyReference {
    QString authorId;
    QString authorDisplayName;
    std::optional<QString> authorAvatarUrl;
    QString content;
    bool isDeleted = false;

    // None without an author id: profile updates find replies by it.
    static std::optional<ReplyReference> fromJson(const QJsonValue& value);
    bool operator==(const ReplyReference&) const = default;
};

struct MessageAttachment {
    QString id;
    QString fileName;
    // The stored address, used when no access address can be had.
    QString url;
    qint64 sizeBytes = 0;
    QString contentType;
    // Absent: taken from an image/… content type.
    bool isImage = false;

    // None without an id: access addresses are asked for by it.
    static std::optional<MessageAttachment> fromJson(const QJsonValue& value);
    bool operator==(const MessageAttachment&) const = default;
};

// A server's custom emoji as a reaction names it.
struct CustomEmoji {
    QString id;
    QString name;
    QString imageUrl;

    // None without an id.
    static std::optional<CustomEmoji> fromJson(const QJsonValue& value);
    bool operator==(const CustomEmoji&) const = default;
};

enum class ReactionKind { Unicode, Custom };

// One reaction group of a message.
struct MessageReaction {
    // The emoji character, or the custom emoji's id.
    QString key;
    // An unknown or missing kind is read from the group itself: custom when it
    // carries a custom emoji.
    ReactionKind kind = ReactionKind::Unicode;
    std::optional<QString> unicodeEmoji;
    std::optional<CustomEmoji> customEmoji;
    int count = 0;
    bool reactedByCurrentUser = false;

    // None without a key.
    static std::optional<MessageReaction> fromJson(const QJsonValue& value);
    bool operator==(const MessageReaction&) const = default;
};

// The reaction list of an add or remove answer; none when the answer has no
// list, so that the caller works the change out itself.
std::optional<QList<MessageReaction>> reactionsOf(const QJsonValue& body);

// A web page's preview card, resolved by the service and sent back with the
// message that shows it.
struct LinkPreview {
    QString url;
    std::optional<QString> siteName;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> imageUrl;

    // None without an address.
    static std::optional<LinkPreview> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    bool operator==(const LinkPreview&) const = default;
};

// The users and roles a message mentions: `<@` id `>` and `<@&` id `>` tokens
// in its content, each id 36 hexadecimal digits and hyphens. In first order,
// without repeats.
struct MessageMentions {
    QStringList userIds;
    QStringList roleIds;
    bool operator==(const MessageMentions&) const = default;
};

MessageMentions mentionsIn(const QString& content);

// One message of a channel or a conversation timeline.
struct Message {
    QString id;
    // Which timeline it belongs to: channel messages carry a channel id,
    // conversation messages a conversation id. A message with neither can
    // only be placed by a caller that knows where it asked for it.
    QString channelId;
    QString conversationId;
    QString authorId;
    QString authorUsername;
    QString authorDisplayName;
    std::optional<QString> authorAvatarUrl;
    // May be empty when the message has attachments.
    QString content;
    QString createdAt;
    std::optional<QString> editedAt;
    bool isDeleted = false;
    std::optional<QString> pinnedAt;
    std::optional<ReplyReference> replyTo;
    QList<MessageAttachment> attachments;
    QList<MessageReaction> reactions;
    std::optional<LinkPreview> linkPreview;

    // None without an id.
    static std::optional<Message> fromJson(const QJsonValue& value);
    MessageMentions mentions() const { return mentionsIn(content); }
    bool operator==(const Message&) const = default;
};

// A page of a timeline: the latest one, or the one before `oldestId`.
struct MessagePage {
    // Oldest first.
    QList<Message> messages;
    bool hasMore = false;
    // The cursor for the next older page; the first message's id when the
    // answer does not name one.
    std::optional<QString> oldestId;

    // None unless `messages` is a list.
    static std::optional<MessagePage> fromJson(const QJsonValue& value);
    bool operator==(const MessagePage&) const = default;
};

// The messages around one message (a jump).
struct MessageContext {
    QList<Message> messages;
    bool hasOlder = false;
    bool hasNewer = false;
    QString messageId;

    // None unless `messages` is a list and the centre message is named.
    static std::optional<MessageContext> fromJson(const QJsonValue& value);
    bool operator==(const MessageContext&) const = default;
};

// The pinned messages of a channel: a bare list, or an object holding one
// under `messages` or `items`.
QList<Message> pinnedMessagesFromJson(const QJsonValue& body);

// One channel search hit.
struct SearchResult {
    Message message;
    // The service's excerpt when it gave a non-blank one.
    std::optional<QString> excerpt;
    bool operator==(const SearchResult&) const = default;
};

// A page of channel search results. Accepted shapes: a bare list (no further
// page); an object with `results` (or else `items`) whose cursor is the
// first text among `nextCursor`, `beforeMessageId` and `cursor`; an object
// with `messages`, whose cursor is its `beforeMessageId`. Each element is a
// message or an object holding one under `message` with an `excerpt`.
struct SearchPage {
    QList<SearchResult> results;
    std::optional<QString> nextCursor;

    // None for any other shape.
    static std::optional<SearchPage> fromJson(const QJsonValue& value);
    bool operator==(const SearchPage&) const = default;
};

// MessageReactionUpdated and ConversationMessageReactionUpdated: the whole new
// reaction list of one message.
struct MessageReactionsChange {
    // One of the two is set, as for Message.
    QString channelId;
    QString conversationId;
    QString messageId;
    QList<MessageReaction> reactions;

    // None without a message id, a timeline id or a `reactions` list: an
    // absent list must not clear the message's reactions.
    static std::optional<MessageReactionsChange> fromJson(const QJsonValue& value);
    bool operator==(const MessageReactionsChange&) const = default;
};

// MessageDeleted and ConversationMessageDeleted.
struct MessageRemoval {
    QString channelId;
    QString conversationId;
    QString messageId;

    // None without a message id and a timeline id.
    static std::optional<MessageRemoval> fromJson(const QJsonValue& value);
    bool operator==(const MessageRemoval&) const = default;
};

// One person who reacted, in the reaction details.
struct ReactionUser {
    QString userId;
    QString username;
    QString displayName;
    std::optional<QString> avatarUrl;
    bool isCurrentUser = false;

    // None without a user id.
    static std::optional<ReactionUser> fromJson(const QJsonValue& value);
    bool operator==(const ReactionUser&) const = default;
};

// One group of GET …/reactions/details.
struct ReactionDetail {
    QString key;
    ReactionKind kind = ReactionKind::Unicode;
    std::optional<QString> unicodeEmoji;
    std::optional<CustomEmoji> customEmoji;
    QList<ReactionUser> users;

    // None without a key.
    static std::optional<ReactionDetail> fromJson(const QJsonValue& value);
    bool operator==(const ReactionDetail&) const = default;
};

// Someone typing in a channel or, keyed by the conversation id under
// `channelId`, in a conversation.
struct TypingEntry {
    QString channelId;
    QString userId;
    QString username;
    QString displayName;

    // None without the scope id (`scopeKey`: "channelId" or "conversationId")
    // and a user id.
    static std::optional<TypingEntry> fromJson(const QJsonValue& value,
                                               QStringView scopeKey = u"channelId");
    bool operator==(const TypingEntry&) const = default;
};

// A staged file after its upload, as the message names it.
struct DraftAttachment {
    QString objectKey;
    QString fileName;
    bool operator==(const DraftAttachment&) const = default;
};

// A message being sent.
struct MessageDraft {
    // With its mention tokens.
    QString content;
    std::optional<QString> replyToMessageId;
    QList<DraftAttachment> attachments;
    std::optional<LinkPreview> linkPreview;
    // The user dismissed the preview of the draft's address.
    bool suppressLinkPreview = false;

    // POST /channels/{channelId}/messages: `replyToMessageId` is sent as null
    // when there is none; `linkPreview` and `suppressLinkPreview` only when set.
    QJsonObject toChannelJson() const;
    // POST /conversations/{conversationId}/messages: plain text, no reply or
    // attachments.
    QJsonObject toConversationJson() const;
    bool operator==(const MessageDraft&) const = default;
};

// The body of an upload-session request (attachment, icon, banner, emoji,
// avatar).
struct UploadSessionRequest {
    QString fileName;
    QString contentType;
    qint64 size = 0;

    QJsonObject toJson() const;
    bool operator==(const UploadSessionRequest&) const = default;
};

// Where and how to post one file to storage; icon, banner, emoji and avatar
// sessions have the same shape.
struct AttachmentUploadSession {
    QString uploadUrl;
    // Form fields to post with the file; non-text values are left out.
    QMap<QString, QString> fields;
    QString objectKey;
    std::optional<QString> publicUrl;

    // None without an upload address and an object key.
    static std::optional<AttachmentUploadSession> fromJson(const QJsonValue& value);
    bool operator==(const AttachmentUploadSession&) const = default;
};

// GET …/attachments/{attachmentId}/access-url: a short-lived address of one
// stored file.
struct AttachmentAccess {
    QString url;
    std::optional<QString> expiresAt;

    // None without an address.
    static std::optional<AttachmentAccess> fromJson(const QJsonValue& value);
    bool operator==(const AttachmentAccess&) const = default;
};

// The body of POST /channels/{channelId}/interactions/commands: a bot command
// picked in the composer and the text the user typed after it.
struct CommandInvocation {
    QString commandId;
    QString rawInput;

    QJsonObject toJson() const;
    bool operator==(const CommandInvocation&) const = default;
};

} // namespace records
} // namespace parlevo::core
