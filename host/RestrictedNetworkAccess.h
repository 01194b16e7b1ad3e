#pragma once

#include "host/NetworkPolicy.h"

#include <QMutex>
#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QSet>

#include <memory>

namespace parlevo::host {

// Remembers refused origins so each is logged once, across the engine's
// loader threads.
class RefusalLog {
public:
    // True the first time an origin is seen.
    bool firstRefusal(const QString& origin);

private:
    QMutex m_mutex;
    QSet<QString> m_seen;
};

// Every network access of the QML engine (images, media, fonts) goes
// through this manager and its policy.
class RestrictedNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    RestrictedNetworkAccessManager(NetworkPolicy policy, std::shared_ptr<RefusalLog> log,
                                   QObject* parent = nullptr);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    NetworkPolicy m_policy;
    std::shared_ptr<RefusalLog> m_log;
};

class RestrictedNetworkAccessFactory : public QQmlNetworkAccessManagerFactory {
public:
    explicit RestrictedNetworkAccessFactory(NetworkPolicy policy);
    QNetworkAccessManager* create(QObject* parent) override;

private:
    NetworkPolicy m_policy;
    std::shared_ptr<RefusalLog> m_log = std::make_shared<RefusalLog>();
};

} // namespace parlevo::host
