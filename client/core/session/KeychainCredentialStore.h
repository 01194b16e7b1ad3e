#pragma once

#include "client/core/session/CredentialStore.h"

#include <QString>

namespace parlevo::core {

// The platform credential store (Secret Service, Keychain) through QtKeychain.
// The insecure plain-text fallback of QtKeychain stays off.
class KeychainCredentialStore final : public CredentialStore {
public:
    KeychainCredentialStore(QString service, QString key);

    QCoro::Task<CredentialRead> read() override;
    QCoro::Task<CredentialStatus> write(QByteArray data) override;
    QCoro::Task<CredentialStatus> remove() override;

private:
    QString m_service;
    QString m_key;
};

} // namespace parlevo::core
