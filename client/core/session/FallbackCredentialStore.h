#pragma once

#include "client/core/session/CredentialStore.h"

#include <memory>

namespace parlevo::core {

// Uses the platform credential store; once it proves unreachable, switches for
// the rest of the run to the owner-only file and logs one warning (never the
// values). A successful write to the platform store removes any file left by
// an earlier fallback, so the secret never lingers in two places.
class FallbackCredentialStore final : public CredentialStore {
public:
    FallbackCredentialStore(std::unique_ptr<CredentialStore> primary,
                            std::unique_ptr<CredentialStore> fallback);

    QCoro::Task<CredentialRead> read() override;
    QCoro::Task<CredentialStatus> write(QByteArray data) override;
    QCoro::Task<CredentialStatus> remove() override;

    bool usingFallback() const { return m_usingFallback; }

private:
    void switchToFallback();

    std::unique_ptr<CredentialStore> m_primary;
    std::unique_ptr<CredentialStore> m_fallback;
    bool m_usingFallback = false;
};

} // namespace parlevo::core
