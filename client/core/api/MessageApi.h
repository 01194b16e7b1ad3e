#pragma once

#include "client/core/api/ReactionKey.h"
#include "client/core/api/TimelineRequests.h"
#include "client/core/records/MessageRecords.h"
#include "client/core/records/ReadStateRecords.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

class ApiClient;

// Channel messages, attachments, reactions, pins and read state.
// Paths are built here only; every call goes through the `api` request path
// and every answer is read as its record.
class MessageApi {
public:
    explicit MessageApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<MessagePage>
    getMessages(QString channelId, std::optional<QString> before = std::nullopt, int limit = 50);
    QCoro::Task<MessageContext> getMessageContext(QString channelId, QString messageId,
                                                  int before = 25, int after = 25);
    QCoro::Task<Message> send(QString channelId, MessageDraft draft);
    QCoro::Task<Message> edit(QString channelId, QString messageId, QString content,
                              bool suppressLinkPreview = false);
    QCoro::Task<> deleteMessage(QString channelId, QString messageId);
    // A blank reason sends none.
    QCoro::Task<> report(QString channelId, QString messageId, QString reason = {});
    QCoro::Task<> executeCommand(QString channelId, CommandInvocation command);
    QCoro::Task<SearchPage> search(QString channelId, QString q,
                                   std::optional<QString> authorId = std::nullopt,
                                   std::optional<QString> beforeMessageId = std::nullopt,
                                   std::optional<int> limit = std::nullopt);
    QCoro::Task<AttachmentUploadSession> createAttachmentUploadSession(QString channelId,
                                                                       UploadSessionRequest file);
    QCoro::Task<AttachmentAccess> getAttachmentAccessUrl(QString channelId, QString messageId,
                                                         QString attachmentId);
    QCoro::Task<> clearAllReactions(QString channelId, QString messageId);
    QCoro::Task<QList<ReactionDetail>> getReactionDetails(QString channelId, QString messageId,
                                                          ReactionKey reaction);
    QCoro::Task<ReactionsAnswer> addReaction(QString channelId, QString messageId,
                                             ReactionKey reaction);
    QCoro::Task<ReactionsAnswer> removeReaction(QString channelId, QString messageId,
                                                ReactionKey reaction);
    QCoro::Task<ReactionsAnswer> removeUserReaction(QString channelId, QString messageId,
                                                    QString userId, ReactionKey reaction);
    // A bare list, or an object holding one under `messages` or `items`.
    QCoro::Task<QList<Message>> getPins(QString channelId);
    // The pin reaches every client, this one included, with the hub's event;
    // the answers are not read.
    QCoro::Task<> pin(QString channelId, QString messageId);
    QCoro::Task<> unpin(QString channelId, QString messageId);
    QCoro::Task<ReadStateSnapshot> getReadState(QString channelId);
    QCoro::Task<ReadStateSnapshot> updateReadState(QString channelId, QString lastReadMessageId);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
