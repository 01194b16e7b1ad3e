#include "client/core/session/KeychainCredentialStore.h"

#include <QTimer>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace parlevo::core {
namespace {

CredentialStatus statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return CredentialStatus::Ok;
    case QKeychain::EntryNotFound:
        return CredentialStatus::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    // On Linux QtKeychain reports a missing session bus or a bus without
    // any secret service as this unspecific error, never as "no backend".
    case QKeychain::OtherError:
        return CredentialStatus::Unavailable;
    default:
        return CredentialStatus::Failed;
    }
}

struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename Job>
std::unique_ptr<Job, LaterDeleter> prepare(Job* job, const QString& key) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    // Started from the event loop, so that the await below is connected
    // before the job can possibly finish.
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    return std::unique_ptr<Job, LaterDeleter>(job);
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, QString key)
    : m_service(std::move(service))
    , m_key(std::move(key)) {}

QCoro::Task<CredentialRead> KeychainCredentialStore::read() {
    const auto job = prepare(new QKeychain::ReadPasswordJob(m_service), m_key);
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    const CredentialStatus status = statusOf(job->error());
    co_return CredentialRead{status,
                             status == CredentialStatus::Ok ? job->binaryData() : QByteArray()};
}

QCoro::Task<CredentialStatus> KeychainCredentialStore::write(QByteArray data) {
    const auto job = prepare(new QKeychain::WritePasswordJob(m_service), m_key);
    job->setBinaryData(data);
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return statusOf(job->error());
}

QCoro::Task<CredentialStatus> KeychainCredentialStore::remove() {
    const auto job = prepare(new QKeychain::DeletePasswordJob(m_service), m_key);
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return statusOf(job->error());
}

} // namespace parlevo::core
