#include "client/core/api/TimelineRequests.h"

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
    if (const QString trimmed = reason.trimmed(); !trimmed.isEmpty())
        body.insert(QStringLiteral("reason"), trimmed);
    return ApiRequest::post(std::move(path), body);
}

QCoro::Task<ReactionsAnswer> reactionsAnswer(QCoro::Task<QJsonValue> sent) {
    const QJsonValue body = co_await std::move(sent);
    co_return reactionsOf(body);
}

} // namespace parlevo::core
