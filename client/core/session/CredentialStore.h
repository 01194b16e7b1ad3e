#pragma once

#include <QByteArray>
#include <qcoro/qcorotask.h>

namespace parlevo::core {

enum class CredentialStatus {
    Ok,
    NotFound,
    Unavailable, // no store reachable at all (no keychain service, no folder)
    Failed,
};

struct CredentialRead {
    CredentialStatus status = CredentialStatus::NotFound;
    QByteArray data;
};

// Where the session record is kept: one opaque blob, written and removed as a
// whole. Implementations never log the data.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<CredentialRead> read() = 0;
    virtual QCoro::Task<CredentialStatus> write(QByteArray data) = 0;
    // NotFound counts as success for callers: nothing is left.
    virtual QCoro::Task<CredentialStatus> remove() = 0;
};

} // namespace parlevo::core
