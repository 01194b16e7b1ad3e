/*
 * Looks up a query parameter, percent-decoded, empty when absent.
 */
#include "devservice/http/ApiExchange.h"

namespace devservice {

QString ApiRequest::queryValue(const QString& name) const {
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace devservice
