#include "client/core/session/FallbackCredentialStore.h"

#include "client/core/Logging.h"

namespace parlevo::core {

FallbackCredentialStore::FallbackCredentialStore(std::unique_ptr<CredentialStore> primary,
                                                 std::unique_ptr<CredentialStore> fallback)
    : m_primary(std::move(primary))
    , m_fallback(std::move(fallback)) {}

void FallbackCredentialStore::switchToFallback() {
    if (m_usingFallback)
        return;
    m_usingFallback = true;
    qCWarning(lcSession) << "[app] No platform credential store is reachable; the session is "
                            "kept in a file readable only by this user";
}

QCoro::Task<CredentialRead> FallbackCredentialStore::read() {
    if (!m_usingFallback) {
        CredentialRead result = co_await m_primary->read();
        if (result.status == CredentialStatus::NotFound) {
            // A record kept in the file by an earlier run without a keychain;
            // the next write moves it into the keychain.
            co_return co_await m_fallback->read();
        }
        if (result.status != CredentialStatus::Unavailable)
            co_return result;
        switchToFallback();
    }
    co_return co_await m_fallback->read();
}

QCoro::Task<CredentialStatus> FallbackCredentialStore::write(QByteArray data) {
    if (!m_usingFallback) {
        const CredentialStatus status = co_await m_primary->write(data);
        if (status != CredentialStatus::Unavailable) {
            if (status == CredentialStatus::Ok)
                co_await m_fallback->remove();
            co_return status;
        }
        switchToFallback();
    }
    co_return co_await m_fallback->write(std::move(data));
}

QCoro::Task<CredentialStatus> FallbackCredentialStore::remove() {
    // Both places are cleared: a file from an earlier run without a keychain
    // must not survive a sign-out either.
    const CredentialStatus fileStatus = co_await m_fallback->remove();
    if (m_usingFallback)
        co_return fileStatus;
    const CredentialStatus status = co_await m_primary->remove();
    if (status == CredentialStatus::Unavailable) {
        switchToFallback();
        co_return fileStatus;
    }
    co_return status;
}

} // namespace parlevo::core
