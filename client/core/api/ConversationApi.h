#pragma once

#include "client/core/api/ReactionKey.h"
#include "client/core/api/TimelineRequests.h"
#include "client/core/records/ConversationRecords.h"
#include "client/core/records/MessageRecords.h"
#include "client/core/records/VoiceRecords.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

class ApiClient;

// What the background path learnt about one conversation: its summary, or
// that the service no longer shows it to the user, or neither (any other
// failure).
struct ConversationLookup {
    std::optional<ConversationSummary> summary;
    bool gone = false;
};

// Direct and group conversations, their messages, reactions and calls.
// Paths are built here only; every call goes through the `api` request path
// and every answer is read as its record.
class ConversationApi {
public:
    explicit ConversationApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<QList<ConversationSummary>> getAll();
    QCoro::Task<ConversationSummary> getConversation(QString conversationId);
    QCoro::Task<ConversationSummary> createDirectConversation(QString userId);
    QCoro::Task<ConversationSummary> createGroupConversation(ConversationMembersDraft draft);
    QCoro::Task<ConversationSummary> addMembers(QString conversationId,
                                                ConversationMembersDraft draft);
    QCoro::Task<ConversationSummary> updateConversation(QString conversationId, QString name);
    // Groups only; the owner removes others, anyone may leave.
    QCoro::Task<> removeMember(QString conversationId, QString userId);
    QCoro::Task<> leave(QString conversationId);
    // GET /conversations/{id} on the background path, which never signs out.
    QCoro::Task<ConversationLookup> lookUpInBackground(QString conversationId);
    QCoro::Task<MessagePage> getMessages(QString conversationId,
                                         std::optional<QString> before = std::nullopt,
                                         int limit = 50);
    QCoro::Task<MessageContext> getMessageContext(QString conversationId, QString messageId,
                                                  int before = 25, int after = 25);
    QCoro::Task<Message> sendMessage(QString conversationId, MessageDraft draft);
    QCoro::Task<Message> editMessage(QString conversationId, QString messageId, QString content,
                                     bool suppressLinkPreview = false);
    QCoro::Task<> deleteMessage(QString conversationId, QString messageId);
    // A blank reason sends none.
    QCoro::Task<> reportMessage(QString conversationId, QString messageId, QString reason = {});
    QCoro::Task<> clearAllReactions(QString conversationId, QString messageId);
    QCoro::Task<QList<ReactionDetail>> getReactionDetails(QString conversationId, QString messageId,
                                                          ReactionKey reaction);
    QCoro::Task<ReactionsAnswer> addReaction(QString conversationId, QString messageId,
                                             ReactionKey reaction);
    QCoro::Task<ReactionsAnswer> removeReaction(QString conversationId, QString messageId,
                                                ReactionKey reaction);
    QCoro::Task<JoinVoiceResponse> joinVoice(QString conversationId);
    QCoro::Task<> leaveVoice(QString conversationId);
    QCoro::Task<QList<VoiceParticipant>> getVoiceParticipants(QString conversationId);
    QCoro::Task<> pingVoice(QString conversationId);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
