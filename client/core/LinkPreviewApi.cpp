/*
 * Posts a link to be resolved into a preview, with the link in the body rather than the path. The
 * cancel signal must be attached before the request is moved into send.
 */
#include "client/core/LinkPreviewApi.h"

#include "client/core/ApiClient.h"
#include "client/core/ApiRequest.h"
#include "client/core/CancelSignal.h"

#include <QJsonObject>

namespace parlevo::core {

QCoro::Task<QJsonValue> LinkPreviewApi::resolve(QString url, QPointer<CancelSignal> cancel) {
    ApiRequest request = ApiRequest::post(QStringLiteral("/link-previews/resolve"),
                                          QJsonObject{{QStringLiteral("url"), url}});
    request.cancel = cancel;
    return m_api.send(std::move(request));
}

} // namespace parlevo::core
