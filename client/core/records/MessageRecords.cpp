/*
 * Turns the service's JSON for messages, reactions, search results, typing and uploads into
 * records, and drafts and requests back into JSON bodies. The readers turn the value into an
 * object, which is empty for any other JSON type, return none when a required id, URL or list is
 * missing, and otherwise fill in the rest. Larger records call the readers of smaller ones: a page
 * reads messages, and a message reads its reply, attachments, reactions and link preview. An
 * unreadable reply or preview is simply left unset and the message is kept.
 */
#include "client/core/records/MessageRecords.h"

#include "client/core/records/RecordFields.h"

#include <QRegularExpression>

namespace parlevo::core {
inline namespace records {

namespace {

// Files handed around by the service are far below this; anything above is
// nonsense and must not overflow size arithmetic.
constexpr qint64 largestFileSize = qint64(1) << 50;

// A recognised `kind` wins. If it is missing or unknown, a readable custom emoji makes the
// reaction custom and everything else counts as unicode. Callers must therefore read `customEmoji`
// before they ask for the kind.
ReactionKind kindOf(const QJsonObject& object, const std::optional<CustomEmoji>& customEmoji) {
    const QString kind = object.value(u"kind").toString();
    if (kind == u"custom")
        return ReactionKind::Custom;
    if (kind == u"unicode")
        return ReactionKind::Unicode;
    return customEmoji ? ReactionKind::Custom : ReactionKind::Unicode;
}

// The timeline id of an event or message: a channel id or a conversation id.
bool hasTimeline(const QString& channelId, const QString& conversationId) {
    return !channelId.isEmpty() || !conversationId.isEmpty();
}

} // namespace

std::optional<ReplyReference> ReplyReference::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> authorId = nonEmptyText(object, u"authorId");
    if (!authorId)
        return std::nullopt;
    // Filled by position, so the order here must follow the field declarations; several neighbours
    // are plain strings that could be swapped without a compile error.
    return ReplyReference{*authorId, object.value(u"authorDisplayName").toString(),
                          optionalText(object, u"authorAvatarUrl"),
                          object.value(u"content").toString(), flag(object, u"isDeleted", false)};
}

std::optional<MessageAttachment> MessageAttachment::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    if (!id)
        return std::nullopt;
    MessageAttachment attachment;
    attachment.id = *id;
    attachment.fileName = object.value(u"fileName").toString();
    attachment.url = object.value(u"url").toString();
    attachment.sizeBytes = wholeNumber(object, u"sizeBytes", 0, 0, largestFileSize);
    attachment.contentType = object.value(u"contentType").toString();
    // The content type is handed over as the default for `isImage`, so it has to be read first.
    // Case is ignored: "IMAGE/PNG" counts as an image.
    attachment.isImage =
        flag(object, u"isImage", attachment.contentType.startsWith(u"image/", Qt::CaseInsensitive));
    return attachment;
}

std::optional<CustomEmoji> CustomEmoji::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    if (!id)
        return std::nullopt;
    return CustomEmoji{*id, object.value(u"name").toString(), object.value(u"imageUrl").toString()};
}

std::optional<MessageReaction> MessageReaction::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> key = nonEmptyText(object, u"key");
    if (!key)
        return std::nullopt;
    MessageReaction reaction;
    reaction.key = *key;
    reaction.unicodeEmoji = nonEmptyText(object, u"unicodeEmoji");
    reaction.customEmoji = CustomEmoji::fromJson(object.value(u"customEmoji"));
    reaction.kind = kindOf(object, reaction.customEmoji);
    reaction.count = countField(object, u"count");
    reaction.reactedByCurrentUser = flag(object, u"reactedByCurrentUser", false);
    return reaction;
}

// None and an empty list mean different things: none says the body carries no reactions array,
// while an empty list says that no reactions are left.
std::optional<QList<MessageReaction>> reactionsOf(const QJsonValue& body) {
    const QJsonValue reactions = body.toObject().value(u"reactions");
    if (!reactions.isArray())
        return std::nullopt;
    return recordsFromJson<MessageReaction>(reactions);
}

std::optional<LinkPreview> LinkPreview::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> url = nonEmptyText(object, u"url");
    if (!url)
        return std::nullopt;
    return LinkPreview{*url, optionalText(object, u"siteName"), optionalText(object, u"title"),
                       optionalText(object, u"description"), optionalText(object, u"imageUrl")};
}

// The five keys are written every time, including those whose text has no value, so the shape of
// the object does not vary.
QJsonObject LinkPreview::toJson() const {
    return QJsonObject{
        {QStringLiteral("url"), url},
        {QStringLiteral("siteName"), nullable(siteName)},
        {QStringLiteral("title"), nullable(title)},
        {QStringLiteral("description"), nullable(description)},
        {QStringLiteral("imageUrl"), nullable(imageUrl)},
    };
}

MessageMentions mentionsIn(const QString& content) {
    // The first group is "&" for a role and empty for a user; the second is 36 hex digits or
    // hyphens, the length of a hyphenated UUID. Only the length and the characters are checked,
    // not where the hyphens stand. Being static, the pattern is built once.
    static const QRegularExpression token(QStringLiteral("<@(&?)([0-9A-Fa-f-]{36})>"));
    MessageMentions mentions;
    for (const QRegularExpressionMatch& match : token.globalMatch(content)) {
        QStringList& ids = match.capturedView(1).isEmpty() ? mentions.userIds : mentions.roleIds;
        const QString id = match.captured(2);
        // Each id is kept once, in order of first appearance. The comparison is case-sensitive, so
        // the same id in upper and lower case gives two entries.
        if (!ids.contains(id))
            ids.append(id);
    }
    return mentions;
}

// Only the id is required. A message without a channel or conversation id is still returned, which
// lets ConversationSummary add its own id afterwards.
std::optional<Message> Message::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = nonEmptyText(object, u"id");
    if (!id)
        return std::nullopt;
    Message message;
    message.id = *id;
    message.channelId = object.value(u"channelId").toString();
    message.conversationId = object.value(u"conversationId").toString();
    message.authorId = object.value(u"authorId").toString();
    message.authorUsername = object.value(u"authorUsername").toString();
    message.authorDisplayName = object.value(u"authorDisplayName").toString();
    message.authorAvatarUrl = optionalText(object, u"authorAvatarUrl");
    message.content = object.value(u"content").toString();
    message.createdAt = object.value(u"createdAt").toString();
    message.editedAt = nonEmptyText(object, u"editedAt");
    message.isDeleted = flag(object, u"isDeleted", false);
    message.pinnedAt = nonEmptyText(object, u"pinnedAt");
    message.replyTo = ReplyReference::fromJson(object.value(u"replyTo"));
    message.attachments = recordsFromJson<MessageAttachment>(object.value(u"attachments"));
    message.reactions = recordsFromJson<MessageReaction>(object.value(u"reactions"));
    message.linkPreview = LinkPreview::fromJson(object.value(u"linkPreview"));
    return message;
}

std::optional<MessagePage> MessagePage::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    // A missing array makes the page unreadable, whereas an empty array is a valid page without
    // messages.
    if (!object.value(u"messages").isArray())
        return std::nullopt;
    MessagePage page;
    page.messages = recordsFromJson<Message>(object.value(u"messages"));
    page.hasMore = flag(object, u"hasMore", false);
    page.oldestId = nonEmptyText(object, u"oldestId");
    // The fallback takes the first message as the oldest, so it relies on the list running from
    // oldest to newest. It uses the parsed list, so an entry dropped for lack of an id cannot
    // become the anchor. An empty page without `oldestId` keeps none.
    if (!page.oldestId && !page.messages.isEmpty())
        page.oldestId = page.messages.constFirst().id;
    return page;
}

std::optional<MessageContext> MessageContext::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> messageId = nonEmptyText(object, u"messageId");
    // The message id is required along with the list, because the context is built around that
    // message.
    if (!object.value(u"messages").isArray() || !messageId)
        return std::nullopt;
    return MessageContext{recordsFromJson<Message>(object.value(u"messages")),
                          flag(object, u"hasOlder", false), flag(object, u"hasNewer", false),
                          *messageId};
}

// Accepts a bare array or an object with the list under `messages` or `items`. If `messages` is an
// array it wins, even when it is empty.
QList<Message> pinnedMessagesFromJson(const QJsonValue& body) {
    if (body.isArray())
        return recordsFromJson<Message>(body);
    const QJsonObject object = body.toObject();
    const QJsonValue messages = object.value(u"messages");
    return recordsFromJson<Message>(messages.isArray() ? messages : object.value(u"items"));
}

// Accepts three shapes, tried in this order: a bare array, which carries no cursor; an object with
// `results` or `items`; and an object with `messages`. Anything else gives none. The order matters
// when an object has several lists: with both `results` and `messages`, only `results` is read.
std::optional<SearchPage> SearchPage::fromJson(const QJsonValue& value) {
    QJsonArray items;
    SearchPage page;
    if (value.isArray()) {
        items = value.toArray();
    } else if (const QJsonObject object = value.toObject();
               object.value(u"results").isArray() || object.value(u"items").isArray()) {
        const QJsonValue results = object.value(u"results");
        items = (results.isArray() ? results : object.value(u"items")).toArray();
        for (const QStringView key : {u"nextCursor", u"beforeMessageId", u"cursor"}) {
            // The assignment inside the condition is intended: the first key with a value sets the
            // cursor and ends the search. With `nextCursor` absent and `beforeMessageId` "42", the
            // cursor is "42". If no key has one, the cursor stays none.
            if ((page.nextCursor = nonEmptyText(object, key)))
                break;
        }
    } else if (object.value(u"messages").isArray()) {
        // `object` was declared in the condition of the branch before and is still in scope here.
        items = object.value(u"messages").toArray();
        page.nextCursor = nonEmptyText(object, u"beforeMessageId");
    } else {
        return std::nullopt;
    }
    // Const access keeps the loop from detaching the array, which may share its data with the
    // parsed body.
    for (const QJsonValue& item : std::as_const(items)) {
        const QJsonObject element = item.toObject();
        // An item is either a wrapper holding the hit under `message`, perhaps with an excerpt, or
        // the message itself. Only a wrapper can supply an excerpt.
        const bool wrapped = element.value(u"message").isObject();
        std::optional<Message> message =
            Message::fromJson(wrapped ? element.value(u"message") : item);
        // One unreadable item is skipped without failing the page, so there can be fewer results
        // than items.
        if (!message)
            continue;
        std::optional<QString> excerpt;
        if (wrapped) {
            excerpt = optionalText(element, u"excerpt");
            // An excerpt of nothing but spaces is treated as absent, so callers need only test
            // whether there is one.
            if (excerpt && excerpt->trimmed().isEmpty())
                excerpt.reset();
        }
        page.results.append(SearchResult{std::move(*message), std::move(excerpt)});
    }
    return page;
}

std::optional<MessageReactionsChange> MessageReactionsChange::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    MessageReactionsChange change{object.value(u"channelId").toString(),
                                  object.value(u"conversationId").toString(),
                                  object.value(u"messageId").toString(),
                                  {}};
    std::optional<QList<MessageReaction>> reactions = reactionsOf(object);
    // The event needs a message id, at least one timeline id and a reactions array. An empty array
    // passes and yields a change with no reactions; a missing one is refused, so it cannot be
    // mistaken for that.
    if (change.messageId.isEmpty() || !hasTimeline(change.channelId, change.conversationId) ||
        !reactions)
        return std::nullopt;
    change.reactions = std::move(*reactions);
    return change;
}

std::optional<MessageRemoval> MessageRemoval::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    MessageRemoval removal{object.value(u"channelId").toString(),
                           object.value(u"conversationId").toString(),
                           object.value(u"messageId").toString()};
    // One of the two timeline ids is enough, since a message belongs to a channel or to a
    // conversation.
    if (removal.messageId.isEmpty() || !hasTimeline(removal.channelId, removal.conversationId))
        return std::nullopt;
    return removal;
}

std::optional<ReactionUser> ReactionUser::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!userId)
        return std::nullopt;
    return ReactionUser{*userId, object.value(u"username").toString(),
                        object.value(u"displayName").toString(), optionalText(object, u"avatarUrl"),
                        flag(object, u"isCurrentUser", false)};
}

std::optional<ReactionDetail> ReactionDetail::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> key = nonEmptyText(object, u"key");
    if (!key)
        return std::nullopt;
    ReactionDetail detail;
    detail.key = *key;
    detail.unicodeEmoji = nonEmptyText(object, u"unicodeEmoji");
    detail.customEmoji = CustomEmoji::fromJson(object.value(u"customEmoji"));
    // Has to follow `customEmoji`, which decides the kind when the service sends no known one.
    detail.kind = kindOf(object, detail.customEmoji);
    detail.users = recordsFromJson<ReactionUser>(object.value(u"users"));
    return detail;
}

// The caller names the field that holds the scope id, so one reader serves different kinds of
// scope. The entry keeps only the id and not the field it came from, so the caller has to remember
// which scope it asked for.
std::optional<TypingEntry> TypingEntry::fromJson(const QJsonValue& value, QStringView scopeKey) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> scopeId = nonEmptyText(object, scopeKey);
    const std::optional<QString> userId = nonEmptyText(object, u"userId");
    if (!scopeId || !userId)
        return std::nullopt;
    return TypingEntry{*scopeId, *userId, object.value(u"username").toString(),
                       object.value(u"displayName").toString()};
}

// Extends the conversation body, so a field added there is sent to channels as well. The reply id
// and the attachment list are written even when there is no reply or file.
QJsonObject MessageDraft::toChannelJson() const {
    QJsonArray files;
    for (const DraftAttachment& attachment : attachments)
        files.append(QJsonObject{{QStringLiteral("objectKey"), attachment.objectKey},
                                 {QStringLiteral("fileName"), attachment.fileName}});
    QJsonObject body = toConversationJson();
    body.insert(QStringLiteral("replyToMessageId"), nullable(replyToMessageId));
    body.insert(QStringLiteral("attachments"), files);
    return body;
}

// Replies and attachments are not part of this body, even if the draft holds them. The preview and
// the suppress flag are written only when set, and independently of each other, so a draft with
// both sends both.
QJsonObject MessageDraft::toConversationJson() const {
    QJsonObject body{{QStringLiteral("content"), content}};
    if (linkPreview)
        body.insert(QStringLiteral("linkPreview"), linkPreview->toJson());
    if (suppressLinkPreview)
        body.insert(QStringLiteral("suppressLinkPreview"), true);
    return body;
}

QJsonObject UploadSessionRequest::toJson() const {
    return QJsonObject{{QStringLiteral("fileName"), fileName},
                       {QStringLiteral("contentType"), contentType},
                       {QStringLiteral("size"), size}};
}

std::optional<AttachmentUploadSession> AttachmentUploadSession::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> uploadUrl = nonEmptyText(object, u"uploadUrl");
    const std::optional<QString> objectKey = nonEmptyText(object, u"objectKey");
    // Both values are required: the URL is where the upload goes, and the object key is what a
    // draft attachment later sends in the message body.
    if (!uploadUrl || !objectKey)
        return std::nullopt;
    AttachmentUploadSession session;
    session.uploadUrl = *uploadUrl;
    session.objectKey = *objectKey;
    session.publicUrl = optionalText(object, u"publicUrl");
    const QJsonObject fields = object.value(u"fields").toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Values that are not strings are skipped instead of becoming empty text under their key.
        // A missing `fields` object gives no entries, and the session is still valid.
        if (it.value().isString())
            session.fields.insert(it.key(), it.value().toString());
    }
    return session;
}

std::optional<AttachmentAccess> AttachmentAccess::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> url = nonEmptyText(object, u"url");
    if (!url)
        return std::nullopt;
    // Only the URL is required; without an expiry the access record is still returned, with
    // `expiresAt` unset.
    return AttachmentAccess{*url, nonEmptyText(object, u"expiresAt")};
}

QJsonObject CommandInvocation::toJson() const {
    return QJsonObject{{QStringLiteral("commandId"), commandId},
                       {QStringLiteral("rawInput"), rawInput}};
}

} // namespace records
} // namespace parlevo::core
