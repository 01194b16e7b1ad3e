#pragma once

#include "client/core/session/CredentialStore.h"

#include <QString>

namespace parlevo::core {

// A file that only the user can read (owner-only folder and file), written
// atomically. The fallback where no platform credential store is reachable.
class FileCredentialStore final : public CredentialStore {
public:
    explicit FileCredentialStore(QString filePath);

    QCoro::Task<CredentialRead> read() override;
    QCoro::Task<CredentialStatus> write(QByteArray data) override;
    QCoro::Task<CredentialStatus> remove() override;

    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
};

} // namespace parlevo::core
