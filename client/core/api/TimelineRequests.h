#pragma once

#include "client/core/api/ApiRequest.h"
#include "client/core/records/MessageRecords.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace parlevo::core {

// What channel and conversation timelines send and read alike.

// The reaction list of an add or remove answer; none when the answer has no
// list, so that the caller works the change out itself.
using ReactionsAnswer = std::optional<QList<MessageReaction>>;

// A PATCH of a message's content; the preview flag is sent only when set.
ApiRequest messageEditRequest(QString path, const QString& content, bool suppressLinkPreview);

// A report of a message, with its reason trimmed; a blank reason sends none.
ApiRequest messageReportRequest(QString path, const QString& reason);

// The groups of a reaction details answer: its `reactions` list, or the
// answer itself when it is a single group; none for anything else.
std::optional<QList<ReactionDetail>> reactionDetailsOf(const QJsonValue& body);

// The answer of a reaction change, read as its reaction list.
QCoro::Task<ReactionsAnswer> reactionsAnswer(QCoro::Task<QJsonValue> sent);

} // namespace parlevo::core
