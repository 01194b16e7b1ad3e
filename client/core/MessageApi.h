/*
 * Declares the calls a client can make on a channel's messages, each returning a task for one
 * request. Methods declared with `QCoro::Task<QJsonValue>` give the answer unparsed, and those
 * with `QCoro::Task<>` report completion without a body. Arguments are taken by value, so a
 * caller's temporaries needn't outlive the call.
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

// A forward declaration is enough, because the class holds the client by reference and calls it in
// the source file alone.
class ApiClient;

// Channel messages, attachments, reactions, pins and read state.
// Paths are built here only; every call goes through the `api` request path.
class MessageApi {
public:
    // The client is borrowed, not owned, and must outlive this object.
    explicit MessageApi(ApiClient& api)
        : m_api(api) {}

    // Without `before` the call names no starting point; pass one to page further.
    QCoro::Task<QJsonValue>
    getMessages(QString channelId, std::optional<QString> before = std::nullopt, int limit = 50);
    QCoro::Task<QJsonValue> getMessageContext(QString channelId, QString messageId, int before = 25,
                                              int after = 25);
    QCoro::Task<QJsonValue> send(QString channelId, QJsonObject body);
    QCoro::Task<QJsonValue> edit(QString channelId, QString messageId, QString content,
                                 bool suppressLinkPreview = false);
    QCoro::Task<> deleteMessage(QString channelId, QString messageId);
    QCoro::Task<> report(QString channelId, QString messageId, QJsonObject body = {});
    QCoro::Task<> executeCommand(QString channelId, QJsonObject body);
    // An absent limit is left out of the query, unlike getMessages, which sends its default of 50.
    QCoro::Task<QJsonValue> search(QString channelId, QString q,
                                   std::optional<QString> authorId = std::nullopt,
                                   std::optional<QString> beforeMessageId = std::nullopt,
                                   std::optional<int> limit = std::nullopt);
    QCoro::Task<QJsonValue> createAttachmentUploadSession(QString channelId, QJsonObject body);
    QCoro::Task<QJsonValue> getAttachmentAccessUrl(QString channelId, QString messageId,
                                                   QString attachmentId);
    QCoro::Task<> clearAllReactions(QString channelId, QString messageId);
    QCoro::Task<QJsonValue> getReactionDetails(QString channelId, QString messageId,
                                               ReactionKey reaction);
    QCoro::Task<QJsonValue> addReaction(QString channelId, QString messageId, ReactionKey reaction);
    QCoro::Task<QJsonValue> removeReaction(QString channelId, QString messageId,
                                           ReactionKey reaction);
    QCoro::Task<QJsonValue> removeUserReaction(QString channelId, QString messageId, QString userId,
                                               ReactionKey reaction);
    QCoro::Task<QJsonValue> getPins(QString channelId);
    QCoro::Task<QJsonValue> pin(QString channelId, QString messageId);
    QCoro::Task<QJsonValue> unpin(QString channelId, QString messageId);
    QCoro::Task<QJsonValue> getReadState(QString channelId);
    QCoro::Task<QJsonValue> updateReadState(QString channelId, QJsonObject body);

private:
    // A reference can't be reseated, so an instance stays with one client and can't be assigned
    // to.
    ApiClient& m_api;
};

} // namespace parlevo::core
