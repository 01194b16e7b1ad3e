/*
 * Puts each request of a network manager to the policy before it can leave the process. Asset URLs
 * are answered from the embedded table, allowed ones go on to Qt's own manager, and the others get
 * a refusing reply and at most one log line per origin. The factory's managers share that log.
 */
#include "host/RestrictedNetworkAccess.h"

#include "assets/AssetTable.h"
#include "host/AssetReply.h"
#include "host/HostLog.h"

namespace parlevo::host {

bool RefusalLog::firstRefusal(const QString& origin) {
    // Lookup and insert happen under one lock, so two threads refused at the same moment cannot
    // both be told they were first.
    QMutexLocker lock(&m_mutex);
    if (m_seen.contains(origin)) {
        return false;
    }
    m_seen.insert(origin);
    return true;
}

RestrictedNetworkAccessManager::RestrictedNetworkAccessManager(NetworkPolicy policy,
                                                               std::shared_ptr<RefusalLog> log,
                                                               QObject* parent)
    : QNetworkAccessManager(parent)
    , m_policy(std::move(policy))
    , m_log(std::move(log)) {}

QNetworkReply* RestrictedNetworkAccessManager::createRequest(Operation op,
                                                             const QNetworkRequest& request,
                                                             QIODevice* outgoingData) {
    const QUrl url = request.url();
    switch (m_policy.decide(url)) {
    case NetworkPolicy::Decision::AssetTable:
        // The table can only be read, so another operation on an asset URL leaves the switch and
        // is refused like a foreign origin.
        if (op != GetOperation) {
            break;
        }
        return AssetReply::serve(request, assets::AssetTable::read(url.path()), this);
    case NetworkPolicy::Decision::Allowed:
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    case NetworkPolicy::Decision::Refused:
        break;
    }
    // Without port and path, so many refused files from one host make a single entry.
    const QString origin = url.scheme() + QStringLiteral("://") + url.host();
    if (m_log->firstRefusal(origin)) {
        qCWarning(lcHost, "refused a load from %s: outside the allowed origins",
                  qUtf8Printable(origin));
    }
    return AssetReply::refuse(request, this);
}

RestrictedNetworkAccessFactory::RestrictedNetworkAccessFactory(NetworkPolicy policy)
    : m_policy(std::move(policy)) {}

QNetworkAccessManager* RestrictedNetworkAccessFactory::create(QObject* parent) {
    // Each manager gets its own copy of the policy but the same log.
    return new RestrictedNetworkAccessManager(m_policy, m_log, parent);
}

} // namespace parlevo::host
