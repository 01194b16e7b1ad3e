/*
 * Turns each conversation operation into one HTTP request and hands it to the shared ApiClient. A
 * method picks the verb, fills the ids into the path with route(), adds query values or a JSON
 * body where needed, and moves the request into the client. Methods whose answer matters use
 * send() and return the raw JSON; the others use sendWithoutResult(). None of them is a coroutine:
 * they return the client's task directly, so the request is fully built before the caller gets the
 * task. No state is kept between calls.
 */
#include "client/core/ConversationApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiRequest.h"

#include <QJsonArray>

namespace parlevo::core {

QCoro::Task<QJsonValue> ConversationApi::getAll() {
    ApiRequest request{"GET", QStringLiteral("/conversations")};
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ConversationApi::getConversation(QString conversationId) {
    ApiRequest request{"GET", route(u"/conversations/{}", {conversationId})};
    return m_api.send(std::move(request));
}

// The other user is named in the path alone, so no body is attached.
QCoro::Task<QJsonValue> ConversationApi::createDirectConversation(QString userId) {
    ApiRequest request{"POST", route(u"/conversations/direct/{}", {userId})};
    return m_api.send(std::move(request));
}

// The body is forwarded as the caller built it; its fields are not checked here.
QCoro::Task<QJsonValue> ConversationApi::createGroupConversation(QJsonObject body) {
    ApiRequest request{"POST", QStringLiteral("/conversations/group")};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ConversationApi::addMembers(QString conversationId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/conversations/{}/members", {conversationId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

// PATCH on the same path that getConversation() reads, with the body holding whatever the caller
// wants changed.
QCoro::Task<QJsonValue> ConversationApi::updateConversation(QString conversationId,
                                                            QJsonObject body) {
    ApiRequest request{"PATCH", route(u"/conversations/{}", {conversationId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ConversationApi::getMessages(QString conversationId,
                                                     std::optional<QString> before, int limit) {
    ApiRequest request{"GET", route(u"/conversations/{}/messages", {conversationId})};
    // The optional is passed on without a test here, whereas the limit is always given as decimal
    // text, for example 50 as "50".
    request.withQuery(QStringLiteral("before"), before);
    request.withQuery(QStringLiteral("limit"), QString::number(limit));
    return m_api.send(std::move(request));
}

// Both ints go out as decimal text. With the defaults the query holds before=25 and after=25;
// before is a number here, not the optional string that getMessages() takes.
QCoro::Task<QJsonValue> ConversationApi::getMessageContext(QString conversationId,
                                                           QString messageId, int before,
                                                           int after) {
    // The ids must be listed in the order of the placeholders, conversation first and message
    // second; both are strings, so the compiler would not notice a swap.
    ApiRequest request{
        "GET", route(u"/conversations/{}/messages/{}/context", {conversationId, messageId})};
    request.withQuery(QStringLiteral("before"), QString::number(before));
    request.withQuery(QStringLiteral("after"), QString::number(after));
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ConversationApi::sendMessage(QString conversationId, QJsonObject body) {
    ApiRequest request{"POST", route(u"/conversations/{}/messages", {conversationId})};
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ConversationApi::editMessage(QString conversationId, QString messageId,
                                                     QString content, bool suppressLinkPreview) {
    ApiRequest request{"PATCH",
                       route(u"/conversations/{}/messages/{}", {conversationId, messageId})};
    QJsonObject body{{QStringLiteral("content"), content}};
    // The key is sent only when true. An edit to "hi" with the default flag sends just {"content":
    // "hi"}, so a false flag cannot be told apart from one that was never given.
    if (suppressLinkPreview)
        body.insert(QStringLiteral("suppressLinkPreview"), true);
    request.withBody(body);
    return m_api.send(std::move(request));
}

QCoro::Task<> ConversationApi::deleteMessage(QString conversationId, QString messageId) {
    ApiRequest request{"DELETE",
                       route(u"/conversations/{}/messages/{}", {conversationId, messageId})};
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<> ConversationApi::reportMessage(QString conversationId, QString messageId,
                                             QJsonObject body) {
    ApiRequest request{"POST",
                       route(u"/conversations/{}/messages/{}/report", {conversationId, messageId})};
    // The body is attached even when the caller leaves it at its default, an empty object.
    request.withBody(body);
    return m_api.sendWithoutResult(std::move(request));
}

// Addresses the whole reactions collection, without the trailing /me that addReaction() and
// removeReaction() use.
QCoro::Task<> ConversationApi::clearAllReactions(QString conversationId, QString messageId) {
    ApiRequest request{
        "DELETE", route(u"/conversations/{}/messages/{}/reactions", {conversationId, messageId})};
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<QJsonValue> ConversationApi::getReactionDetails(QString conversationId,
                                                            QString messageId,
                                                            ReactionKey reaction) {
    ApiRequest request{"GET", route(u"/conversations/{}/messages/{}/reactions/details",
                                    {conversationId, messageId})};
    // This is a GET, so the reaction travels in the query string instead of a body.
    reaction.addToQuery(request);
    return m_api.send(std::move(request));
}

// Shares its path with removeReaction(); only the verb separates adding from removing, so both
// must keep the same path.
QCoro::Task<QJsonValue> ConversationApi::addReaction(QString conversationId, QString messageId,
                                                     ReactionKey reaction) {
    ApiRequest request{
        "PUT", route(u"/conversations/{}/messages/{}/reactions/me", {conversationId, messageId})};
    request.withBody(reaction.toJson());
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ConversationApi::removeReaction(QString conversationId, QString messageId,
                                                        ReactionKey reaction) {
    ApiRequest request{"DELETE", route(u"/conversations/{}/messages/{}/reactions/me",
                                       {conversationId, messageId})};
    // The path ends in /me for whichever reaction is meant, so this DELETE needs a body to say
    // which one to remove.
    request.withBody(reaction.toJson());
    return m_api.send(std::move(request));
}

QCoro::Task<QJsonValue> ConversationApi::joinVoice(QString conversationId) {
    ApiRequest request{"POST", route(u"/conversations/{}/voice/join", {conversationId})};
    return m_api.send(std::move(request));
}

// Uses sendWithoutResult(), so the caller learns only that the call finished or failed, while
// joinVoice() returns the answer.
QCoro::Task<> ConversationApi::leaveVoice(QString conversationId) {
    ApiRequest request{"POST", route(u"/conversations/{}/voice/leave", {conversationId})};
    return m_api.sendWithoutResult(std::move(request));
}

QCoro::Task<QJsonValue> ConversationApi::getVoiceParticipants(QString conversationId) {
    ApiRequest request{"GET", route(u"/conversations/{}/voice/participants", {conversationId})};
    return m_api.send(std::move(request));
}

QCoro::Task<> ConversationApi::pingVoice(QString conversationId) {
    ApiRequest request{"POST", route(u"/conversations/{}/voice/ping", {conversationId})};
    return m_api.sendWithoutResult(std::move(request));
}

} // namespace parlevo::core
