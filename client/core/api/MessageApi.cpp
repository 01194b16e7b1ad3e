/*
 * Turns operations on a channel's messages into HTTP requests for the shared ApiClient. Each
 * method builds a path from its ids, adds a query or JSON body where needed, and returns a task
 * for the answer without awaiting it. Edits, reports and reactions go through helpers that
 * ConversationApi uses too, so both kinds of timeline behave alike and a change to a helper
 * reaches both. No call depends on state left by an earlier one.
 */
#include "client/core/api/MessageApi.h"

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiRequest.h"
#include "client/core/api/TimelineRequests.h"

#include <QJsonObject>

namespace parlevo::core {

QCoro::Task<MessagePage> MessageApi::getMessages(QString channelId, std::optional<QString> before,
                                                 int limit) {
    ApiRequest request = ApiRequest::get(route(u"/channels/{}/messages", {channelId}));
    request.withQuery(QStringLiteral("before"), before);
    // The page size is sent on every call, 50 unless the caller chooses another; search instead
    // omits its limit when none is given.
    request.withQuery(QStringLiteral("limit"), QString::number(limit));
    return m_api.sendForRecord<MessagePage>(std::move(request));
}

QCoro::Task<MessageContext> MessageApi::getMessageContext(QString channelId, QString messageId,
                                                          int before, int after) {
    ApiRequest request =
        ApiRequest::get(route(u"/channels/{}/messages/{}/context", {channelId, messageId}));
    // These are counts around the given message, converted to text for the query; by default the
    // request asks for 25 on each side.
    request.withQuery(QStringLiteral("before"), QString::number(before));
    request.withQuery(QStringLiteral("after"), QString::number(after));
    return m_api.sendForRecord<MessageContext>(std::move(request));
}

QCoro::Task<Message> MessageApi::send(QString channelId, MessageDraft draft) {
    // Channel messages use toChannelJson; the same draft type has toConversationJson for the
    // conversation route, and the two are not interchangeable here.
    return m_api.sendForRecord<Message>(
        ApiRequest::post(route(u"/channels/{}/messages", {channelId}), draft.toChannelJson()));
}

QCoro::Task<Message> MessageApi::edit(QString channelId, QString messageId, QString content,
                                      bool suppressLinkPreview) {
    // The path points at the message itself, and the helper adds the content and the preview
    // choice to the request.
    return m_api.sendForRecord<Message>(messageEditRequest(
        route(u"/channels/{}/messages/{}", {channelId, messageId}), content, suppressLinkPreview));
}

QCoro::Task<> MessageApi::deleteMessage(QString channelId, QString messageId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/channels/{}/messages/{}", {channelId, messageId})));
}

QCoro::Task<> MessageApi::report(QString channelId, QString messageId, QString reason) {
    return m_api.sendWithoutResult(messageReportRequest(
        route(u"/channels/{}/messages/{}/report", {channelId, messageId}), reason));
}

QCoro::Task<> MessageApi::executeCommand(QString channelId, CommandInvocation command) {
    // The command travels as JSON to the channel's interactions route, not to its messages route.
    // The answer is not read, so the task tells the caller only that the call completed or failed.
    return m_api.sendWithoutResult(ApiRequest::post(
        route(u"/channels/{}/interactions/commands", {channelId}), command.toJson()));
}

QCoro::Task<SearchPage> MessageApi::search(QString channelId, QString q,
                                           std::optional<QString> authorId,
                                           std::optional<QString> beforeMessageId,
                                           std::optional<int> limit) {
    ApiRequest request = ApiRequest::get(route(u"/channels/{}/messages/search", {channelId}));
    request.withQuery(QStringLiteral("q"), q);
    request.withQuery(QStringLiteral("authorId"), authorId);
    request.withQuery(QStringLiteral("beforeMessageId"), beforeMessageId);
    // The guard is needed because dereferencing an empty optional is undefined behaviour. With no
    // limit the parameter is left out; a limit of 20 is sent as the text "20".
    if (limit)
        request.withQuery(QStringLiteral("limit"), QString::number(*limit));
    return m_api.sendForRecord<SearchPage>(std::move(request));
}

QCoro::Task<AttachmentUploadSession>
MessageApi::createAttachmentUploadSession(QString channelId, UploadSessionRequest file) {
    // This posts only a description of the file and returns the session; no file content passes
    // through this method.
    return m_api.sendForRecord<AttachmentUploadSession>(ApiRequest::post(
        route(u"/channels/{}/messages/attachments/upload-session", {channelId}), file.toJson()));
}

QCoro::Task<AttachmentAccess>
MessageApi::getAttachmentAccessUrl(QString channelId, QString messageId, QString attachmentId) {
    // The three ids fill the placeholders from left to right: c1, m2 and a3 give
    // /channels/c1/messages/m2/attachments/a3/access-url. All are strings, so the compiler will
    // not notice a wrong order.
    return m_api.sendForRecord<AttachmentAccess>(
        ApiRequest::get(route(u"/channels/{}/messages/{}/attachments/{}/access-url",
                              {channelId, messageId, attachmentId})));
}

QCoro::Task<> MessageApi::clearAllReactions(QString channelId, QString messageId) {
    // Clears the reactions of the whole message; removeReaction and removeUserReaction are the
    // narrower calls.
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/channels/{}/messages/{}/reactions", {channelId, messageId})));
}

QCoro::Task<QList<ReactionDetail>>
MessageApi::getReactionDetails(QString channelId, QString messageId, ReactionKey reaction) {
    ApiRequest request = ApiRequest::get(
        route(u"/channels/{}/messages/{}/reactions/details", {channelId, messageId}));
    // The key has to be added before the request is moved into sendAndRead, and it goes into the
    // query since this GET has no body.
    reaction.addToQuery(request);
    return m_api.sendAndRead(std::move(request), reactionDetailsOf);
}

QCoro::Task<ReactionsAnswer> MessageApi::addReaction(QString channelId, QString messageId,
                                                     ReactionKey reaction) {
    // The path ends in /me, so no user id is needed; the body says which reaction is meant.
    return reactionsAnswer(m_api.send(
        ApiRequest::put(route(u"/channels/{}/messages/{}/reactions/me", {channelId, messageId}),
                        reaction.toJson())));
}

QCoro::Task<ReactionsAnswer> MessageApi::removeReaction(QString channelId, QString messageId,
                                                        ReactionKey reaction) {
    return reactionsAnswer(m_api.send(
        ApiRequest::del(route(u"/channels/{}/messages/{}/reactions/me", {channelId, messageId}),
                        reaction.toJson())));
}

QCoro::Task<ReactionsAnswer> MessageApi::removeUserReaction(QString channelId, QString messageId,
                                                            QString userId, ReactionKey reaction) {
    // Like removeReaction, but the path names the user whose reaction goes, in place of /me. The
    // reaction itself is still identified by the JSON body of the DELETE.
    return reactionsAnswer(m_api.send(ApiRequest::del(
        route(u"/channels/{}/messages/{}/reactions/users/{}", {channelId, messageId, userId}),
        reaction.toJson())));
}

QCoro::Task<QList<Message>> MessageApi::getPins(QString channelId) {
    // A custom reader is used because the pins may come as a list or inside an object, which
    // sendForList is not asked to handle here. The lambda spells out its return type since its two
    // return statements have different types.
    return m_api.sendAndRead(ApiRequest::get(route(u"/channels/{}/pins", {channelId})),
                             [](const QJsonValue& body) -> std::optional<QList<Message>> {
                                 // A null, string or number body counts as unreadable and gives
                                 // none, which differs from a readable answer with an empty list
                                 // of pins.
                                 if (!body.isArray() && !body.isObject())
                                     return std::nullopt;
                                 return pinnedMessagesFromJson(body);
                             });
}

QCoro::Task<> MessageApi::pin(QString channelId, QString messageId) {
    // Pinning and unpinning share one path and differ only in the method, PUT or DELETE; neither
    // sends a body.
    return m_api.sendWithoutResult(
        ApiRequest::put(route(u"/channels/{}/messages/{}/pin", {channelId, messageId})));
}

QCoro::Task<> MessageApi::unpin(QString channelId, QString messageId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/channels/{}/messages/{}/pin", {channelId, messageId})));
}

QCoro::Task<ReadStateSnapshot> MessageApi::getReadState(QString channelId) {
    return m_api.sendForRecord<ReadStateSnapshot>(
        ApiRequest::get(route(u"/channels/{}/read-state", {channelId})));
}

QCoro::Task<ReadStateSnapshot> MessageApi::updateReadState(QString channelId,
                                                           QString lastReadMessageId) {
    // Writes to the path that getReadState reads and returns the same record type, so the caller
    // gets a snapshot from the answer without a second request.
    return m_api.sendForRecord<ReadStateSnapshot>(
        ApiRequest::put(route(u"/channels/{}/read-state", {channelId}),
                        QJsonObject{{QStringLiteral("lastReadMessageId"), lastReadMessageId}}));
}

} // namespace parlevo::core
