/*
 * Turns operations on conversations into HTTP requests and hands them to the shared ApiClient.
 * Each method builds a path, adds a query or JSON body where one is needed, and chooses how the
 * answer is read: as a record, a list, through a custom reader, or not at all. Apart from
 * lookUpInBackground these are plain functions that return a task without awaiting it, so their
 * arguments are used up before they return. The object keeps only a reference to the client, which
 * must outlive it.
 */
#include "client/core/api/ConversationApi.h"

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiRequest.h"

#include <QJsonObject>

namespace parlevo::core {

QCoro::Task<QList<ConversationSummary>> ConversationApi::getAll() {
    return m_api.sendForList<ConversationSummary>(
        ApiRequest::get(QStringLiteral("/conversations")));
}

QCoro::Task<ConversationSummary> ConversationApi::getConversation(QString conversationId) {
    return m_api.sendForRecord<ConversationSummary>(
        ApiRequest::get(route(u"/conversations/{}", {conversationId})));
}

// The other user is named in the path and no body is sent, unlike group creation, which describes
// its members in JSON.
QCoro::Task<ConversationSummary> ConversationApi::createDirectConversation(QString userId) {
    return m_api.sendForRecord<ConversationSummary>(
        ApiRequest::post(route(u"/conversations/direct/{}", {userId})));
}

QCoro::Task<ConversationSummary>
ConversationApi::createGroupConversation(ConversationMembersDraft draft) {
    // The same draft type also serves addMembers. The to...Json call decides the body's shape, so
    // it has to match the route it is posted to.
    return m_api.sendForRecord<ConversationSummary>(
        ApiRequest::post(QStringLiteral("/conversations/group"), draft.toGroupJson()));
}

QCoro::Task<ConversationSummary> ConversationApi::addMembers(QString conversationId,
                                                             ConversationMembersDraft draft) {
    return m_api.sendForRecord<ConversationSummary>(ApiRequest::post(
        route(u"/conversations/{}/members", {conversationId}), draft.toAddMembersJson()));
}

QCoro::Task<ConversationSummary> ConversationApi::updateConversation(QString conversationId,
                                                                     QString name) {
    // The patch carries the name alone, so no other property of the conversation is mentioned in
    // the request.
    return m_api.sendForRecord<ConversationSummary>(
        ApiRequest::patch(route(u"/conversations/{}", {conversationId}),
                          QJsonObject{{QStringLiteral("name"), name}}));
}

QCoro::Task<> ConversationApi::removeMember(QString conversationId, QString userId) {
    // Ids fill the placeholders in list order: c1 and u2 give /conversations/c1/members/u2. Both
    // are plain strings, so swapping them would still compile.
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/conversations/{}/members/{}", {conversationId, userId})));
}

QCoro::Task<> ConversationApi::leave(QString conversationId) {
    // The path ends in the caller's own membership, so no user id is passed; removeMember is the
    // variant that names somebody.
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/conversations/{}/membership", {conversationId})));
}

// This one is a coroutine, so the id is taken by value and stays valid in its frame while the
// request is pending.
QCoro::Task<ConversationLookup> ConversationApi::lookUpInBackground(QString conversationId) {
    QCoro::Task<std::optional<HttpResponse>> request =
        m_api.fetchWithAuth(ApiRequest::get(route(u"/conversations/{}", {conversationId})));
    const std::optional<HttpResponse> response = co_await std::move(request);
    ConversationLookup lookup;
    // Without a response nothing was learnt: the default lookup has no summary and gone is false,
    // so the caller must not drop the conversation.
    if (!response)
        co_return lookup;
    // Only a 404 sets gone. A 500 or 403 leaves both fields at their defaults, the same result as
    // no response. A successful answer never sets gone, even if its body yields no summary.
    if (response->isSuccess())
        lookup.summary = ConversationSummary::fromJson(ApiClient::parseBody(response->body));
    else
        lookup.gone = response->status == 404;
    co_return lookup;
}

QCoro::Task<MessagePage> ConversationApi::getMessages(QString conversationId,
                                                      std::optional<QString> before, int limit) {
    ApiRequest request = ApiRequest::get(route(u"/conversations/{}/messages", {conversationId}));
    // The optional is passed on as it is, so a caller without a starting point needs no separate
    // branch here.
    request.withQuery(QStringLiteral("before"), before);
    request.withQuery(QStringLiteral("limit"), QString::number(limit));
    return m_api.sendForRecord<MessagePage>(std::move(request));
}

QCoro::Task<MessageContext> ConversationApi::getMessageContext(QString conversationId,
                                                               QString messageId, int before,
                                                               int after) {
    ApiRequest request = ApiRequest::get(
        route(u"/conversations/{}/messages/{}/context", {conversationId, messageId}));
    // Here before and after are both numbers, 25 each by default, while the before of getMessages
    // is optional text. The shared query name does not mean a shared type.
    request.withQuery(QStringLiteral("before"), QString::number(before));
    request.withQuery(QStringLiteral("after"), QString::number(after));
    return m_api.sendForRecord<MessageContext>(std::move(request));
}

QCoro::Task<Message> ConversationApi::sendMessage(QString conversationId, MessageDraft draft) {
    // The draft has a separate toChannelJson for channel messages; this route takes the
    // conversation form.
    return m_api.sendForRecord<Message>(ApiRequest::post(
        route(u"/conversations/{}/messages", {conversationId}), draft.toConversationJson()));
}

QCoro::Task<Message> ConversationApi::editMessage(QString conversationId, QString messageId,
                                                  QString content, bool suppressLinkPreview) {
    // MessageApi::edit builds its request with the same helper, so a change to the helper affects
    // edits in channels and conversations alike.
    return m_api.sendForRecord<Message>(
        messageEditRequest(route(u"/conversations/{}/messages/{}", {conversationId, messageId}),
                           content, suppressLinkPreview));
}

QCoro::Task<> ConversationApi::deleteMessage(QString conversationId, QString messageId) {
    return m_api.sendWithoutResult(
        ApiRequest::del(route(u"/conversations/{}/messages/{}", {conversationId, messageId})));
}

QCoro::Task<> ConversationApi::reportMessage(QString conversationId, QString messageId,
                                             QString reason) {
    return m_api.sendWithoutResult(messageReportRequest(
        route(u"/conversations/{}/messages/{}/report", {conversationId, messageId}), reason));
}

QCoro::Task<> ConversationApi::clearAllReactions(QString conversationId, QString messageId) {
    // Without the trailing /me the path addresses the reactions of the whole message, not just the
    // caller's own.
    return m_api.sendWithoutResult(ApiRequest::del(
        route(u"/conversations/{}/messages/{}/reactions", {conversationId, messageId})));
}

QCoro::Task<QList<ReactionDetail>> ConversationApi::getReactionDetails(QString conversationId,
                                                                       QString messageId,
                                                                       ReactionKey reaction) {
    ApiRequest request = ApiRequest::get(
        route(u"/conversations/{}/messages/{}/reactions/details", {conversationId, messageId}));
    // A GET names its reaction in the query, whereas adding and removing put the same key into a
    // JSON body.
    reaction.addToQuery(request);
    return m_api.sendAndRead(std::move(request), reactionDetailsOf);
}

QCoro::Task<ReactionsAnswer> ConversationApi::addReaction(QString conversationId, QString messageId,
                                                          ReactionKey reaction) {
    // The client's task is passed on unawaited; reactionsAnswer wraps it and produces the
    // ReactionsAnswer.
    return reactionsAnswer(m_api.send(ApiRequest::put(
        route(u"/conversations/{}/messages/{}/reactions/me", {conversationId, messageId}),
        reaction.toJson())));
}

QCoro::Task<ReactionsAnswer>
ConversationApi::removeReaction(QString conversationId, QString messageId, ReactionKey reaction) {
    // This DELETE has a body because the path says only whose reaction it is. Without the JSON
    // nothing in the request would tell which one to remove.
    return reactionsAnswer(m_api.send(ApiRequest::del(
        route(u"/conversations/{}/messages/{}/reactions/me", {conversationId, messageId}),
        reaction.toJson())));
}

QCoro::Task<JoinVoiceResponse> ConversationApi::joinVoice(QString conversationId) {
    return m_api.sendAndRead(
        ApiRequest::post(route(u"/conversations/{}/voice/join", {conversationId})),
        [](const QJsonValue& body) {
            // The scope is fixed here since this route serves conversations; ChannelVoiceApi::join
            // uses the same reader with Channel.
            return JoinVoiceResponse::fromJson(body, VoiceScope::Conversation);
        });
}

QCoro::Task<> ConversationApi::leaveVoice(QString conversationId) {
    return m_api.sendWithoutResult(
        ApiRequest::post(route(u"/conversations/{}/voice/leave", {conversationId})));
}

QCoro::Task<QList<VoiceParticipant>> ConversationApi::getVoiceParticipants(QString conversationId) {
    return m_api.sendForList<VoiceParticipant>(
        ApiRequest::get(route(u"/conversations/{}/voice/participants", {conversationId})));
}

QCoro::Task<> ConversationApi::pingVoice(QString conversationId) {
    // Needs only the conversation id: the request has no body and its answer is not read.
    return m_api.sendWithoutResult(
        ApiRequest::post(route(u"/conversations/{}/voice/ping", {conversationId})));
}

} // namespace parlevo::core
