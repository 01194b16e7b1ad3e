/*
 * Asks the service to resolve a URL into a preview, with optional cancellation.
 */
#include "client/core/api/LinkPreviewApi.h"

#include "client/core/api/ApiClient.h"
#include "client/core/api/ApiRequest.h"
#include "client/core/async/CancelSignal.h"

#include <QJsonObject>

namespace parlevo::core {

QCoro::Task<LinkPreview> LinkPreviewApi::resolve(QString url, QPointer<CancelSignal> cancel) {
    ApiRequest request = ApiRequest::post(QStringLiteral("/link-previews/resolve"),
                                          QJsonObject{{QStringLiteral("url"), url}});
    // Must be set before the request is moved away below. The QPointer turns null if the signal is
    // destroyed first.
    request.cancel = cancel;
    return m_api.sendForRecord<LinkPreview>(std::move(request));
}

} // namespace parlevo::core
