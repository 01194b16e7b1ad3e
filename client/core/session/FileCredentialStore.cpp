/*
 * Keeps the session record in a single file that is replaced whole. A write prepares the folder,
 * fills a temporary file and gives it the record's name only on commit, so a write that fails
 * before then leaves the earlier record in place. The methods are coroutines in form but await
 * nothing, so their file work blocks the calling thread.
 */
#include "client/core/session/FileCredentialStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace parlevo::core {
namespace {

constexpr auto kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool prepareFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    // The folder is tightened first, so that the file is never reachable by
    // others even for the moment before its own permissions are set.
    return QFile::setPermissions(folder, kOwnerOnlyFolder);
}

} // namespace

FileCredentialStore::FileCredentialStore(QString filePath)
    : m_filePath(std::move(filePath)) {}

QCoro::Task<CredentialRead> FileCredentialStore::read() {
    QFile file(m_filePath);
    if (!file.exists())
        co_return CredentialRead{CredentialStatus::NotFound, {}};
    if (!file.open(QIODevice::ReadOnly))
        co_return CredentialRead{CredentialStatus::Failed, {}};
    co_return CredentialRead{CredentialStatus::Ok, file.readAll()};
}

QCoro::Task<CredentialStatus> FileCredentialStore::write(QByteArray data) {
    // A folder that cannot be created or restricted counts as no store at all, while later errors
    // count as a failed write.
    if (!prepareFolder(QFileInfo(m_filePath).absolutePath()))
        co_return CredentialStatus::Unavailable;
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        co_return CredentialStatus::Failed;
    // Set while the temporary file is still empty, before any of the data reaches it.
    file.setPermissions(kOwnerOnlyFile);
    if (file.write(data) != data.size() || !file.commit())
        co_return CredentialStatus::Failed;
    QFile::setPermissions(m_filePath, kOwnerOnlyFile);
    co_return CredentialStatus::Ok;
}

QCoro::Task<CredentialStatus> FileCredentialStore::remove() {
    if (!QFile::exists(m_filePath))
        co_return CredentialStatus::NotFound;
    co_return QFile::remove(m_filePath) ? CredentialStatus::Ok : CredentialStatus::Failed;
}

} // namespace parlevo::core
