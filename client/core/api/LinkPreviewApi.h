#pragma once

#include "client/core/records/MessageRecords.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

class ApiClient;
class CancelSignal;

// Link previews: the one operation a caller can cancel; a cancelled request
// fails like any other.
class LinkPreviewApi {
public:
    explicit LinkPreviewApi(ApiClient& api)
        : m_api(api) {}

    QCoro::Task<LinkPreview> resolve(QString url, QPointer<CancelSignal> cancel = nullptr);

private:
    ApiClient& m_api;
};

} // namespace parlevo::core
