/*
 * Maps each message operation to one HTTP request on a channel's path and passes it to the shared
 * client. The methods are plain functions, not coroutines: they build the request, move it into
 * the client and return the client's task directly. Those that end in `send` yield the answer as
 * raw JSON, and those that end in `sendWithoutResult` yield completion alone. Nothing is cached or
 * checked here, so bodies and ids go out as the caller gave them.
 */
#include "client/core/MessageApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiRequest.h"

#include <QJsonArray>

namespace parlevo::core {

// Reads one page of a channel. `before` is handed on as an optional, while the limit is turned
// into text first; with the default of 50 the query carries limit=50.
QCoro::Task<QJsonValue> MessageApi::getMessages(QString channelId, std::optional<QString> before,
                                                int limit) {
    ApiRequest request{"GET", route(u"/channels/{}/messages", {channelId})};
    request.withQuery(QStringLiteral("before"), before);
    request.withQuery(QStringLiteral("limit"), QString::number(limit));
    return m_api.send(std::move(request));
}

// Here `before` and `after` are numbers, unlike the text `before` of getMessages. The defaults ask
// for 25 and 25 around the message named in the path.
QCoro::Task<QJsonValue> MessageApi::getMessageContext(QString channelId, QString messageId,
                                                      int before, int after) {
    ApiRequest request{"GET", route(u"/channels/{}/messages/{}/context", {channelId, messageId})};
    request.withQuery(QStringLiteral("before"), QString::number(before));
    request.withQuery(QStringLiteral("after"), QString::number(after));
    return m_api.send(std::move(request));
}

// The body is the caller's own object, posted unchanged to the same path that getMessages reads.
QCoro::Task<QJsonValue> MessageApi::send(QString channelId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/channels/{}/messages", {channelId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> MessageApi::edit(QString channelId, QString messageId, QString content,
                                         bool suppressLinkPreview) {
    ApiRequest request{"PATCH", route(u"/channels/{}/messages/{}", {channelId, messageId})};
    QJsonObject body{{QStringLiteral("content"), content}};
    // The flag is written only when true. Editing to "hi" sends {"content":"hi"}, and with the
    // flag set suppressLinkPreview:true is added; false is never sent.
    if (suppressLinkPreview)
        body.insert(QStringLiteral("suppressLinkPreview"), true);
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<> MessageApi::deleteMessage(QString channelId, QString messageId) {
    ApiRequest request{"DELETE", route(u"/channels/{}/messages/{}", {channelId, messageId})};
    return m_api.sendWithoutResult(std::move(request));
}

// With the header's default argument the body is an empty object, and it is still attached to the
// request.
QCoro::Task<> MessageApi::report(QString channelId, QString messageId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/channels/{}/messages/{}/report", {channelId, messageId})};
    request.withBody(body);
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<> MessageApi::executeCommand(QString channelId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/channels/{}/interactions/commands", {channelId})};
    request.withBody(body);
    return m_api.sendWithoutResult(std::move(request));
}

// The two optional ids are passed on as they are, so how an absent one is treated is up to
// withQuery.
QCoro::Task<QJsonValue> MessageApi::search(QString channelId, QString q,
                                           std::optional<QString> authorId,
                                           std::optional<QString> beforeMessageId,
                                           std::optional<int> limit) {
    ApiRequest request{"GET", route(u"/channels/{}/messages/search", {channelId})};
    request.withQuery(QStringLiteral("q"), q);
    request.withQuery(QStringLiteral("authorId"), authorId);
    request.withQuery(QStringLiteral("beforeMessageId"), beforeMessageId);
    // The limit has to become text, and dereferencing an empty optional is undefined, so it is
    // added only when the caller gave one.
    if (limit)
        request.withQuery(QStringLiteral("limit"), QString::number(*limit));
    return m_api.send(std::move(request));
}

// Takes no message id, since the session belongs to the channel's messages as a whole. The answer
// goes back to the caller; no file data is sent from here.
QCoro::Task<QJsonValue> MessageApi::createAttachmentUploadSession(QString channelId,
                                                                  QJsonObject body) {
    ApiRequest request{"POST",
                       route(u"/channels/{}/messages/attachments/upload-session", {channelId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> MessageApi::getAttachmentAccessUrl(QString channelId, QString messageId,
                                                           QString attachmentId) {
    // The ids are listed in the order of the placeholders: channel, message, attachment. All three
    // are plain strings, so the compiler won't notice a swap.
    ApiRequest request{"GET", route(u"/channels/{}/messages/{}/attachments/{}/access-url",
                                    {channelId, messageId, attachmentId})};
    return m_api.send(std::move(request));
}

// The path stops at `reactions`, without `/me` or a user id, and no reaction key is sent: the
// request names the message's reactions as a whole.
QCoro::Task<> MessageApi::clearAllReactions(QString channelId, QString messageId) {
    ApiRequest request{"DELETE",
                       route(u"/channels/{}/messages/{}/reactions", {channelId, messageId})};
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<QJsonValue> MessageApi::getReactionDetails(QString channelId, QString messageId,
                                                       ReactionKey reaction) {
    ApiRequest request{
        "GET", route(u"/channels/{}/messages/{}/reactions/details", {channelId, messageId})};
    // Being a GET, this carries the reaction in the query, where the methods that change reactions
    // put it in the body.
    reaction.addToQuery(request);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> MessageApi::addReaction(QString channelId, QString messageId,
                                                ReactionKey reaction) {
    ApiRequest request{"PUT",
                       route(u"/channels/{}/messages/{}/reactions/me", {channelId, messageId})};
    request.withBody(reaction.toJson());
    return m_api.send(std::move(request));
}

// Same path as addReaction, told apart by the verb. The DELETE needs its body: the path ends in
// `/me` and doesn't say which reaction is meant.
QCoro::Task<QJsonValue> MessageApi::removeReaction(QString channelId, QString messageId,
                                                   ReactionKey reaction) {
    ApiRequest request{"DELETE",
                       route(u"/channels/{}/messages/{}/reactions/me", {channelId, messageId})};
    request.withBody(reaction.toJson());
    return m_api.send(std::move(request));
}

// Like removeReaction, but a user id takes the place of `/me`, so the reaction of a named user is
// addressed.
QCoro::Task<QJsonValue> MessageApi::removeUserReaction(QString channelId, QString messageId,
                                                       QString userId, ReactionKey reaction) {
    ApiRequest request{"DELETE", route(u"/channels/{}/messages/{}/reactions/users/{}",
                                       {channelId, messageId, userId})};
    request.withBody(reaction.toJson());
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> MessageApi::getPins(QString channelId) {
    ApiRequest request{"GET", route(u"/channels/{}/pins", {channelId})};
    return m_api.send(std::move(request));
}

// Pinning and unpinning share one path and send no body, so PUT against DELETE is the whole
// difference between them.
QCoro::Task<QJsonValue> MessageApi::pin(QString channelId, QString messageId) {
    ApiRequest request{"PUT", route(u"/channels/{}/messages/{}/pin", {channelId, messageId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> MessageApi::unpin(QString channelId, QString messageId) {
    ApiRequest request{"DELETE", route(u"/channels/{}/messages/{}/pin", {channelId, messageId})};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> MessageApi::getReadState(QString channelId) {
    ApiRequest request{"GET", route(u"/channels/{}/read-state", {channelId})};
    return m_api.send(std::move(request));
}

// Written to the path that getReadState reads; the caller decides what the body holds.
QCoro::Task<QJsonValue> MessageApi::updateReadState(QString channelId, QJsonObject body) {
    ApiRequest request{"PUT", route(u"/channels/{}/read-state", {channelId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

} // namespace parlevo::core
