/*
 * Declares the conversation calls as asynchronous methods over one borrowed ApiClient. Methods
 * returning Task<QJsonValue> give back the service's JSON unparsed, and those returning Task<>
 * only signal completion or failure. Arguments are taken by value, so the caller's own strings and
 * objects need not outlive the call.
 */
#pragma once

#include "client/core/ReactionKey.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

// A forward declaration is enough because the class holds only a reference; code that includes
// this header does not pull in the client.
class ApiClient;

// Direct and group conversations, their messages, reactions and calls.
// Paths are built here only; every call goes through the `api` request path.
class ConversationApi {
public:
    explicit ConversationApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<QJsonValue> getAll();
    QCoro::Task<QJsonValue> getConversation(QString conversationId);
    QCoro::Task<QJsonValue> createDirectConversation(QString userId);
    QCoro::Task<QJsonValue> createGroupConversation(QJsonObject body);
    QCoro::Task<QJsonValue> addMembers(QString conversationId, QJsonObject body);
    QCoro::Task<QJsonValue> updateConversation(QString conversationId, QJsonObject body);
    // Called with just an id, this passes no before value and a limit of 50.
    QCoro::Task<QJsonValue> getMessages(QString conversationId,
                                        std::optional<QString> before = std::nullopt,
                                        int limit = 50);
    // The defaults ask for 25 on either side of the message.
    QCoro::Task<QJsonValue> getMessageContext(QString conversationId, QString messageId,
                                              int before = 25, int after = 25);
    QCoro::Task<QJsonValue> sendMessage(QString conversationId, QJsonObject body);
    // Leaving the flag false omits it from the request altogether.
    QCoro::Task<QJsonValue> editMessage(QString conversationId, QString messageId, QString content,
                                        bool suppressLinkPreview = false);
    QCoro::Task<> deleteMessage(QString conversationId, QString messageId);
    QCoro::Task<> reportMessage(QString conversationId, QString messageId, QJsonObject body = {});
    QCoro::Task<> clearAllReactions(QString conversationId, QString messageId);
    QCoro::Task<QJsonValue> getReactionDetails(QString conversationId, QString messageId,
                                               ReactionKey reaction);
    QCoro::Task<QJsonValue> addReaction(QString conversationId, QString messageId,
                                        ReactionKey reaction);
    QCoro::Task<QJsonValue> removeReaction(QString conversationId, QString messageId,
                                           ReactionKey reaction);
    QCoro::Task<QJsonValue> joinVoice(QString conversationId);
    QCoro::Task<> leaveVoice(QString conversationId);
    QCoro::Task<QJsonValue> getVoiceParticipants(QString conversationId);
    QCoro::Task<> pingVoice(QString conversationId);

private:
    // Borrowed, not owned: the client must outlive this object.
    ApiClient& m_api;
};

} // namespace parlevo::core
