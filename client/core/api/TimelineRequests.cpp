/*
 * Builds the message edit and report requests, and reads reaction answers whose shape may vary,
 * giving std::nullopt where no reaction data is found.
 */
#include "client/core/api/TimelineRequests.h"

#include "client/core/records/RecordFields.h"

#include <QJsonObject>

namespace parlevo::core {

ApiRequest messageEditRequest(QString path, const QString& content, bool suppressLinkPreview) {
    QJsonObject body{{QStringLiteral("content"), content}};
    if (suppressLinkPreview)
        body.insert(QStringLiteral("suppressLinkPreview"), true);
    return ApiRequest::patch(std::move(path), body);
}

ApiRequest messageReportRequest(QString path, const QString& reason) {
    QJsonObject body;
    // The key is left out for a blank reason: "  spam " sends "spam", but "   " sends an empty
    // object.
    if (const QString trimmed = reason.trimmed(); !trimmed.isEmpty())
        body.insert(QStringLiteral("reason"), trimmed);
    return ApiRequest::post(std::move(path), body);
}

std::optional<QList<ReactionDetail>> reactionDetailsOf(const QJsonValue& body) {
    const QJsonValue groups = body.toObject().value(QStringLiteral("reactions"));
    // An empty array still counts as an answer and gives an empty list, not std::nullopt.
    if (groups.isArray())
        return recordsFromJson<ReactionDetail>(groups);
    // Without an array, the whole body is tried as one group.
    if (std::optional<ReactionDetail> group = ReactionDetail::fromJson(body))
        return QList<ReactionDetail>{std::move(*group)};
    return std::nullopt;
}

// Taking the task by value keeps it alive in this coroutine while it waits.
QCoro::Task<ReactionsAnswer> reactionsAnswer(QCoro::Task<QJsonValue> sent) {
    const QJsonValue body = co_await std::move(sent);
    co_return reactionsOf(body);
}

} // namespace parlevo::core
